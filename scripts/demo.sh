#!/usr/bin/env bash
# Build everything and run the main job: the controller simulator with a
# SCARA robot on 127.0.0.1 port 502 and the Orvanta viewer connected to it,
# inside a private network namespace so that nothing leaves this machine.
#   bash scripts/demo.sh                  the viewer connects to 127.0.0.1 at once
#   DEMO_CONNECT= bash scripts/demo.sh    connect yourself (panel: 连接, name 127.0.0.1)
#   DEMO_ROBOT=frame66-6 bash scripts/demo.sh    another robot (build/sim/qmcsim --help lists them)
#   DEMO_CONFIG=sim/examples/two_robots.conf bash scripts/demo.sh    robots from a settings file
# The viewer reaches the X server through its socket file, which works from
# inside the namespace; a display forwarded over TCP (ssh -X) does not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --if-missing
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

ns=(unshare -n)
[ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
sim=build/sim/qmcsim
viewer=build/viewer/orvanta
if [ ! -x "$viewer" ]; then
  echo "The viewer is not built (QUELVO_BUILD_VIEWER=OFF?); the library is:"
  ls -l build/comms/libquelvo.so*
  exit 1
fi
# A settings file brings its own robots; a preset is added only when named.
robots=()
[ -n "${DEMO_CONFIG-}" ] && robots+=(--config "$DEMO_CONFIG")
if [ -n "${DEMO_ROBOT-}" ] || [ -z "${DEMO_CONFIG-}" ]; then robots+=(--robot "${DEMO_ROBOT:-scara4}"); fi
exec "${ns[@]}" bash -c '
  set -u
  ip link set lo up
  sim=$1 viewer=$2 connect=$3
  shift 3
  "$sim" --listen 127.0.0.1:502 "$@" &
  sim=$!
  trap "kill $sim 2>/dev/null; wait $sim 2>/dev/null" EXIT
  # Connect only once the simulator listens.
  for _ in $(seq 100); do
    ss -ltn 2>/dev/null | grep -q "127.0.0.1:502 " && break
    sleep 0.05
  done
  "$viewer" ${connect:+--connect "$connect"}
' demo "$sim" "$viewer" "${DEMO_CONNECT-127.0.0.1}" "${robots[@]}"
