#!/usr/bin/env bash
# The install as a user makes and uses it: `cmake --install` of this build
# into a fresh prefix, moved afterwards; then, from the moved prefix alone
# (no LD_LIBRARY_PATH): qmcsim runs, every shared object of the install
# finds what it needs (ours in the prefix), and the installed orvanta
# connects to the installed qmcsim and shows its robot.
#   install_test.sh BUILD_DIR WITH_VIEWER(0|1)
set -euo pipefail
build=$1 viewer=$2
unset LD_LIBRARY_PATH
scratch=$(mktemp -d /tmp/quelvo_install_XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" || { cat "$scratch/install.log"; fail "install"; }
# The programs find the libraries relative to themselves: the prefix may move.
prefix="$scratch/moved"
mv "$scratch/prefix" "$prefix"
pc=$(find "$prefix" -name quelvo.pc)
[ -n "$pc" ] || fail "no quelvo.pc in the install"
libdir=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=libdir quelvo)

help=$("$prefix/bin/qmcsim" --help) || fail "qmcsim --help"
grep -q '^usage: qmcsim' <<<"$help" || fail "qmcsim --help printed no usage"
[ -f "$prefix/share/qmcsim/examples/two_robots.conf" ] || fail "the example settings are not installed"

programs=("$prefix/bin/qmcsim")
[ "$viewer" = 1 ] && programs+=("$prefix/bin/orvanta")
for f in "${programs[@]}" "$libdir"/lib*.so.1; do
  [ -e "$f" ] || fail "$f is not installed"
  out=$(ldd "$f")
  if grep -q 'not found' <<<"$out"; then echo "$out" >&2; fail "$f misses a library"; fi
  while read -r name _ path _; do
    case "$name" in libquelvo.so*|libqaux.so*)
      [ "$(realpath "$path")" = "$(realpath "$libdir/$name")" ] || fail "$f takes $name from $path";;
    esac
  done <<<"$out"
done

[ "$viewer" = 1 ] || exit 0
# The installed viewer against the installed simulator (inside the test's
# network namespace and on its display), its settings in a folder of its
# own. A name with a port is looked up by discovery first: the simulator
# answers it on a port of its own.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
: > "$scratch/sim.out"  # there before the background start gets to open it
"$prefix/bin/qmcsim" --listen 127.0.0.1:0 --discovery 127.0.0.1:0 >> "$scratch/sim.out" 2>&1 &
pids+=($!)
port= discovery=
for _ in $(seq 600); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$scratch/sim.out")
  discovery=$(sed -n 's/^discovery on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$scratch/sim.out")
  [ -n "$port" ] && [ -n "$discovery" ] && break
  sleep 0.1
done
[ -n "$port" ] && [ -n "$discovery" ] || fail "qmcsim did not start: $(cat "$scratch/sim.out")"
QUELVO_DISCOVERY_PORT=$discovery "$prefix/bin/orvanta" --connect "127.0.0.1:$port" > "$scratch/viewer.out" 2>&1 &
pids+=($!)
# The title names the controller and the robot once it is detected.
for _ in $(seq 1200); do
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  if grep -q "\"Orvanta - 127.0.0.1:$port - FRAME1-" <<<"$windows"; then exit 0; fi
  kill -0 "${pids[1]}" 2>/dev/null || fail "orvanta ended: $(cat "$scratch/viewer.out")"
  sleep 0.1
done
fail "orvanta showed no robot of 127.0.0.1:$port: $(xwininfo -root -tree | grep -i orvanta) $(cat "$scratch/viewer.out")"
