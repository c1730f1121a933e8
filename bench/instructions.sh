#!/usr/bin/env bash
# User-space instructions per input line of the five workloads, counted by callgrind: a count
# that does not change with the load of the machine, unlike a time.
#
#   bench/instructions.sh [-n LINES] [-k DIR] [BINARY]
#
# BINARY defaults to build/release/src/brennick/brennick (configured and built as Release when
# missing). Each workload is LINES lines (20,000 by default, generated with fixed seeds):
#   sshd TEXT   the sshd workload of ../shared/bench with its rules, raw lines
#   sshd JSON   the same bodies as JSON messages ("uuid", "recv_time", "mime", "body")
#   TABULAR     bench/workloads/tabular: firewall rows (JSON objects), raw lines
#   EVENTLOG    bench/workloads/eventlog: Windows Security events as JSON, raw lines
#   XML         bench/workloads/xml: Sysmon-style event records, the whole tree imported, raw lines
# Every line of these inputs normalizes; the events go to a file. Start-up (loading the rules,
# building the graphs) is subtracted: the same command over an empty input is counted too, and
# instructions per line = (total - empty) / lines. With -k DIR the callgrind files are kept in DIR
# (callgrind_annotate DIR/<workload>.callgrind shows where the instructions go).
set -euo pipefail

lines=20000
keep=""
while [ $# -gt 0 ]; do
  case $1 in
    -n) lines=$2; shift 2 ;;
    -k) keep=$(mkdir -p "$2" && realpath "$2"); shift 2 ;;
    -*) echo "usage: $0 [-n LINES] [-k DIR] [BINARY]" >&2; exit 2 ;;
    *) break ;;
  esac
done
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  tool=$(realpath "$1")
else
  tool=$repo/build/release/src/brennick/brennick
  if [ ! -x "$tool" ]; then
    cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$repo/build/release" -j4 --target brennick
  fi
fi
[ -x "$tool" ] || { echo "not an executable: $tool" >&2; exit 2; }
command -v valgrind > /dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 2; }
shared=$repo/../shared/bench
[ -f "$shared/gen_sshd.py" ] || { echo "the sshd workload is missing: $shared" >&2; exit 2; }
generate=$repo/bench/workloads/generate.py

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > empty

python3 "$shared/gen_sshd.py" "$lines" > sshd.lines
python3 "$generate" messages text/plain < sshd.lines > sshd.messages
for type in tabular eventlog xml; do python3 "$generate" "$type" "$lines" > "$type.lines"; done

# The total instruction count of one callgrind run: count NAME INPUT ARGS...
count() {
  local name=$1 input=$2
  shift 2
  if ! valgrind --tool=callgrind --callgrind-out-file="$name.callgrind" "$tool" "$@" \
    < "$input" > "$name.events" 2> "$name.log"; then
    echo "the run of $name failed:" >&2
    tail -n 5 "$name.log" >&2
    exit 1
  fi
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$name.callgrind"
}

printf '%-10s %-26s %7s %7s %15s %13s %12s\n' workload input lines events instructions start-up per-line
measure() {  # measure NAME LABEL INPUT ARGS...
  local name=$1 label=$2 input=$3
  shift 3
  local total startup events
  total=$(count "$name" "$input" "$@") || exit 1
  startup=$(count "$name.empty" empty "$@") || exit 1
  events=$(wc -l < "$name.events")
  if [ -n "$keep" ]; then cp "$name.callgrind" "$name.empty.callgrind" "$keep/"; fi
  printf '%-10s %-26s %7d %7d %15d %13d %12d\n' "${name%%.*}" "$label" "$lines" "$events" \
    "$total" "$startup" $(((total - startup) / lines))
}

measure "sshd-text" "raw: -r --mime TEXT" sshd.lines -r --mime TEXT "$shared/sshd-rules.json"
measure "sshd-json" "JSON messages (text/plain)" sshd.messages "$shared/sshd-rules.json"
measure "tabular" "raw: -r --mime TABULAR" tabular.lines -r --mime TABULAR \
  "$repo/bench/workloads/tabular/rules.json"
measure "eventlog" "raw: -r --mime EVENTLOG" eventlog.lines -r --mime EVENTLOG \
  "$repo/bench/workloads/eventlog/rules.json"
measure "xml" "raw: -r --mime XML" xml.lines -r --mime XML "$repo/bench/workloads/xml/rules.json"
