#!/usr/bin/env bash
# Installs Debian packages for the recipes without starting any service: while apt-get runs,
# /usr/sbin/policy-rc.d answers 101 ("not allowed") to every start and restart, which invoke-rc.d
# and, on a systemd machine, deb-systemd-invoke obey. A policy-rc.d that the machine has already is
# set aside for that time; on the way out, also after a failure or an interruption, the temporary
# file is removed and the machine's own put back. apt-get removes nothing (--no-remove): rsyslog
# conflicts with other system loggers, which it would otherwise replace. Debian still enables the
# new services for the next boot, as systemd units and as SysV start links (/etc/rc2.d to
# /etc/rc5.d); the script names both and the lines that undo them.
# Usage (as root): bash scripts/recipes/install-without-starting.sh PACKAGE...
set -euo pipefail

policy=/usr/sbin/policy-rc.d
saved=$policy.saved-by-brennick
if [ -e "$saved" ] || [ -L "$saved" ]; then
  echo "$saved is left from an interrupted run: move it back to $policy first" >&2
  exit 1
fi

restore() {
  rm -f "$policy"
  if [ -e "$saved" ] || [ -L "$saved" ]; then mv "$saved" "$policy"; fi
}
if [ -e "$policy" ] || [ -L "$policy" ]; then mv "$policy" "$saved"; fi
trap restore EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
printf '#!/bin/sh\n# Written by brennick scripts/recipes/install-without-starting.sh for one install.\nexit 101\n' \
    > "$policy"
chmod 755 "$policy"

# The unit files that are enabled: none when the machine has no systemctl.
enabled_units() {
  if command -v systemctl > /dev/null; then
    systemctl list-unit-files --state=enabled --no-legend --no-pager 2> /dev/null |
        awk '{ print $1 }' | LC_ALL=C sort
  fi
}
# The SysV start links of the multi-user runlevels.
start_links() {
  { find /etc/rc2.d /etc/rc3.d /etc/rc4.d /etc/rc5.d -maxdepth 1 -name 'S*' 2> /dev/null || true; } |
      LC_ALL=C sort
}
before=$(enabled_units)
before_links=$(start_links)

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends --no-remove "$@"

mapfile -t units < <(LC_ALL=C comm -13 <(printf '%s\n' "$before") <(enabled_units) | grep . || true)
if [ ${#units[@]} -gt 0 ]; then
  echo "installed $* without starting a service; Debian enabled ${units[*]} for the next boot:" \
       "'systemctl disable ${units[*]}' undoes that" >&2
fi
mapfile -t links < <(LC_ALL=C comm -13 <(printf '%s\n' "$before_links") <(start_links) | grep . || true)
if [ ${#links[@]} -gt 0 ]; then
  mapfile -t scripts < <(printf '%s\n' "${links[@]}" | sed 's|.*/S[0-9]*||' | LC_ALL=C sort -u)
  echo "installed $* without starting a service; Debian added the start links ${links[*]} for" \
       "the next boot: '$(printf 'update-rc.d %s disable; ' "${scripts[@]}" | sed 's/; $//')'" \
       "removes them" >&2
fi
