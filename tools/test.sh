#!/bin/sh
# Checks that every source is in the repository's format, then builds with warnings as errors
# and runs every test twice: a plain build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. GUI tests run on Qt's offscreen platform.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
sh tools/install-deps.sh
# A real word processor opens the generated reports in the tests; the program needs none.
if ! command -v soffice >/dev/null 2>&1; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libreoffice-writer-nogui
fi
export JXBG_REQUIRE_LIBREOFFICE=1
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJXBG_BENCH=ON -DJXBG_WERROR=ON
cmake --build build-test --target format-check
cmake --build build-test -j "$jobs"
(cd build-test && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJXBG_SANITIZE=ON -DJXBG_BENCH=OFF \
  -DJXBG_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j "$jobs")
