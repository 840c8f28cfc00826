#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/, as CONTRIBUTING.md
# shows, and runs each one for a short while (QB_FUZZ_SECONDS, default 20),
# both at once, from its seeds in tests/fuzz/seeds/<target>/. libFuzzer adds
# the inputs it finds to the first corpus folder it is given, so that one is
# a scratch folder and the seeds come second, only read. A crash, a sanitizer
# report, a leak, an input that runs over 10 s or a run over 2 GiB fails the
# script; the input that did it is kept as build-fuzz/crashes/<target>-*.
# QB_JOBS sets the number of parallel build jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${QB_JOBS:-$(nproc)}
seconds=${QB_FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQB_BUILD_FUZZ=ON -DQB_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/crashes
targets=(markdown note)
pids=()
for t in "${targets[@]}"; do
  mkdir "$scratch/$t"
  build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=tests/fuzz/markdown.dict -artifact_prefix="build-fuzz/crashes/$t-" -print_final_stats=1 \
    "$scratch/$t" "tests/fuzz/seeds/$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$scratch/$t.log")"
  else
    echo "fuzz_$t FAILED; the end of its log:" >&2
    tail -n 80 "$scratch/$t.log" >&2
    failed=1
  fi
done
exit "$failed"
