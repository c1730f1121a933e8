#!/usr/bin/env bash
# One large file of raw lines split over several brennick processes with GNU parallel, timed
# beside one process on the same cores, with the events of every way compared (uuids aside):
#   one        brennick RULES -r --mime TEXT < INPUT
#   pipepart   parallel --pipepart --block -1 -a INPUT, each process writing its own files
#   grouped    the same, all events on parallel's standard output
#   pipe       parallel --pipe (1 MB blocks, one process per block) < INPUT, only when WAYS
#              names it: slower than one process, 2 to 14 times in the rounds of
#              docs/performance.md
# Usage: bash scripts/recipes/parallel.sh [INPUT RULES]
#   Without arguments INPUT is a million lines made by repeating examples/sshd.log, and RULES
#   examples/rules.json. CORES (default: the first two of the cores this script may run on, so
#   that `taskset -c 6 bash scripts/recipes/parallel.sh` stays on core 6) are the cores that
#   taskset allows, as a list such as 0,1 or 2-5; JOBS (default: one per core in CORES) the
#   number of processes; ROUNDS (default 3) the number of alternated
#   rounds, of which the medians are shown; WAYS (default "one pipepart grouped"; add "pipe" for
#   the slow way) the ways to run, "one" first.
# Installs GNU parallel when missing, without starting a service (install-without-starting.sh;
# Debian's parallel needs sysstat, which has one), and builds build/release when missing; run by
# hand. Wall times depend on what else the machine runs: the load average is printed before and
# after.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

if ! command -v parallel > /dev/null; then
  bash scripts/recipes/install-without-starting.sh parallel
fi
tool=$repo/build/release/src/brennick/brennick
if [ ! -x "$tool" ]; then
  bash scripts/run-example.sh > /dev/null
fi

# The cores of a list such as 0,2-4, one a line.
expand_cores() {
  tr ',' '\n' <<< "$1" | awk -F- 'NF { for (c = $1; c <= (NF > 1 ? $2 : $1); c++) print c }'
}
allowed=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
cores=${CORES:-$(expand_cores "$allowed" | head -n 2 | paste -s -d,)}
rounds=${ROUNDS:-3}
jobs=${JOBS:-$(expand_cores "$cores" | wc -l)}
read -r -a ways <<< "${WAYS:-one pipepart grouped}"
if [ "${ways[0]}" != one ]; then
  echo "WAYS must begin with one" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -eq 2 ]; then
  input=$(realpath "$1")
  rules=$(realpath "$2")
else
  input=$work/input.log
  rules=$repo/examples/rules.json
  awk -v n=1000000 '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }' \
      examples/sshd.log > "$input"
fi
echo "input: $(wc -l < "$input") lines, $(($(stat -c %s "$input") / 1000000)) MB; rules: $rules"
echo "cores: $cores, $jobs processes; cores in all: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"

run=("$tool" "$rules" -r --mime TEXT)
one() { taskset -c "$cores" "${run[@]}" < "$input" > "$work/one.jsonl"; }
pipepart() {
  rm -f "$work"/part.*.jsonl
  taskset -c "$cores" parallel --pipepart --block -1 -j "$jobs" -a "$input" \
      "${run[*]} -u $work/not-normalized.{#}.jsonl > $work/part.{#}.jsonl"
}
grouped() {
  taskset -c "$cores" parallel --pipepart --block -1 -j "$jobs" -a "$input" "${run[@]}" \
      > "$work/grouped.jsonl"
}
pipe() { taskset -c "$cores" parallel --pipe -j "$jobs" "${run[@]}" < "$input" > "$work/pipe.jsonl"; }

declare -A times
TIMEFORMAT='%R %U %S'
for round in $(seq "$rounds"); do
  for way in "${ways[@]}"; do
    measured=$( { time "$way" 2> "$work/$way.err"; } 2>&1 )
    times[$way]+="$measured"$'\n'
    printf 'round %d %-9s wall %s s, user %s s, system %s s\n' "$round" "$way" $measured
  done
done

echo
echo "medians of $rounds rounds (CPU: user + system time of all its processes); load average now:" \
     "$(cut -d' ' -f1-3 /proc/loadavg)"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for way in "${ways[@]}"; do
  wall=$(printf '%s' "${times[$way]}" | awk '{ print $1 }' | median)
  cpu=$(printf '%s' "${times[$way]}" | awk '{ print $2 + $3 }' | median)
  [ "$way" = one ] && one_wall=$wall
  awk -v way="$way" -v wall="$wall" -v cpu="$cpu" -v one="$one_wall" 'BEGIN {
    printf "%-9s wall %6.2f s  CPU %6.2f s  %.2fx the lines per second of one process\n",
           way, wall, cpu, one / wall }'
done

# The events must be the same in every way but for "uuid", which each process counts from
# 00000000-0000-0000-0000-000000000001 in raw mode.
echo
masked() { sed 's/"uuid":"[^"]*"//' "$@"; }
sorted() { masked "$@" | LC_ALL=C sort -S 20% | md5sum; }
expected=$(sorted "$work/one.jsonl")
for way in "${ways[@]:1}"; do
  if [ "$way" = pipepart ]; then
    if ! cmp -s <(masked "$work/one.jsonl") <(masked $(ls -v "$work"/part.*.jsonl)); then
      echo "pipepart: the events differ from those of one process" >&2
      exit 1
    fi
    echo "pipepart: the files part.1 .. part.$jobs, joined in order, hold the events of one process"
    repeated=$(cat "$work"/part.*.jsonl | grep -o '"uuid":"[^"]*"' | sort | uniq -d | wc -l)
    echo "pipepart: uuids that stand in more than one event: $repeated"
  elif [ "$(sorted "$work/$way.jsonl")" != "$expected" ]; then
    echo "$way: the events differ from those of one process" >&2
    exit 1
  elif cmp -s <(masked "$work/one.jsonl") <(masked "$work/$way.jsonl"); then
    echo "$way: the same events in the same order"
  else
    echo "$way: the same events, in another order"
  fi
done
