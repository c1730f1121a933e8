#!/usr/bin/env bash
# brennick under rsyslog, end to end, on loopback only: starts a private rsyslogd (its own
# configuration, work folder, pid file and TCP port on 127.0.0.1; the system logger is not
# touched) whose omprog action feeds brennick JSON messages, sends it the lines of INPUT, and
# checks that each came through, as an event (with rsyslog's receive year and id) or in the
# not-normalized file. Then it shows what happens when brennick ends: it kills brennick, and once
# more after stopping it with lines waiting in the pipe, and says how many lines were lost there;
# a line lost anywhere else fails the run.
# Usage, as root, by hand: bash scripts/recipes/rsyslog.sh [INPUT [RULES]]
#   INPUT (default examples/sshd.log) holds syslog lines, one message a line, as a sender writes
#   them after the <PRI>; RULES (default examples/rules.json) is the rules file. The lines that
#   show the losses are sshd lines whose program name marks them; they come through as events or
#   as not-normalized messages, whatever the rules.
# Installs rsyslog when missing, without starting its service (install-without-starting.sh), and
# builds build/release when missing. BRENNICK_RECIPE_PORT=N takes another port than 10514;
# BRENNICK_RECIPE_KEEP=1 keeps the work folder (configuration, events, logs), whose name is
# printed first.
set -euo pipefail
if [ $# -gt 2 ]; then
  echo "usage: bash scripts/recipes/rsyslog.sh [INPUT [RULES]]" >&2
  exit 2
fi
input=$(realpath "${1:-$(dirname "$0")/../../examples/sshd.log}")
rules=$(realpath "${2:-$(dirname "$0")/../../examples/rules.json}")
cd "$(dirname "$0")/../.."
repo=$(pwd)
for file in "$input" "$rules"; do
  if [ ! -f "$file" ]; then
    echo "no such file: $file" >&2
    exit 2
  fi
done
# omprog cuts its command line at blanks.
case "$repo$rules" in
  *[[:space:]]*)
    echo "the repository and the rules must lie in paths without blanks" >&2
    exit 2
    ;;
esac

if ! command -v rsyslogd > /dev/null; then
  bash scripts/recipes/install-without-starting.sh rsyslog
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
echo "work folder: $work (removed at the end unless BRENNICK_RECIPE_KEEP=1)"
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
    -e "s|@RULES@|$rules|g" \
    -e "s|@WRAPPER@|$repo/scripts/recipes/omprog-brennick.sh|g" \
    scripts/recipes/rsyslog-brennick.conf > "$work/rsyslog.conf"
if ! check=$(rsyslogd -N1 -f "$work/rsyslog.conf" 2>&1); then
  echo "$check" >&2
  exit 1
fi
rsyslogd -n -f "$work/rsyslog.conf" -i "$work/rsyslogd.pid" > "$work/rsyslogd.out" 2>&1 &
rsyslog_pid=$!

# Waits until COMMAND succeeds, for at most SECONDS.
wait_for() {
  local seconds=$1 tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -ge $((seconds * 5)) ]; then
      echo "gave up waiting for: $*" >&2
      return 1
    fi
    sleep 0.2
  done
}
listening() { (: > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; }
lines_in() { cat "$@" 2> /dev/null | grep -c . || true; }
event_count() { lines_in "$work/events.jsonl"; }
not_normalized_count() { lines_in "$work"/not-normalized.*.jsonl; }
# Lines that came through: events and not-normalized messages.
through_count() { echo $(($(event_count) + $(not_normalized_count))); }
has_through() { [ "$(through_count)" -ge "$1" ]; }
brennick_pid() { tail -n 1 "$work/starts.log" | sed 's/.*pid //'; }

# Sends lines to rsyslog over TCP as a program would through its syslog daemon: <38> is
# facility auth, severity info; rsyslog takes it off again ("rawmsg-after-pri").
sent=0
send() {
  local line
  for line in "$@"; do printf '<38>%s\n' "$line"; done > "/dev/tcp/127.0.0.1/$port"
  sent=$((sent + $#))
}
# One sshd line whose program name, rsyslog's "tag" of the message, marks it. The message keeps
# its "tag" in the not-normalized file, and so does its event unless the formula sets one.
marked() { printf 'Dec 10 06:55:46 LabSZ %s[24200]: Invalid user %s from 192.0.2.1' "$1" "$1"; }
came_as() {
  if grep -q "\"tag\":\"$1\"" "$work/events.jsonl" 2> /dev/null; then
    echo event
  elif grep -q -s "\"tag\":\"$1\"" "$work"/not-normalized.*.jsonl; then
    echo not-normalized
  else
    echo lost
  fi
}
came_through() { [ "$(came_as "$1")" != lost ]; }
# Prints what became of each marked line and adds the lost ones to killed_lost.
killed_lost=0
report() {
  local marker lost=0
  for marker in "$@"; do
    case $(came_as "$marker") in
      event) echo "$marker: event written" ;;
      not-normalized) echo "$marker: not normalized, in the not-normalized file" ;;
      lost) echo "$marker: lost"; lost=$((lost + 1)) ;;
    esac
  done
  echo "lost here, where brennick was killed: $lost of $#"
  killed_lost=$((killed_lost + lost))
}

wait_for 20 listening

mapfile -t lines < <(grep . "$input" || true)
echo "== the ${#lines[@]} lines of $input through rsyslog, with $rules"
send "${lines[@]}"
if ! wait_for $((20 + ${#lines[@]} / 500)) has_through "${#lines[@]}"; then
  echo "only $(through_count) of ${#lines[@]} lines came through" >&2
  exit 1
fi
sleep 1
events=$(event_count)
echo "${#lines[@]} lines sent: $events events, $(not_normalized_count) not normalized, none lost"
if [ "$events" -gt 0 ]; then
  head -n 1 "$work/events.jsonl"
  year=$(date -u +%Y)
  if grep -v -q "\"recv_time\":\"$year-" "$work/events.jsonl" ||
     grep -v -q '"uuid":"[0-9A-F]\{32\}"' "$work/events.jsonl"; then
    echo "events without rsyslog's receive time or id" >&2
    exit 1
  fi
  echo "each event has rsyslog's receive time of $year and its own uuid"
fi
if [ "$(not_normalized_count)" -gt 0 ]; then
  echo "the not-normalized file of that brennick, first line:"
  cat "$work"/not-normalized.*.jsonl | head -n 1
fi

echo
echo "== brennick is killed"
kill -KILL "$(brennick_pid)"
send "$(marked after_kill_1)"
sleep 2
send "$(marked after_kill_2)"
wait_for 20 came_through after_kill_2
report after_kill_1 after_kill_2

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
wait_for 20 came_through after_restart_2
report in_pipe_1 in_pipe_2 in_pipe_3 after_restart_1 after_restart_2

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
for marker in before_stop_1 before_stop_2; do
  if came_through "$marker"; then echo "$marker: came through"; else echo "$marker: lost"; fi
done

echo
echo "not-normalized files, one per brennick process:"
wc -l "$work"/not-normalized.*.jsonl | sed "s|$work/||"
echo "brennick's standard error:"
cat "$work/brennick.err"
lost=$((sent - $(through_count)))
if [ "$lost" -ne "$killed_lost" ]; then
  echo "lost: $lost lines, $((lost - killed_lost)) of them where no brennick was killed" >&2
  exit 1
fi
echo "lines sent: $sent; events: $(event_count); not normalized: $(not_normalized_count);" \
     "lost: $lost, all where brennick was killed"
