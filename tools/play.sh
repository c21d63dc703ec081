#!/usr/bin/env bash
# Builds Palvo and starts it. Palvo.ini is kept beside the program file.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target palvo
exec build/palvo
