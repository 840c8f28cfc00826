#!/usr/bin/env bash
# Builds everything and runs every test: the native tests (CTest), the same
# native tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# Python tests under Debian's interpreter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_MODULE=ON -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BUILD_MODULE=OFF -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

/usr/bin/python3 -m pytest -q tests/python
