#!/usr/bin/env bash
# Started by rsyslog's omprog for each brennick it runs: notes the start, then becomes brennick,
# reading rsyslog's JSON messages on standard input. Events are appended to DIR/events.jsonl, the
# errors of brennick to DIR/brennick.err, and the messages not normalized go to a file of this
# process alone (DIR/not-normalized.PID.jsonl), since -u empties its file at start and rsyslog
# starts a new brennick whenever the last one has ended.
# Usage (omprog's "binary"): omprog-brennick.sh TOOL RULES DIR
set -euo pipefail
tool=$1 rules=$2 dir=$3
printf '%s brennick started, pid %d\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$$" >> "$dir/starts.log"
exec "$tool" "$rules" -u "$dir/not-normalized.$$.jsonl" >> "$dir/events.jsonl" 2>> "$dir/brennick.err"
