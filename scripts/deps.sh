#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# clang builds the tree a second time and the fuzz targets; libclang-rt-dev
# holds its libFuzzer and sanitizer runtimes, which clang itself does not
# pull in.
set -euo pipefail
pkgs=(cmake g++ make pkg-config python3 python3-dev python3-pytest python3-venv
      python3-setuptools python3-pip libre2-dev libgtest-dev clang libclang-rt-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
