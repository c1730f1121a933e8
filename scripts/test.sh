#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# One layout everywhere: every tracked source as the repository's .clang-format writes it
# (in batches, one per core at a time).
git ls-files '*.cc' '*.h' | xargs -P "$(nproc)" -n 32 clang-format --dry-run -Werror
# Every combination of the three build options configures (a sanitizer build of the tool alone,
# say), each in a folder of its own under build/options/, several at a time.
mkdir -p build/options
for sanitize in ON OFF; do
  for tests in ON OFF; do
    for benchmarks in ON OFF; do echo "$sanitize $tests $benchmarks"; done
  done
done | xargs -P "$(nproc)" -L 1 bash -c '
  dir=build/options/sanitize-$0-tests-$1-benchmarks-$2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNICK_SANITIZE="$0" \
    -DBRENNICK_TESTS="$1" -DBRENNICK_BENCHMARKS="$2" > "$dir.log" 2>&1 ||
    { cat "$dir.log"; echo "Configuring $dir failed"; exit 1; }'
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENNICK_SANITIZE=ON
cmake --build build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)"
