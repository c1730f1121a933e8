#!/usr/bin/env python3
"""When the benchmark mode (-b) writes its lines, for each binary given, side by side.

    bench/benchmark_output.py [-r ROUNDS] BINARY...

Short measurements: -b 1 over 100,000 small messages (examples/messages.jsonl repeated) with
examples/rules.json, standard output on /dev/null, each binary pinned to one core, alternately,
ROUNDS rounds (5 by default): the write calls of one run (strace, when installed) and the median
wall and CPU time (user and system) of the tool, with each binary's ratio to the first.

Long measurements: -b 1 over four raw lines of 30,000 bytes, each normalized in about a fifth of a
second by generated rules (a date, a REST and 60 "replace" statements over it), standard output
on a pipe: the time at which each line comes out, in seconds after the start and in units of one
normalization (the whole run's time over 8: each message is normalized once before its
measurement and once in it). A line that goes out as soon as its measurement ends comes after
2, 4, 6 and 8 units; one held until the next message is normalized after 3, 5 and 7; one held
to the end after 8. Then SIGHUP right after the first line came: the whole lines kept.

The machine may be shared: compare the binaries of one run.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def small_input(folder):
    lines = open(os.path.join(REPO, "examples", "messages.jsonl")).read().splitlines()
    path = os.path.join(folder, "small.jsonl")
    with open(path, "w") as out:
        for i in range(100000):
            out.write(lines[i % len(lines)] + "\n")
    return path


def write_calls(binary, args, input_path):
    if shutil.which("strace") is None:
        return "strace missing"
    with open(input_path) as stdin:
        result = subprocess.run(
            ["strace", "-f", "-c", "-e", "trace=write", binary] + args,
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in result.stderr.splitlines():
        fields = line.split()
        if fields and fields[-1] == "total":
            return int(fields[3])
    return 0


def timed_run(binary, args, input_path, core):
    with open(input_path) as stdin:
        start = time.monotonic()
        process = subprocess.Popen([binary] + args, stdin=stdin, stdout=subprocess.DEVNULL,
                                   preexec_fn=lambda: os.sched_setaffinity(0, {core}))
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    if status != 0:
        sys.exit(f"{binary} failed: {status}")
    return wall, usage.ru_utime + usage.ru_stime


def short_measurements(binaries, rounds, folder):
    input_path = small_input(folder)
    args = ["-b", "1", os.path.join(REPO, "examples", "rules.json")]
    core = min(os.sched_getaffinity(0))
    walls = {binary: [] for binary in binaries}
    cpus = {binary: [] for binary in binaries}
    for _ in range(rounds):
        for binary in binaries:
            wall, cpu = timed_run(binary, args, input_path, core)
            walls[binary].append(wall)
            cpus[binary].append(cpu)
    print(f"Short measurements: -b 1 over 100,000 small messages, core {core}, "
          f"median of {rounds} rounds")
    print(f"{'binary':50} {'writes':>8} {'wall s':>8} {'ratio':>6} {'CPU s':>8} {'ratio':>6}")
    wall0 = statistics.median(walls[binaries[0]])
    cpu0 = statistics.median(cpus[binaries[0]])
    for binary in binaries:
        wall = statistics.median(walls[binary])
        cpu = statistics.median(cpus[binary])
        print(f"{binary:50} {write_calls(binary, args, input_path):>8} {wall:8.3f} "
              f"{wall / wall0:6.2f} {cpu:8.3f} {cpu / cpu0:6.2f}")


def slow_rules(path, replaces):
    replace = {"type": "StAssign", "lvalue": "$t", "rvalue": {
        "type": "Builtin", "name": "replace", "args": [
            {"type": "Variable", "name": "$text"}, {"type": "String", "value": "q"},
            {"type": "String", "value": "?"}, {"type": "Number", "value": 0}]}}
    rules = {
        "_build_info": {"version": "1.0.0", "taxonomy_version": "1.0"},
        "vertices": [
            {"id": 1, "token": "BEGIN"}, {"id": 2, "token": "FORMAT", "value": "TEXT"},
            {"id": 3, "token": "DATETIME_ISO8601", "reference": "time"},
            {"id": 4, "token": "REST", "reference": "$text"},
            {"id": 5, "token": "END",
             "formula": {"type": "StatementList", "substatements": [replace] * replaces}}],
        "adjacency_list": [{"vertex_id": i, "adjacent_vertices": [i + 1]} for i in range(1, 5)],
        "root_vertex": 1}
    with open(path, "w") as out:
        json.dump(rules, out)


def arrivals(binary, args, input_path, hang_up_after_first=False):
    """The lines the tool writes, each with the seconds after the start at which it came, and the
    seconds the whole run took."""
    with open(input_path) as stdin:
        start = time.monotonic()
        process = subprocess.Popen([binary] + args, stdin=stdin, stdout=subprocess.PIPE)
    lines = []
    while True:
        line = process.stdout.readline()
        if not line:
            break
        lines.append((time.monotonic() - start, line))
        if hang_up_after_first and len(lines) == 1:
            process.send_signal(signal.SIGHUP)
    process.wait()
    return lines, time.monotonic() - start


def long_measurements(binaries, folder):
    rules = os.path.join(folder, "slow.json")
    slow_rules(rules, 60)
    input_path = os.path.join(folder, "long.log")
    with open(input_path, "w") as out:
        for i in range(4):
            out.write(f"2026-12-15T10:00:0{i}Z " + "a" * 30000 + "\n")
    args = ["-r", "--mime", "TEXT", "-b", "1", rules]
    print()
    print("Long measurements: -b 1 over four lines of 30,000 bytes; when each line came "
          "(seconds, units of one normalization)")
    for binary in binaries:
        lines, whole_run = arrivals(binary, args, input_path)
        unit = whole_run / 8
        came = "  ".join(f"{at:.2f} s ({at / unit:.1f})" for at, _ in lines)
        kept, _ = arrivals(binary, args, input_path, hang_up_after_first=True)
        whole = sum(1 for _, line in kept if line.endswith(b"\n"))
        print(f"{binary}\n    lines at {came}\n    SIGHUP after the first line: "
              f"{whole} whole line(s) kept")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-r", "--rounds", type=int, default=5)
    parser.add_argument("binaries", nargs="+")
    options = parser.parse_args()
    binaries = [os.path.abspath(binary) for binary in options.binaries]
    with tempfile.TemporaryDirectory() as folder:
        short_measurements(binaries, options.rounds, folder)
        long_measurements(binaries, folder)


if __name__ == "__main__":
    main()
