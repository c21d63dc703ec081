#!/usr/bin/env bash
# Builds Palvo and its Debian package, build/palvo_<version>_<arch>.deb
# (installs with `sudo apt install ./build/palvo_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package
# Only what the package holds: CPack would otherwise build every target
# (tests, benchmarks, fuzz replays) before it installs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build --target palvo_installed
cd build
cpack
