#!/usr/bin/env bash
# What unusually large messages cost and what they leave held, for each binary given.
#
#   bench/large_messages.sh [-r ROUNDS] [BINARY...]
#
# Streams: 300 JSON messages of 290 KB (13,200 members each, over the 256 KiB at which a message
# counts as large) and 300 of 260 KB (11,800 members, under it), each an example sshd message with
# the members added, run with examples/rules.json without and with `-u`, from a file and through
# a pipe from cat, every binary in turn, ROUNDS rounds (3 by default): the median CPU time (user
# and system) and wall time of the tool, and the allocator's madvise calls of one run (strace,
# when installed).
# Slow producer: 50 of the 290 KB messages with `-u`, one every 0.3 s (longer than the quiet spell
# after which the tool gives the memory of large messages back), ROUNDS rounds: the median CPU
# time of the tool.
# Held: fed through a FIFO that stays open, one message of 160,000 members (2.1 MB) followed by
# the seven example messages, the same message alone, and eight such messages alone: the resident
# memory a second after the tool starts to wait for more input, and the peak.
# BINARY defaults to build/release/src/brennick/brennick (configured and built as Release when
# missing). The machine is shared: compare the binaries of one run, and prefer the CPU times.
set -euo pipefail

rounds=3
while [ $# -gt 0 ]; do
  case $1 in
    -r) rounds=$2; shift 2 ;;
    -*) echo "usage: $0 [-r ROUNDS] [BINARY...]" >&2; exit 2 ;;
    *) break ;;
  esac
done
repo=$(cd "$(dirname "$0")/.." && pwd)
binaries=("$@")
if [ ${#binaries[@]} -eq 0 ]; then
  binaries=("$repo/build/release/src/brennick/brennick")
  if [ ! -x "${binaries[0]}" ]; then
    cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$repo/build/release" --target brennick > /dev/null
  fi
fi
rules=$repo/examples/rules.json

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$repo/examples/messages.jsonl" "$work" << 'EOF'
import json, sys
example = json.loads(open(sys.argv[1]).readline())
def messages(count, members):
    for i in range(count):
        message = dict(example, uuid="large-%d" % i)
        for k in range(members):
            message["k%06d" % k] = "vvvvvvvvv"
        yield json.dumps(message, separators=(",", ":")) + "\n"
for name, count, members in (("290kb", 300, 13200), ("260kb", 300, 11800)):
    with open("%s/%s.jsonl" % (sys.argv[2], name), "w") as out:
        out.writelines(messages(count, members))
with open(sys.argv[2] + "/large-then-ordinary.jsonl", "w") as out:
    out.writelines(messages(1, 160000))
    out.write(open(sys.argv[1]).read())
with open(sys.argv[2] + "/large.jsonl", "w") as out:
    out.writelines(messages(1, 160000))
with open(sys.argv[2] + "/eight-large.jsonl", "w") as out:
    out.writelines(messages(8, 160000))
EOF
for name in 290kb 260kb; do
  echo "$name: $(head -c 400000 "$work/$name.jsonl" | head -n 1 | wc -c) bytes a message"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs the tool with the stream from the file, or piped through cat.
feed() {
  local from=$1 file=$2
  shift 2
  if [ "$from" = file ]; then "$@" < "$file"; else cat "$file" | "$@"; fi
}

printf '%-10s %-5s %-5s %-40s %8s %8s %9s\n' stream from -u binary "CPU s" "wall s" madvise
for name in 290kb 260kb; do
  for from in file pipe; do
    for dump in no yes; do
      args=("$rules")
      if [ $dump = yes ]; then args+=(-u "$work/not-normalized.jsonl"); fi
      : > "$work/times"
      for ((round = 0; round < rounds; round++)); do
        for binary in "${binaries[@]}"; do
          feed $from "$work/$name.jsonl" /usr/bin/time -f "$binary %U %S %e" -a -o "$work/times" \
              "$binary" "${args[@]}" > /dev/null
        done
      done
      for binary in "${binaries[@]}"; do
        cpu=$(awk -v b="$binary" '$1 == b { printf "%.2f\n", $2 + $3 }' "$work/times" | median)
        wall=$(awk -v b="$binary" '$1 == b { print $4 }' "$work/times" | median)
        calls=-
        if command -v strace > /dev/null; then
          calls=$(feed $from "$work/$name.jsonl" strace -f -c -e trace=madvise \
                      "$binary" "${args[@]}" 2>&1 > /dev/null | awk '$NF == "madvise" { print $4 }')
        fi
        printf '%-10s %-5s %-5s %-40s %8s %8s %9s\n' "$name" "$from" "$dump" "$binary" "$cpu" \
            "$wall" "${calls:-0}"
      done
    done
  done
done

echo
printf '%-40s %8s\n' "slow producer: binary" "CPU s"
head -n 50 "$work/290kb.jsonl" > "$work/slow.jsonl"
: > "$work/times"
for ((round = 0; round < rounds; round++)); do
  for binary in "${binaries[@]}"; do
    while read -r line; do
      printf '%s\n' "$line"
      sleep 0.3
    done < "$work/slow.jsonl" |
      /usr/bin/time -f "$binary %U %S %e" -a -o "$work/times" \
        "$binary" "$rules" -u "$work/not-normalized.jsonl" > /dev/null
  done
done
for binary in "${binaries[@]}"; do
  cpu=$(awk -v b="$binary" '$1 == b { printf "%.2f\n", $2 + $3 }' "$work/times" | median)
  printf '%-40s %8s\n' "$binary" "$cpu"
done

echo
printf '%-19s %-5s %-40s %12s %12s\n' input -u binary "resident MB" "peak MB"
for input in large-then-ordinary large eight-large; do
  for dump in no yes; do
    args=("$rules")
    if [ $dump = yes ]; then args+=(-u "$work/not-normalized.jsonl"); fi
    for binary in "${binaries[@]}"; do
      rm -f "$work/fifo"
      mkfifo "$work/fifo"
      "$binary" "${args[@]}" < "$work/fifo" > /dev/null &
      pid=$!
      exec 3> "$work/fifo"
      cat "$work/$input.jsonl" >&3
      # The tool has read everything once it waits in poll for more.
      for ((wait = 0; wait < 100; wait++)); do
        sleep 0.1
        if grep -q poll "/proc/$pid/wchan" 2> /dev/null; then break; fi
      done
      sleep 1
      resident=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
      peak=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
      exec 3>&-
      wait "$pid"
      printf '%-19s %-5s %-40s %12s %12s\n' "$input" "$dump" "$binary" "$resident" "$peak"
    done
  done
done
