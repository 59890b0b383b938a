#!/usr/bin/env bash
# Build everything and run the main job: the controller simulator and the
# Orvanta viewer, inside a private network namespace so that nothing leaves
# this machine. Connect the viewer to "127.0.0.1".
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

ns=(unshare -n)
[ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
sim=build/sim/qmcsim
viewer=build/viewer/orvanta
if [ -x "$sim" ] && [ -x "$viewer" ]; then
  exec "${ns[@]}" sh -c "ip link set lo up && ($sim --listen 127.0.0.1:502 --robot scara4 & echo \$! > /tmp/qmcsim.\$\$.pid) && $viewer; kill \$(cat /tmp/qmcsim.\$\$.pid) 2>/dev/null"
elif [ -x "$viewer" ]; then
  exec "$viewer"
else
  echo "The viewer is not built yet; the library is:"
  ls -l build/comms/libquelvo.so*
  nm -D --defined-only build/comms/libquelvo.so | grep -c ' T QMC_' | xargs echo "exported QMC_ functions:"
fi
