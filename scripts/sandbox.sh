#!/usr/bin/env bash
# Runs a command with no network but loopback and with X servers of its own:
#   bash scripts/sandbox.sh [--displays N] [--resources FILE] -- command [args...]
# The command runs inside a private network namespace (only lo, brought up),
# with N Xvfb servers (default 1) on display numbers the servers chose free,
# all sharing one authorisation cookie that nothing else holds. DISPLAY names
# the first. With --resources, a CTest resource file offering every display
# once is written to FILE: a test asking for one "displays" slot gets a
# server to itself (tests/support/own_display.sh points it there), and
# DISPLAY is left unset.
# The servers are stopped however the command ends, and the exit status is
# the command's own.
set -euo pipefail
displays=1
resources=""
while [ $# -gt 0 ]; do
  case "$1" in
    --displays) displays=$2; shift 2 ;;
    --resources) resources=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--displays N] [--resources FILE] -- command [args...]" >&2; exit 2; }

if [ -z "${QUELVO_SANDBOX_NS-}" ]; then
  ns=(unshare -n)
  [ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
  export QUELVO_SANDBOX_NS=1
  exec "${ns[@]}" bash "$0" --displays "$displays" ${resources:+--resources "$resources"} -- "$@"
fi
ip link set lo up

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-sandbox.XXXXXX")
servers=()
child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${servers[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The servers read their cookies when they start, whatever display an entry
# names; clients look theirs up by display number once it is known.
export XAUTHORITY=$work/Xauthority
cookie=$(mcookie)
xauth -q -f "$XAUTHORITY" add ":65535" . "$cookie" 2>/dev/null
numbers=()
for i in $(seq "$displays"); do
  mkfifo "$work/ready$i"
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x1024x24 \
    3>"$work/ready$i" 2>"$work/xvfb$i.log" &
  servers+=($!)
  n=""
  read -r -t 60 n < "$work/ready$i" || true
  if [ -z "$n" ]; then
    echo "sandbox: Xvfb did not start:" >&2
    cat "$work/xvfb$i.log" >&2
    exit 1
  fi
  xauth -q -f "$XAUTHORITY" add ":$n" . "$cookie"
  numbers+=("$n")
done
export DISPLAY=":${numbers[0]}"

if [ -n "$resources" ]; then
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    sep=""
    for n in "${numbers[@]}"; do printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"; sep=", "; done
    printf ']}]}\n'
  } > "$resources"
fi

# With resources, a test reaches a display only through the slot CTest gave
# it: one that asks for none finds no DISPLAY, and fails at once, rather
# than sharing the first server with the GUI test given it.
[ -n "$resources" ] && unset DISPLAY

# In the background, so that a signal ends the wait at once.
"$@" &
child=$!
status=0
wait "$child" || status=$?
child=""
exit "$status"
