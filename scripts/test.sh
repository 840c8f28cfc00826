#!/usr/bin/env bash
# Builds everything and runs every test: the native tests (CTest), the same
# native tests under AddressSanitizer + UndefinedBehaviorSanitizer, the Python
# tests under Debian's interpreter, and the check that the committed generated
# tables match a regeneration (scripts/check_tables.sh).
# QB_JOBS sets the number of parallel build and test jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${QB_JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_MODULE=ON -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BUILD_MODULE=OFF -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

CMAKE_BUILD_PARALLEL_LEVEL="$jobs" /usr/bin/python3 -m pytest -q tests/python

bash scripts/check_tables.sh
