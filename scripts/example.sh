#!/usr/bin/env bash
# Builds the extension and runs the example over the bundled sample workspace.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target _core
PYTHONPATH=python /usr/bin/python3 examples/tour.py examples/sample-workspace
