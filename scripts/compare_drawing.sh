#!/usr/bin/env bash
# Draws the grid's drawing table (bench/grid/grid_drawing_table.cpp) with a
# build of another revision and with a build of the working tree, and
# compares every case pixel by pixel:
#   bash scripts/compare_drawing.sh <rev> [cases]
# cases: shell patterns of case ids, comma-separated ("b-*,f-tip-lonecr-*";
# default: every table; grid_drawing_table --list shows the ids).
#
# The revision is checked out in a worktree of its own, <CMP_ROOT>/<rev>
# (default build-compare/ in this checkout), and built in its build-cmp folder from the current
# source of the drawing table (copied in, with its lines of
# bench/grid/CMakeLists.txt when the revision has none); the working tree
# is built in build-cmp. Both run one after the other under one Xvfb, in a
# private network namespace (scripts/sandbox.sh), with the same settings
# and environment; the cases drawn off the screen run JOBS (default 4)
# processes at a time. Then, per table: the cases and cells compared, those
# that differ, and for each differing case its differing pixels and their
# box, with the cells they fall in; side-by-side images of every differing
# case are left in <out>/diff. Table i (bytes that are not UTF-8) is
# compared within the working tree's build only: each text as it is
# against the same text with U+FFFD written in.
#
# COMPARE_WITH=<rev2> builds and draws that revision (in a worktree too)
# instead of the working tree. CASE_SECONDS (default 60) gives a case up
# after that long (reported as not drawn). Results go to
# <CMP_ROOT>/out/<rev>-vs-<other>. The exit status is 1 when any case
# differs or was not drawn on both sides.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cmp_root=${CMP_ROOT:-$here/build-compare}
jobs=${JOBS:-4}
case_seconds=${CASE_SECONDS:-60}
# Table i holds the cases that the old piece loop never ends (a run of
# continuation bytes, centred): a draw of them takes well under a second.
pair_case_seconds=${PAIR_CASE_SECONDS:-20}
target=grid_drawing_table

if [ "${1-}" = "--inside" ]; then
  shift
  inside=1
else
  inside=0
fi

# ---- Inside the sandbox: draw both sides, then compare ---------------------
if [ "$inside" = 1 ]; then
  prog_a=$1 prog_b=$2 out=$3 filter=$4
  settings=$(mktemp -d "${TMPDIR:-/tmp}/compare-drawing.XXXXXX")
  trap 'rm -rf "$settings"' EXIT
  mkdir -p "$settings/config/gtk-3.0" "$settings/runtime" "$settings/home"
  chmod 700 "$settings/runtime"
  # No blinking caret, no animation: a field reads the same every time.
  printf '[Settings]\ngtk-cursor-blink = false\ngtk-enable-animations = false\n' \
    > "$settings/config/gtk-3.0/settings.ini"
  # Both builds see exactly this environment.
  run() {
    env -i PATH=/usr/bin:/bin HOME="$settings/home" XDG_CONFIG_HOME="$settings/config" \
      XDG_RUNTIME_DIR="$settings/runtime" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" \
      LANG=C.UTF-8 LC_ALL=C.UTF-8 GDK_BACKEND=x11 GTK_THEME=Adwaita GDK_SCALE=1 GDK_DPI_SCALE=1 \
      NO_AT_BRIDGE=1 GTK_A11Y=none "$@"
  }
  # A program that gives a case up (124) or dies in one is started again
  # where it was: the case is written down as given up and skipped.
  until_done() {
    local tries=0 rc
    while :; do
      rc=0
      run "$@" --resume --case-seconds "$case_seconds" || rc=$?
      [ "$rc" = 0 ] && return 0
      tries=$((tries + 1))
      if [ "$tries" -ge 40 ]; then
        echo "compare_drawing: $* keeps failing ($rc)" >&2
        return 1
      fi
    done
  }
  # Runs a phase, its output to a log of its own (none: "-"), and says how
  # long it took. A phase that fails goes on to the comparison, which
  # reports the cases it left undrawn.
  phase() {
    local name=$1 log=$2 t0=$SECONDS status=0
    shift 2
    if [ "$log" = - ]; then "$@" || status=$?; else "$@" > "$log" 2>&1 || status=$?; fi
    printf 'time: %-34s %4d s\n' "$name" $((SECONDS - t0))
    [ "$status" = 0 ] || echo "compare_drawing: $name ended with $status (see $out/log)"
  }
  offscreen() {
    local half=$(((jobs + 1) / 2)) pids=() i status=0
    for i in $(seq 0 $((half - 1))); do
      until_done "$prog_a" --offscreen --shard "$i/$half" "$out/A" "$filter" > "$out/log/A-offscreen-$i.log" 2>&1 &
      pids+=($!)
      until_done "$prog_b" --offscreen --shard "$i/$half" "$out/B" "$filter" > "$out/log/B-offscreen-$i.log" 2>&1 &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    return $status
  }
  pairs() {
    local i pids=() status=0
    for i in $(seq 0 $((jobs - 1))); do
      case_seconds=$pair_case_seconds until_done "$prog_b" --same-build-pairs --shard "$i/$jobs" "$out/pairs" "$filter" \
        > "$out/log/pairs-$i.log" 2>&1 &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    return $status
  }
  phase "off the screen, both builds" - offscreen
  phase "on the screen, A" "$out/log/A-screen.log" until_done "$prog_a" --screen "$out/A" "$filter"
  phase "on the screen, B" "$out/log/B-screen.log" until_done "$prog_b" --screen "$out/B" "$filter"
  phase "table i, B alone" - pairs
  status=0
  t0=$SECONDS
  echo
  echo "== A against B, pixel by pixel"
  run "$prog_b" --compare "$out/A" "$out/B" "$filter" --diff-dir "$out/diff" || status=1
  echo
  echo "== table i within B: each text as it is against the same with U+FFFD written in"
  run "$prog_b" --compare-pairs "$out/pairs" "$filter" --diff-dir "$out/diff" || status=1
  echo
  printf 'time: %-34s %4d s\n' "comparing" $((SECONDS - t0))
  exit $status
fi

# ---- Outside: builds ----------------------------------------------------------
[ $# -ge 1 ] && [ $# -le 2 ] || { sed -n '2,30p' "$0" >&2; exit 2; }
rev=$1
filter=${2-}
bash "$here/scripts/deps.sh" --if-missing

# The drawing table's lines of bench/grid/CMakeLists.txt, from its comment
# to the end of its block.
cmake_block() {
  awk '/^# Drawing table:/ {on = 1} on {print} on && /^endif\(\)/ {exit}' "$here/bench/grid/CMakeLists.txt"
}

configure_and_build() {
  local src=$1 build=$2
  local log=$build/compare-build.log
  mkdir -p "$build"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUELVO_BUILD_BENCH=ON -DQUELVO_BUILD_TESTS=OFF > "$log" 2>&1 || { tail -40 "$log" >&2; return 1; }
  fi
  cmake --build "$build" -j "$jobs" --target "$target" > "$log" 2>&1 || { tail -40 "$log" >&2; return 1; }
}

# A worktree of rev with the current drawing table in it, built; prints
# the program's path.
build_revision() {
  local rev=$1 sha short wt
  sha=$(git -C "$here" rev-parse --verify -q "$rev^{commit}") || { echo "no revision $rev" >&2; return 1; }
  short=$(git -C "$here" rev-parse --short=7 "$sha")
  wt=$cmp_root/$short
  mkdir -p "$cmp_root"
  if [ ! -d "$wt" ]; then
    git -C "$here" worktree add -q --detach "$wt" "$sha" >&2
  else
    # Only the worktree's own files: put back what an earlier run copied in.
    git -C "$wt" reset -q --hard "$sha" >&2
  fi
  cp "$here"/bench/grid/grid_drawing_table.cpp "$here"/bench/grid/grid_drawing_x.h \
    "$here"/bench/grid/grid_drawing_x.cpp "$wt/bench/grid/"
  if ! grep -q "^# Drawing table:" "$wt/bench/grid/CMakeLists.txt"; then
    { echo; cmake_block; } >> "$wt/bench/grid/CMakeLists.txt"
  fi
  configure_and_build "$wt" "$wt/build-cmp" >&2
  echo "$wt/build-cmp/bench/grid/$target"
}

t0=$SECONDS
prog_a=$(build_revision "$rev")
name_a=$(git -C "$here" rev-parse --short=7 "$rev^{commit}")
if [ -n "${COMPARE_WITH-}" ]; then
  prog_b=$(build_revision "$COMPARE_WITH")
  name_b=$(git -C "$here" rev-parse --short=7 "$COMPARE_WITH^{commit}")
else
  configure_and_build "$here" "$here/build-cmp"
  prog_b=$here/build-cmp/bench/grid/$target
  name_b=worktree
fi
build_time=$((SECONDS - t0))

out=$cmp_root/out/$name_a-vs-$name_b
rm -rf "$out"
mkdir -p "$out/A" "$out/B" "$out/pairs" "$out/diff" "$out/log"
{
  echo "A: $name_a ($prog_a)"
  echo "B: $name_b ($prog_b)"
  echo "cases: ${filter:-all}; results in $out"
  printf 'time: %-34s %4d s\n' "building" "$build_time"
} | tee "$out/report.txt"
set +e
JOBS=$jobs CASE_SECONDS=$case_seconds PAIR_CASE_SECONDS=$pair_case_seconds bash "$here/scripts/sandbox.sh" -- \
  bash "$0" --inside "$prog_a" "$prog_b" "$out" "$filter" 2>&1 | tee -a "$out/report.txt"
exit "${PIPESTATUS[0]}"
