#!/usr/bin/env bash
# The fuzz test mode (bash scripts/test.sh fuzz [harness...]): builds every
# harness listed in fuzz/CMakeLists.txt with clang, libFuzzer and ASan+UBSan
# in build-fuzz/, then runs each for FUZZ_SECONDS (default 20) from its seeds
# in fuzz/corpus/<name>/. Inputs the fuzzer finds go to build-fuzz/corpus/,
# never into the tree; a crash leaves its input in build-fuzz/crashes/ and
# fails the mode. Add a crash input to fuzz/corpus/<name>/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
seconds=${FUZZ_SECONDS:-20}
# The layers keep the gcc builds' warnings-as-errors; clang's own warnings in
# them do not stop the fuzz mode (the harnesses themselves build with -Werror).

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUELVO_FUZZ=ON \
  -DQUELVO_BUILD_TESTS=OFF -DQUELVO_BUILD_BENCH=OFF -DQUELVO_WERROR=OFF
cmake --build "$dir" -j"$(nproc)"

if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < "$dir/fuzz_harnesses.txt"; fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/crashes"
failed=()
for name in "${names[@]}"; do
  seeds="fuzz/corpus/$name"
  work="$dir/corpus/$name"
  [ -d "$seeds" ] || { echo "fuzz: no seed folder $seeds" >&2; failed+=("$name"); continue; }
  mkdir -p "$work"
  echo "== fuzz $name (${seconds} s) =="
  # No harness opens a socket; the private namespace makes sure of it.
  ns=(unshare -n); [ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
  if ! "${ns[@]}" "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/crashes/$name-" "$work" "$seeds" \
      > "$dir/fuzz_$name.log" 2>&1; then
    tail -n 60 "$dir/fuzz_$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$dir/fuzz_$name.log" | tr '\n' ' '; echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $dir/crashes/)" >&2
  exit 1
fi
echo "fuzz: ${#names[@]} harnesses passed"
