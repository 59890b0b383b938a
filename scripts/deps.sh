#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
#   bash scripts/deps.sh               install (apt-get; sudo when not root)
#   bash scripts/deps.sh --if-missing  only when one of them is not installed
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libmcrypt-dev libmodbus-dev
  libpng-dev libjpeg-dev libgif-dev libstb-dev
  libwxgtk3.2-dev wx3.2-i18n libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
  xvfb xauth x11-xkb-utils xkb-data fonts-wqy-microhei libxtst-dev libxi-dev libgtk-3-dev ghostscript
  iproute2 util-linux procps locales libpango1.0-dev libbackward-cpp-dev libdw-dev
)
# A locale with a decimal comma: tests check that controller numbers are
# read the same under it.
comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen && $SUDO locale-gen >/dev/null
}
if [ "${1-}" = "--if-missing" ] && dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null |
    grep -c '^install ok installed$' | grep -qx "${#packages[@]}" && locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# Another apt on this machine (a second CI run, the system's own updates)
# may hold apt's locks: wait for it, up to ten minutes, instead of failing.
# The install waits for the package lock itself; the lists' lock of an
# update has no such wait, so a refused update is tried again.
lock_wait=600
apt() {
  local deadline=$((SECONDS + lock_wait)) out
  until out=$($SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$out" || [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    sleep 3
  done
}
apt update -qq
apt install -y -qq --no-install-recommends "${packages[@]}"
comma_locale
