#!/usr/bin/env bash
# brennick side by side with lognormalizer (Debian's liblognorm-utils, run as a black box) on the
# sshd workload of ../shared/bench, with the rules of both tools found there, used as they are.
#
#   bench/vs_peers.sh [-n LINES] [-r ROUNDS] [BINARY]
#       LINES generated sshd lines (1,000,000 by default); brennick in raw TEXT mode
#       (-r --mime TEXT sshd-rules.json), brennick on the same bodies as JSON messages (with
#       "uuid" and "recv_time"), and lognormalizer -r sshd.rb -T, alternately, ROUNDS rounds (5 by
#       default); prints the median lines per second of each (wall clock, and per CPU second),
#       the ratios brennick / lognormalizer and the peak memory.
#   bench/vs_peers.sh --flat [-r ROUNDS] [BINARY] [-- SIZES...]
#       brennick in raw TEXT mode over 100,000, 1,000,000 and 5,000,000 lines (or SIZES),
#       alternately, ROUNDS rounds (3 by default): CPU time per line and peak memory per size,
#       to show that the cost per line does not grow with the input.
#   bench/vs_peers.sh --pipe [-n LINES] [-r ROUNDS] [BINARY] [-- OTHER-BINARIES...]
#       brennick in raw TEXT mode with its events into a file and into a pipe read by
#       `cat > /dev/null` (written in pieces of at most PIPE_BUF bytes), each binary given,
#       alternately, ROUNDS rounds (5 by default): median lines per second (wall clock, and per
#       CPU second of brennick) per binary and destination.
#
# BINARY defaults to build/release/src/brennick/brennick (configured and built as Release when
# missing). Events go to a file, as a real run writes them, and the file is removed after each run.
# The machine is shared: only ratios of one alternated run mean something.
set -euo pipefail

mode=peers
lines=1000000
rounds=""
while [ $# -gt 0 ]; do
  case $1 in
    --flat) mode=flat; shift ;;
    --pipe) mode=pipe; shift ;;
    -n) lines=$2; shift 2 ;;
    -r) rounds=$2; shift 2 ;;
    --) break ;;
    -*) echo "usage: $0 [-n LINES] [-r ROUNDS] [BINARY]  |  $0 --flat [-r ROUNDS] [BINARY] [-- SIZES...]" \
             " |  $0 --pipe [-n LINES] [-r ROUNDS] [BINARY] [-- OTHER-BINARIES...]" >&2
        exit 2 ;;
    *) break ;;
  esac
done
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ] && [ "$1" != "--" ]; then
  tool=$(realpath "$1")
  shift
else
  tool=$repo/build/release/src/brennick/brennick
  if [ ! -x "$tool" ]; then
    cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$repo/build/release" -j4 --target brennick
  fi
fi
[ "${1:-}" = "--" ] && shift
[ -x "$tool" ] || { echo "not an executable: $tool" >&2; exit 2; }
shared=$repo/../shared/bench
[ -f "$shared/gen_sshd.py" ] || { echo "the sshd workload is missing: $shared" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > times

# timed NAME COUNT COMMAND...: runs the command with standard input and output already
# redirected by the caller's arguments, appends "NAME COUNT wall user system peak-KB" to times.
timed() {
  local name=$1 count=$2
  shift 2
  /usr/bin/time -f "$name $count %e %U %S %M" -a -o times "$@"
}

if [ "$mode" = flat ]; then
  rounds=${rounds:-3}
  sizes=("$@")
  [ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 5000000)
  for size in "${sizes[@]}"; do python3 "$shared/gen_sshd.py" "$size" > "lines.$size"; done
  for ((round = 0; round < rounds; round++)); do
    for size in "${sizes[@]}"; do
      timed "$size" "$size" "$tool" -r --mime TEXT "$shared/sshd-rules.json" \
        < "lines.$size" > events
      rm -f events
    done
  done
  python3 - "$rounds" "$tool" <<'PY'
import statistics, sys
rounds, tool = sys.argv[1:]
runs = {}
for row in open("times"):
    name, count, wall, user, system, peak = row.split()
    runs.setdefault(int(name), []).append((float(wall), float(user) + float(system), int(peak)))
print("%s, raw TEXT sshd (-r --mime TEXT sshd-rules.json), %s rounds alternated, median;"
      " events to a file" % (tool, rounds))
print("%10s %9s %11s %10s %11s %8s" % ("lines", "wall s", "CPU s", "CPU ns/line", "vs first", "peak MB"))
first = None
for size in sorted(runs):
    wall = statistics.median(r[0] for r in runs[size])
    cpu = statistics.median(r[1] for r in runs[size])
    peak = max(r[2] for r in runs[size])
    per_line = cpu / size * 1e9
    first = first or per_line
    print("%10d %9.2f %11.2f %10.0f %10.2fx %8.1f" % (size, wall, cpu, per_line, per_line / first,
                                                       peak / 1024))
PY
  exit 0
fi

if [ "$mode" = pipe ]; then
  rounds=${rounds:-5}
  tools=("$tool")
  for other in "$@"; do tools+=("$(realpath "$other")"); done
  python3 "$shared/gen_sshd.py" "$lines" > lines
  runs=()
  for ((t = 0; t < ${#tools[@]}; t++)); do runs+=("$t file" "$t pipe"); done
  # Each round starts with the next run, so none is always first.
  for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#runs[@]}; i++)); do
      read -r t destination <<< "${runs[(round + i) % ${#runs[@]}]}"
      if [ "$destination" = file ]; then
        timed "$t-file" "$lines" "${tools[t]}" -r --mime TEXT "$shared/sshd-rules.json" \
          < lines > events
        rm -f events
      else
        timed "$t-pipe" "$lines" "${tools[t]}" -r --mime TEXT "$shared/sshd-rules.json" \
          < lines | cat > /dev/null
      fi
    done
  done
  python3 - "$lines" "$rounds" "${tools[@]}" <<'PY'
import statistics, sys
lines, rounds, tools = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
runs = {}
for row in open("times"):
    name, count, wall, user, system, peak = row.split()
    runs.setdefault(name, []).append((float(wall), float(user) + float(system)))
print("sshd workload, %d lines, raw TEXT; %s rounds alternated, median" % (lines, rounds))
print("%-4s %-30s %8s %11s %8s %11s" % ("", "events to", "wall s", "lines/s", "CPU s",
                                        "lines/CPU s"))
for t, tool in enumerate(tools):
    print("[%d] %s" % (t, tool))
    for destination, label in (("file", "a file"), ("pipe", "a pipe, | cat > /dev/null")):
        wall = statistics.median(r[0] for r in runs["%d-%s" % (t, destination)])
        cpu = statistics.median(r[1] for r in runs["%d-%s" % (t, destination)])
        print("%-4s %-30s %8.2f %11.0f %8.2f %11.0f" % ("[%d]" % t, label, wall, lines / wall,
                                                       cpu, lines / cpu))
PY
  exit 0
fi

rounds=${rounds:-5}
if ! command -v lognormalizer > /dev/null; then
  echo "installing liblognorm-utils (lognormalizer)" >&2
  if [ "$(id -u)" = 0 ]; then apt=(apt-get); else apt=(sudo apt-get); fi
  "${apt[@]}" install -y liblognorm-utils > /dev/null ||
    { "${apt[@]}" update > /dev/null && "${apt[@]}" install -y liblognorm-utils > /dev/null; }
fi

python3 "$shared/gen_sshd.py" "$lines" > lines
python3 "$repo/bench/workloads/generate.py" messages text/plain < lines > messages

names=("brennick-raw" "brennick-json" "lognormalizer")
run_one() {  # run_one NAME: one timed run; its event count is kept in NAME.events
  case $1 in
    brennick-raw) timed "$1" "$lines" "$tool" -r --mime TEXT "$shared/sshd-rules.json" < lines > events ;;
    brennick-json) timed "$1" "$lines" "$tool" "$shared/sshd-rules.json" < messages > events ;;
    lognormalizer) timed "$1" "$lines" lognormalizer -r "$shared/sshd.rb" -T < lines > events ;;
  esac
  # Every line of the workload has a rule: count the events, and lognormalizer's misses.
  wc -l < events > "$1.events"
  grep -c '"unparsed-data"' events > "$1.unparsed" || true
  rm -f events
}
# Each round starts with the next tool, so none is always first after generation or last.
for ((round = 0; round < rounds; round++)); do
  for ((i = 0; i < 3; i++)); do run_one "${names[(round + i) % 3]}"; done
done

python3 - "$lines" "$rounds" "$tool" <<'PY'
import statistics, sys
lines, rounds, tool = int(sys.argv[1]), sys.argv[2], sys.argv[3]
runs = {}
for row in open("times"):
    name, count, wall, user, system, peak = row.split()
    runs.setdefault(name, []).append((float(wall), float(user) + float(system), int(peak)))
labels = {"brennick-raw": "brennick, raw TEXT", "brennick-json": "brennick, JSON messages",
          "lognormalizer": "lognormalizer -T"}
print("sshd workload, %d lines; %s; %s rounds alternated, median; events to a file"
      % (lines, tool, rounds))
print("%-24s %8s %11s %8s %11s %8s %8s" % ("", "wall s", "lines/s", "CPU s", "lines/CPU s",
                                           "peak MB", "events"))
rate = {}
for name in ("brennick-raw", "brennick-json", "lognormalizer"):
    wall = statistics.median(r[0] for r in runs[name])
    cpu = statistics.median(r[1] for r in runs[name])
    peak = max(r[2] for r in runs[name])
    events = int(open(name + ".events").read()) - int(open(name + ".unparsed").read())
    rate[name] = (lines / wall, lines / cpu)
    print("%-24s %8.2f %11.0f %8.2f %11.0f %8.1f %8d" % (labels[name], wall, lines / wall, cpu,
                                                          lines / cpu, peak / 1024, events))
for name in ("brennick-raw", "brennick-json"):
    print("%s / lognormalizer: %.2fx the lines/s, %.2fx the lines/CPU s" % (
        labels[name], rate[name][0] / rate["lognormalizer"][0],
        rate[name][1] / rate["lognormalizer"][1]))
PY
