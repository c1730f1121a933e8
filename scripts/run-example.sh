#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the example: the sshd
# messages of examples/messages.jsonl normalized with examples/rules.json, one event per line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Installing and building report on standard error: standard output holds the events alone.
bash scripts/install-deps.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF >&2
cmake --build build/release --target brennick >&2
build/release/src/brennick/brennick examples/rules.json < examples/messages.jsonl
