#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building and testing brennick needs.
# Only missing packages are installed; run as root on Debian 12.
set -euo pipefail

# python3 and jq: the examples test runs the guide's commands that turn a CSV file and a syslog
# file into messages.
packages=(cmake ninja-build g++ pkg-config libre2-dev rapidjson-dev libxml2-dev
          libicu-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format python3 jq)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
