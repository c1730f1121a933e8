#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the example: the sshd
# messages of examples/messages.jsonl normalized with examples/rules.json, one event per line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF
cmake --build build/release --target brennick
build/release/src/brennick/brennick examples/rules.json < examples/messages.jsonl
