#!/usr/bin/env bash
# The fuzz test mode (bash scripts/test.sh fuzz [harness...]): builds every
# harness listed in fuzz/CMakeLists.txt with clang, libFuzzer and ASan+UBSan
# in build-fuzz/, then runs them side by side, one per core, each from its
# seeds in fuzz/corpus/<name>/. Inputs the fuzzer finds go to
# build-fuzz/corpus/, never into the tree; a crash leaves its input in
# build-fuzz/crashes/ and fails the mode. Add a crash input to
# fuzz/corpus/<name>/ once it is fixed.
#
# Time: FUZZ_BUDGET seconds of wall clock for the whole run (default 180),
# shared out so that each harness gets the same time, never less than
# FUZZ_MIN_SECONDS (default 10); FUZZ_SECONDS gives each harness a time of
# its own instead. JOBS sets how many run at once (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
jobs=${JOBS:-$(nproc)}
# The layers keep the gcc builds' warnings-as-errors; clang's own warnings in
# them do not stop the fuzz mode (the harnesses themselves build with -Werror).

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUELVO_FUZZ=ON \
  -DQUELVO_BUILD_TESTS=OFF -DQUELVO_BUILD_BENCH=OFF -DQUELVO_WERROR=OFF
cmake --build "$dir" -j"$jobs"

if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < "$dir/fuzz_harnesses.txt"; fi
if [ -n "${FUZZ_SECONDS-}" ]; then
  seconds=$FUZZ_SECONDS
else
  # They run in rounds of `jobs` at a time; the rounds share the budget.
  budget=${FUZZ_BUDGET:-180}
  rounds=$(( (${#names[@]} + jobs - 1) / jobs ))
  seconds=$(( budget / rounds ))
  least=${FUZZ_MIN_SECONDS:-10}
  [ "$seconds" -lt "$least" ] && seconds=$least
fi
echo "fuzz: ${#names[@]} harnesses, ${seconds} s each, ${jobs} at a time"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/crashes" "$dir/status"
rm -f "$dir"/status/*

# One harness: its outcome goes to status/<name> (0 passed, else failed).
run_one() {
  local name=$1 seeds="fuzz/corpus/$1" work="$dir/corpus/$1" rc=0
  if [ ! -d "$seeds" ]; then
    echo "fuzz: no seed folder $seeds" > "$dir/fuzz_$name.log"
    echo 1 > "$dir/status/$name"
    return
  fi
  mkdir -p "$work"
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$name-" "$work" "$seeds" \
    > "$dir/fuzz_$name.log" 2>&1 || rc=$?
  echo "$rc" > "$dir/status/$name"
}

# xargs keeps `jobs` of them running; a count kept around `wait -n` does not,
# since a harness that ends before the wait is not the one it returns for,
# and the run falls to one at a time.
run_all() {
  printf '%s\n' "${names[@]}" | xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_one "$1"' _
}
export -f run_one run_all
export dir seconds jobs
# No harness opens a socket; the private namespace makes sure of it.
ns=(unshare -n)
[ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
names_text=$(printf '%s\n' "${names[@]}")
"${ns[@]}" bash -c 'mapfile -t names <<< "$1"; run_all' _ "$names_text"

failed=()
for name in "${names[@]}"; do
  rc=$(cat "$dir/status/$name" 2>/dev/null || echo missing)
  if [ "$rc" = 0 ]; then
    printf '%-22s ' "$name"
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$dir/fuzz_$name.log" | tr -s ' ' | tr '\n' ' '
    echo
  else
    echo "== fuzz $name failed ($rc) ==" >&2
    tail -n 60 "$dir/fuzz_$name.log" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $dir/crashes/)" >&2
  exit 1
fi
echo "fuzz: ${#names[@]} harnesses passed"
