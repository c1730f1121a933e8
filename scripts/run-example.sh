#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the example.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF
cmake --build build/release
if [ -x build/release/src/brennick/brennick ]; then
  build/release/src/brennick/brennick examples/rules.json < examples/messages.jsonl
else
  echo "The command-line tool is not built yet; the libraries and benchmarks were built."
fi
