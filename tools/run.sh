#!/bin/sh
# Builds the program and starts it from its program folder.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJXBG_TESTS=OFF -DJXBG_BENCH=OFF
cmake --build build
exec build/program/jxbg
