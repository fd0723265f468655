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

# The Debian package, installed on this machine and used by a user who may not write to the
# program's folder. install_roundtrip runs the program's own start-up and main window on the
# installed folder (/usr/lib/jxbg: code tables, templates) as that user: a whole report is
# saved, packed, thrown away by New and opened again as "jxbg file.esp" opens it, with every
# working file in the user's data folder. Then the installed launcher itself is started with
# that file: it must take its lock in the same data folder and keep running (it waits at the
# start-up notices, which nobody closes offscreen).
# Run from a clean clone, as root, on Debian 12 like the rest.
rm -f build-test/jxbg_*.deb
cmake --build build-test --target package
DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall ./build-test/jxbg_*.deb
desktop-file-validate /usr/share/applications/cn.chengwan.jxbg.desktop
appstreamcli validate --no-net /usr/share/metainfo/cn.chengwan.jxbg.metainfo.xml
# The desktop knows ".esp" files and that the program opens them.
grep -q ':application/x-jxbg-esp:\*\.esp' /usr/share/mime/globs2
grep -q '^application/x-jxbg-esp=.*cn\.chengwan\.jxbg\.desktop' /usr/share/applications/mimeinfo.cache
id jxbgtest >/dev/null 2>&1 || useradd --create-home --shell /bin/sh jxbgtest
home=$(getent passwd jxbgtest | cut -d: -f6)
data="$home/.local/share/jxbg"
rm -rf "$data" "$home"/*.esp
as_user() {
  runuser -u jxbgtest -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
driver=$(mktemp -d)
cp build-test/tests/install/install_roundtrip "$driver/"
chmod 755 "$driver" "$driver/install_roundtrip"
(cd "$driver" && as_user ./install_roundtrip /usr/lib/jxbg)
rm -rf "$driver"
# The failures only a user without root's rights meets (a folder they may not write, a file
# they may not read), with their Chinese causes; as root these cases are skipped.
driver=$(mktemp -d)
cp build-test/tests/store/store_tests "$driver/"
chmod 755 "$driver" "$driver/store_tests"
(cd "$driver" && as_user ./store_tests --gtest_filter='FileFailureCause.*:UserFile.*')
rm -rf "$driver"
test -f "$data/Data.xml" && test -f "$data/attach/Data.xml"
package=$(ls "$home"/*.esp)
rm -f "$data/.jxbg.lock"
as_user jxbg "$package" &
started=$!
waited=0
until [ -s "$data/.jxbg.lock" ] || [ $waited -ge 300 ]; do sleep 0.2; waited=$((waited + 1)); done
# The lock names the process that holds it: the installed executable, still running.
holder=$(head -n 1 "$data/.jxbg.lock")
[ "$(readlink "/proc/$holder/exe")" = /usr/lib/jxbg/jxbg ]
kill "$holder"
wait $started || true
# Without a display, the installed program prints the package's report; its manual page is
# where man looks.
as_user env -u QT_QPA_PLATFORM jxbg --report "$package" -o "$home/report.pdf"
[ "$(head -c 5 "$home/report.pdf")" = "%PDF-" ]
rm -f "$home/report.pdf"
zcat /usr/share/man/man1/jxbg.1.gz | grep -q '^\.TH JXBG 1 '
# Nothing was written into the installed folder.
[ "$(find /usr/lib/jxbg | sort)" = "$(dpkg -L jxbg | grep '^/usr/lib/jxbg' | sort)" ]

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJXBG_SANITIZE=ON -DJXBG_BENCH=OFF \
  -DJXBG_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j "$jobs")
