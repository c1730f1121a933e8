#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# One layout everywhere: every tracked source as the repository's .clang-format writes it
# (in batches, one per core at a time).
git ls-files '*.cc' '*.h' | xargs -P "$(nproc)" -n 32 clang-format --dry-run -Werror
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENNICK_SANITIZE=ON
cmake --build build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)"
