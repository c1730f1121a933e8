#!/usr/bin/env bash
# Throughput of the whole tool: generates a million sshd-like syslog lines (and the same lines as
# JSON messages), runs the Release build of brennick over them with the example rules, every event
# printed (to /dev/null), and reports lines per second and peak memory in raw TEXT mode and in
# JSON mode. Usage: bench/tool_throughput.sh [line count] (builds build/release when needed).
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:-1000000}
tool=build/release/src/brennick/brennick
if [ ! -x "$tool" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build build/release -j4 --target brennick
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$lines" "$work" <<'PY'
import json, random, sys
count, work = int(sys.argv[1]), sys.argv[2]
rng = random.Random(1678)
users = ["root", "admin", "oracle", "test", "support", "git", "ubuntu", "fztu", "webmaster", "pi"]
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
def ip():
    return "%d.%d.%d.%d" % (rng.randint(1, 223), rng.randint(0, 255), rng.randint(0, 255), rng.randint(1, 254))
# Roughly the mix of a real sshd log: failures first, some logins, session ends, and lines that
# no branch of the example graph matches.
templates = [
    (30, lambda: "Failed password for %s from %s port %d ssh2" % (rng.choice(users), ip(), rng.randint(1024, 65535))),
    (10, lambda: "Failed password for invalid user %s from %s port %d ssh2" % (rng.choice(users), ip(), rng.randint(1024, 65535))),
    (10, lambda: "Invalid user %s from %s" % (rng.choice(users), ip())),
    (5, lambda: "Accepted password for %s from %s port %d ssh2" % (rng.choice(users), ip(), rng.randint(1024, 65535))),
    (20, lambda: "Received disconnect from %s: 11: Bye Bye [preauth]" % ip()),
    (5, lambda: "Connection closed by %s [preauth]" % ip()),
    (20, lambda: "pam_unix(sshd:auth): authentication failure; logname= uid=0 euid=0 tty=ssh ruser= rhost=%s  user=%s" % (ip(), rng.choice(users))),
]
weights = [w for w, _ in templates]
makers = [m for _, m in templates]
with open(work + "/raw.log", "w") as raw, open(work + "/messages.jsonl", "w") as msgs:
    for n in range(count):
        line = "%s %2d %02d:%02d:%02d LabSZ sshd[%d]: %s" % (
            rng.choice(months), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59),
            rng.randint(0, 59), rng.randint(1000, 32767), rng.choices(makers, weights)[0]())
        raw.write(line + "\n")
        msgs.write(json.dumps({"uuid": "m-%d" % n, "recv_time": "2026-12-10T10:00:00Z",
                               "mime": "text/plain", "tag": "sshd", "body": line},
                              separators=(",", ":")) + "\n")
PY

run() {
  local name=$1 input=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/rss" "$tool" "$@" examples/rules.json < "$input" > /dev/null 2> "$work/err"
  end=$(date +%s.%N)
  local events
  events=$("$tool" "$@" examples/rules.json < "$input" | wc -l)
  python3 - "$name" "$lines" "$events" "$start" "$end" "$(stat -c %s "$input")" $(cat "$work/rss") <<'PY'
import sys
name, lines, events, start, end, size, rss, user, system = sys.argv[1:]
wall = float(end) - float(start)
cpu = float(user) + float(system)
# On a busy machine the CPU time (user + system) tells the tool's own cost better than the wall
# clock does.
print("%-9s %d lines, %d events: wall %.2f s = %.0f lines/s (%.1f MB/s in); CPU %.2f s "
      "(user %s, system %s) = %.0f lines/s; peak RSS %.1f MB" % (
          name, int(lines), int(events), wall, int(lines) / wall, int(size) / wall / 1e6, cpu,
          user, system, int(lines) / cpu, int(rss) / 1024))
PY
}

run "raw TEXT" "$work/raw.log" -r --mime TEXT
run "JSON" "$work/messages.jsonl"
