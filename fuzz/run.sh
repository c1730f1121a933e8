#!/usr/bin/env bash
# Runs one fuzz target for real with libFuzzer:
#
#     fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#
# Installs clang-14 and its libFuzzer runtime when missing, configures and builds the target in
# build/fuzz (clang, every library instrumented, AddressSanitizer and UndefinedBehaviorSanitizer),
# then fuzzes for SECONDS seconds. New coverage goes to build/fuzz/corpus/TARGET; the seeds in
# fuzz/corpus/TARGET and the old findings in fuzz/regressions/TARGET are read but never written.
# A crash, leak or time-out is written under build/fuzz/findings/TARGET/; once fixed, copy the
# input into fuzz/regressions/TARGET/ so that every test run replays it. Replay one input with
#
#     build/fuzz/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(json_reader formula_reader date_time_text rules_loader text_walk xml_body vm_record
         message_line)
if [ $# -lt 2 ] || [[ ! " ${targets[*]} " == *" $1 "* ]] || [[ ! "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

if ! command -v clang++-14 >/dev/null ||
   ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  echo "Installing: clang-14 libclang-rt-14-dev"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev
fi
bash scripts/install-deps.sh

build=build/fuzz
# -O1 with assertions kept: a failed assert is a finding too.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_FLAGS="-O1 -g" -DCMAKE_CXX_FLAGS="-O1 -g" \
  -DBRENNICK_FUZZ=ON -DBRENNICK_TESTS=OFF -DBRENNICK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" -j "${BRENNICK_FUZZ_BUILD_JOBS:-4}"

work="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$work" "$findings"
corpora=("$work" "fuzz/corpus/$target")
if [ -d "fuzz/regressions/$target" ]; then corpora+=("fuzz/regressions/$target"); fi

# Per-target limits. The traced walk is exponential on some graphs with cycles (its target cuts
# their bodies short); a time-out of either walking target is reported as a finding, not waited
# out.
timeout=30
max_len=16384
case "$target" in
  text_walk) timeout=10 ;;
  message_line) timeout=20 max_len=65536 ;;
  rules_loader|vm_record) max_len=65536 ;;
esac
options=(-max_total_time="$seconds" -timeout="$timeout" -max_len="$max_len" -rss_limit_mb=4096
         -print_final_stats=1 -artifact_prefix="$findings/")

# The per-thread block cache keeps the blocks it holds poisoned; libFuzzer's leak check runs
# while they are held, so poisoned memory must count as reachable.
export LSAN_OPTIONS="use_poisoned=1${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:suppressions=$PWD/fuzz/ubsan.supp"
exec "$build/fuzz/fuzz_$target" "${options[@]}" "$@" "${corpora[@]}"
