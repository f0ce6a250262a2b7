#!/usr/bin/env bash
# Installs the Debian packages that are missing from a set: `run` what building and running
# the program needs, `package` that and what making and checking the Debian package needs,
# `test` (the default) all of those and what the tests and benchmarks need beside them: the
# servers and clients they talk to, the desktop data's checkers, the sanitizers' compiler.
# Usage: install-deps.sh [run|package|test]
set -euo pipefail

set_name=${1:-test}

# Building the program, starting it, and a screenshot under a virtual display without one.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libssl-dev qtkeychain-qt6-dev
  librsvg2-bin gzip
  xvfb xauth openbox imagemagick xdg-utils fonts-dejavu-core
)

# Beside those, for making the package: its dependencies computed from the libraries the
# programs link, and lintian's check of it.
package_packages=(file dpkg-dev lintian)

# Beside all those, for the tests and the benchmarks.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xdotool adwaita-icon-theme libxcb-damage0-dev
  adwaita-qt6  # a style whose frames the windows must make room for
  desktop-file-utils appstream man-db
  dbus at-spi2-core python3-pyatspi python3-dbus python3-gi
  python3 python3-aiosmtpd
  git git-email libmailtools-perl
  openssl
  gnome-keyring
  clang libclang-rt-14-dev
  postfix
  dovecot-core dovecot-imapd dovecot-managesieved dovecot-sieve
  thunderbird  # a test peer: the real client reads and runs the filters Gorvane writes
  iproute2 util-linux
  g++-mingw-w64-x86-64-posix googletest wine wine64  # the core for Windows, tested under Wine
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "This script is neither run as root nor has sudo. As root, run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    if [[ " ${missing[*]} " == *" postfix "* ]]; then
      echo "having first told postfix to set up no system instance of its own:" >&2
      echo "  echo 'postfix postfix/main_mailer_type select No configuration' | debconf-set-selections" >&2
    fi
    echo "then run this command again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
# The tests start a Postfix of their own with its own configuration. "No configuration" asks
# nothing and writes no /etc/postfix/main.cf, without which neither the package's init script
# nor its systemd unit starts a system Postfix, with or without systemd.
echo "postfix postfix/main_mailer_type select No configuration" | "${sudo[@]}" debconf-set-selections
# The tests start a Dovecot of their own too. On a machine without systemd the package's scripts
# would start a system instance listening on every address; a policy of Debian's invoke-rc.d
# keeps them from starting any service while the packages install, unless one is in place.
policy=/usr/sbin/policy-rc.d
own_policy=false
if [ ! -e "$policy" ] && [ ! -d /run/systemd/system ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  own_policy=true
fi
"${sudo[@]}" apt-get update -qq
status=0
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if $own_policy; then "${sudo[@]}" rm -f "$policy"; fi
# Under systemd the package starts and enables its service; the tests need only the programs.
if [ -d /run/systemd/system ] && [[ " ${missing[*]} " == *" dovecot-core "* ]]; then
  "${sudo[@]}" systemctl disable --now dovecot.service dovecot.socket >/dev/null 2>&1 || true
fi
exit $status
