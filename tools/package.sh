#!/usr/bin/env bash
# Builds Palvo and its Debian package, build/palvo_<version>_<arch>.deb
# (installs with `sudo apt install ./build/palvo_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build
cpack
