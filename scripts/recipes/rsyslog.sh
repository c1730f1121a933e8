#!/usr/bin/env bash
# brennick under rsyslog, end to end, on loopback only: starts a private rsyslogd (its own
# configuration, work folder, pid file and TCP port on 127.0.0.1; the system logger is not
# touched) whose omprog action feeds brennick JSON messages, sends it the sshd lines of
# examples/sshd.log, and checks that their events arrive with rsyslog's receive year and ids.
# Then it shows what happens when brennick ends: it kills brennick, and once more after stopping
# it with lines waiting in the pipe, and reports which lines came through and how to see it.
# Installs rsyslog (apt-get) and builds build/release when missing; run as root by hand:
#   bash scripts/recipes/rsyslog.sh
# BRENNICK_RECIPE_PORT=N takes another port than 10514; BRENNICK_RECIPE_KEEP=1 keeps the work
# folder (configuration, events, logs) and prints its name.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

if ! command -v rsyslogd > /dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends rsyslog
fi
tool=$repo/build/release/src/brennick/brennick
if [ ! -x "$tool" ]; then
  bash scripts/run-example.sh > /dev/null
fi

port=${BRENNICK_RECIPE_PORT:-10514}
if (: > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
  echo "port $port on 127.0.0.1 is taken; set BRENNICK_RECIPE_PORT" >&2
  exit 1
fi

work=$(mktemp -d)
rsyslog_pid=
cleanup() {
  if [ -n "$rsyslog_pid" ] && kill -0 "$rsyslog_pid" 2> /dev/null; then
    kill "$rsyslog_pid"
    wait "$rsyslog_pid" || true
  fi
  if [ -n "${BRENNICK_RECIPE_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

mkdir "$work/spool"
sed -e "s|@WORK@|$work|g" -e "s|@PORT@|$port|g" -e "s|@TOOL@|$tool|g" \
    -e "s|@RULES@|$repo/examples/rules.json|g" \
    -e "s|@WRAPPER@|$repo/scripts/recipes/omprog-brennick.sh|g" \
    scripts/recipes/rsyslog-brennick.conf > "$work/rsyslog.conf"
if ! check=$(rsyslogd -N1 -f "$work/rsyslog.conf" 2>&1); then
  echo "$check" >&2
  exit 1
fi
rsyslogd -n -f "$work/rsyslog.conf" -i "$work/rsyslogd.pid" > "$work/rsyslogd.out" 2>&1 &
rsyslog_pid=$!

# Waits until COMMAND succeeds, for at most 20 seconds.
wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
      echo "gave up waiting for: $*" >&2
      return 1
    fi
    sleep 0.2
  done
}
listening() { (: > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; }
event_count() { if [ -f "$work/events.jsonl" ]; then grep -c . "$work/events.jsonl"; else echo 0; fi; }
has_events() { [ "$(event_count)" -ge "$1" ]; }
has_user() { grep -q "\"user\":\"$1\"" "$work/events.jsonl" 2> /dev/null; }
brennick_pid() { tail -n 1 "$work/starts.log" | sed 's/.*pid //'; }

# Sends lines to rsyslog over TCP as an sshd would through its syslog daemon: <38> is
# facility auth, severity info; rsyslog takes it off again ("rawmsg-after-pri").
sent=0
send() {
  local line
  for line in "$@"; do printf '<38>%s\n' "$line"; done > "/dev/tcp/127.0.0.1/$port"
  sent=$((sent + $#))
}
# One sshd line whose event can be told apart by its user name.
marked() { printf 'Dec 10 06:55:46 LabSZ sshd[24200]: Invalid user %s from 192.0.2.1' "$1"; }

wait_for listening

echo "== the seven lines of examples/sshd.log through rsyslog"
mapfile -t lines < examples/sshd.log
send "${lines[@]}"
wait_for has_events 6
sleep 1
if [ "$(event_count)" -ne 6 ]; then
  echo "expected 6 events, got $(event_count)" >&2
  exit 1
fi
head -n 1 "$work/events.jsonl"
year=$(date -u +%Y)
if ! grep -q "\"recv_time\":\"$year-" "$work/events.jsonl" ||
   grep -v -q '"uuid":"[0-9A-F]\{32\}"' "$work/events.jsonl"; then
  echo "events without rsyslog's receive time or id" >&2
  exit 1
fi
echo "6 events, each with rsyslog's receive time of $year and its own uuid; the pam_unix line is in"
echo "the not-normalized file of that brennick:"
cat "$work"/not-normalized.*.jsonl

echo
echo "== brennick is killed"
kill -KILL "$(brennick_pid)"
send "$(marked after_kill_1)"
sleep 2
send "$(marked after_kill_2)"
wait_for has_user after_kill_2
for user in after_kill_1 after_kill_2; do
  if has_user "$user"; then echo "$user: event written"; else echo "$user: lost"; fi
done

echo
echo "== brennick is stopped, three lines are written into its pipe, then it is killed"
stopped=$(brennick_pid)
kill -STOP "$stopped"
send "$(marked in_pipe_1)" "$(marked in_pipe_2)" "$(marked in_pipe_3)"
sleep 2
kill -KILL "$stopped"
send "$(marked after_restart_1)"
sleep 2
send "$(marked after_restart_2)"
wait_for has_user after_restart_2
for user in in_pipe_1 in_pipe_2 in_pipe_3 after_restart_1 after_restart_2; do
  if has_user "$user"; then echo "$user: event written"; else echo "$user: lost"; fi
done

echo
echo "== how to see it: each start of brennick (the wrapper's starts.log)"
cat "$work/starts.log"
echo "== rsyslog's own notices"
grep -E 'child process|omprog|brennick' "$work/rsyslog.log" | sed 's/ \[v8.*//'
sleep 2
echo "== the counters of the brennick action (impstats)"
grep ' brennick: ' "$work/stats.log" | tail -n 1

echo
echo "== rsyslog is stopped while two lines wait in brennick's pipe: it closes brennick's input,"
echo "   and brennick reads what is left and ends"
stopped=$(brennick_pid)
kill -STOP "$stopped"
send "$(marked before_stop_1)" "$(marked before_stop_2)"
sleep 2
kill "$rsyslog_pid"
sleep 0.5
kill -CONT "$stopped"
wait "$rsyslog_pid" || true
rsyslog_pid=
for user in before_stop_1 before_stop_2; do
  if has_user "$user"; then echo "$user: event written"; else echo "$user: lost"; fi
done
not_normalized=$(cat "$work"/not-normalized.*.jsonl | wc -l)
echo "lines sent: $sent; events: $(event_count); not normalized: $not_normalized;" \
     "lost: $((sent - $(event_count) - not_normalized))"
echo "not-normalized files, one per brennick process:"
wc -l "$work"/not-normalized.*.jsonl | sed "s|$work/||"
echo "brennick's standard error:"
cat "$work/brennick.err"
