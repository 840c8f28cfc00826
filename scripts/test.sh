#!/usr/bin/env bash
# Builds everything and runs every test: the native tests (CTest), the same
# native tests under AddressSanitizer + UndefinedBehaviorSanitizer, the Python
# tests under Debian's interpreter, the Python tests once more against a
# module built with both sanitizers, the whole tree built with clang and its
# native tests, the libFuzzer targets each run for a short while from their
# seeds (scripts/fuzz.sh), and the check that the committed generated tables
# match a regeneration (scripts/check_tables.sh).
# QB_JOBS sets the number of parallel build and test jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${QB_JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_MODULE=ON -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The sanitized build also makes a module, kept inside build-asan/ with a
# copy of the package (build-asan/python) and the test-only extension
# (build-asan/probe), so the module of the plain build stays in place.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BUILD_MODULE=ON -DQB_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

CMAKE_BUILD_PARALLEL_LEVEL="$jobs" /usr/bin/python3 -m pytest -q tests/python

# The Python tests against the sanitized module. The interpreter is not built
# with the sanitizers, so the runtimes of the compiler that built the module
# are preloaded; the interpreter's own allocations are never freed at exit,
# so leak detection is off; any report of either sanitizer ends the process.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-asan/CMakeCache.txt)
LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $("$cxx" -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
  QB_PACKAGE_DIR="$PWD/build-asan/python" QB_PROBE_DIR="$PWD/build-asan/probe" \
  CMAKE_BUILD_PARALLEL_LEVEL="$jobs" /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python

# The tree again with clang, so that code only GCC takes fails here: every
# library, the native tests, run once more, and the module, which goes to
# build-clang/ rather than over the plain build's.
CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_MODULE=ON -DQB_BUILD_TESTS=ON \
  -DQB_MODULE_OUTPUT_DIR="$PWD/build-clang/python/quenbrix" -DQB_PROBE_OUTPUT_DIR="$PWD/build-clang/probe" >/dev/null
cmake --build build-clang -j"$jobs"
ctest --test-dir build-clang --output-on-failure -j"$jobs"

# The fuzz targets, built with clang in build-fuzz/, each run for a short
# while from tests/fuzz/seeds/; a crash or a sanitizer report fails here.
bash scripts/fuzz.sh

bash scripts/check_tables.sh
