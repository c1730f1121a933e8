#!/usr/bin/env bash
# Checksums of everything a brennick binary writes, over a fixed set of inputs in every mode, so
# that two builds can be compared byte for byte: two binaries write the same bytes iff the lists
# this script prints for them are identical (diff them).
#
#   bench/output_checksums.sh [-k DIR] BINARY
#
# Inputs (deterministic; generated in a scratch folder): the sshd workload of ../shared/bench
# (2,000 lines, 10% that match no rule) with its rules; the example rules with examples/sshd.log
# and examples/messages.jsonl; the TABULAR, EVENTLOG and XML workloads of bench/workloads (1,000
# lines each, 10% that do not normalize). Each is run as raw lines (-r --mime ...) and as JSON
# messages, each followed by a few odd lines (empty, blanks and CR, a 300 KB line, no JSON object,
# a last line without its line feed). Modes: default, -s, -u FILE, --trace, -b 1 (the "eps"
# numbers masked). A last group covers help, version and the error exits.
#
# One line per (input, mode, stream): stdout, stderr, the -u file, and the exit status. Nothing
# in the list depends on the clock or on where the script runs, so lists taken on different days
# compare.
# With -k DIR the outputs are kept in DIR (one file per line of the list) for diffing.
set -euo pipefail

keep=""
if [ "${1:-}" = "-k" ]; then
  keep=$(mkdir -p "$2" && realpath "$2")
  shift 2
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [-k DIR] BINARY" >&2
  exit 2
fi
tool=$(realpath "$1")
[ -x "$tool" ] || { echo "not an executable: $1" >&2; exit 2; }

repo=$(cd "$(dirname "$0")/.." && pwd)
shared=$repo/../shared/bench
[ -f "$shared/gen_sshd.py" ] || { echo "the sshd workload is missing: $shared" >&2; exit 2; }
generate=$repo/bench/workloads/generate.py

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
# Every run starts in the scratch folder with relative names, so no path that a message may quote
# depends on where the script runs.
cd "$work"

cp "$shared/sshd-rules.json" sshd.rules.json
cp "$repo/examples/rules.json" examples.rules.json
for type in tabular eventlog xml; do cp "$repo/bench/workloads/$type/rules.json" "$type.rules.json"; done

# Odd lines after every input: raw ones, and JSON ones that are no message object.
big=$(head -c 300000 /dev/zero | tr '\0' 'x')
raw_tail() {
  printf '\n   \t\r\n%s\n' "$big"
  tail -n 1 "$1" | tr -d '\n'
}
json_tail() {
  printf 'not a message\n[1,2]\n{}\n{"mime":"TEXT","body":5}\n{"mime":"TEXT","body":"%s"}\n' "$big"
  tail -n 1 "$1" | tr -d '\n'
}

python3 "$shared/gen_sshd.py" 2000 --unmatched-pct 10 > sshd.lines
python3 "$generate" messages text/plain --tag sshd < sshd.lines > sshd.messages
cp "$repo/examples/sshd.log" examples.lines
# The example messages are received in 2026: moved to 2025, so that no date completed with the
# receive year can lie ahead of the clock (which would give it the year before), and the sums do
# not depend on the day they are taken.
sed 's/"recv_time":"2026-/"recv_time":"2025-/' "$repo/examples/messages.jsonl" > examples.messages
python3 "$generate" tabular 1000 --unmatched-pct 10 > tabular.lines
python3 "$generate" messages text/csv < tabular.lines > tabular.messages
python3 "$generate" eventlog 1000 --unmatched-pct 10 > eventlog.lines
python3 "$generate" messages EVENTLOG < eventlog.lines > eventlog.messages
python3 "$generate" xml 1000 --unmatched-pct 10 > xml.lines
python3 "$generate" messages xml < xml.lines > xml.messages
for name in sshd examples tabular eventlog xml; do
  { cat "$name.lines"; raw_tail "$name.lines"; } > "$name.raw"
  { cat "$name.messages"; json_tail "$name.messages"; } > "$name.json"
done

# run NAME INPUT ARGS...: runs the tool in the scratch folder; its streams go to out/N.* and the
# name to the index. Only the tool starts a process here: on a loaded machine every process
# start counts, so the sums are taken in one pass at the end.
runs=0
run() {
  local name=$1 input=$2
  shift 2
  local out=out/$runs
  runs=$((runs + 1))
  local status=0
  "$tool" "${@//@UNNORM@/$out.unnorm}" < "$input" > "$out.stdout" 2> "$out.stderr" || status=$?
  echo "$status" > "$out.status"
  echo "$out $name" >> index
}

# run_modes NAME INPUT ARGS...: the input in every mode.
run_modes() {
  local name=$1 input=$2
  shift 2
  run "$name/default" "$input" "$@"
  run "$name/stat" "$input" -s "$@"
  run "$name/unnorm" "$input" -u @UNNORM@ "$@"
  run "$name/trace" "$input" --trace "$@"
  run "$name/bench" "$input" -b 1 "$@"
}

run_modes sshd/raw sshd.raw -r --mime TEXT sshd.rules.json
run_modes sshd/json sshd.json sshd.rules.json
run_modes examples/raw examples.raw -r --mime TEXT --tag sshd examples.rules.json
run_modes examples/json examples.json examples.rules.json
run_modes tabular/raw tabular.raw -r --mime TABULAR tabular.rules.json
run_modes tabular/json tabular.json tabular.rules.json
run_modes eventlog/raw eventlog.raw --raw --mime=application/x-zv-eventlog eventlog.rules.json
run_modes eventlog/json eventlog.json eventlog.rules.json
run_modes xml/raw xml.raw -r --mime XML xml.rules.json
run_modes xml/json xml.json xml.rules.json

# Help, version and the error exits.
printf '{not json' > broken.rules.json
: > empty
run other/help empty --help
run other/version empty --version
run other/verbose-version empty --verbose-version
run other/no-rules empty
run other/raw-without-mime empty -r sshd.rules.json
run other/unknown-mime empty -r --mime FOO sshd.rules.json
run other/trace-and-bench empty --trace -b 1 sshd.rules.json
run other/missing-rules empty missing.rules.json
run other/broken-rules empty broken.rules.json
run other/unwritable-unnorm sshd.raw -r --mime TEXT -u missing/not-normalized.jsonl sshd.rules.json
run other/full-unnorm sshd.raw -r --mime TEXT -u /dev/full sshd.rules.json
# Standard output on a full device: only standard error and the status can be compared.
status=0
"$tool" -r --mime TEXT sshd.rules.json < sshd.raw > /dev/full 2> "out/$runs.stderr" || status=$?
echo "$status" > "out/$runs.status"
echo "out/$runs other/full-stdout" >> index
runs=$((runs + 1))

# One line per stream: name, stream, SHA-256 and size (the exit status is given as it is). The
# benchmark's rates vary from run to run, so its "eps" numbers are masked before the sum.
python3 - index "$keep" <<'PY'
import hashlib, os, re, sys
index, keep = sys.argv[1:]
eps = re.compile(rb'^\{"eps":[0-9]+,', re.M)
for entry in open(index):
    out, name = entry.split()
    for stream in ("stdout", "stderr", "unnorm"):
        path = "%s.%s" % (out, stream)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if stream == "stdout" and name.endswith("/bench"):
            data = eps.sub(b'{"eps":N,', data)
        print("%-24s %-6s %s %9d" % (name, stream, hashlib.sha256(data).hexdigest(), len(data)))
        if keep:
            with open(os.path.join(keep, name.replace("/", "_") + "." + stream), "wb") as f:
                f.write(data)
    with open(out + ".status") as f:
        print("%-24s %-6s %s" % (name, "status", f.read().strip()))
PY
