#!/usr/bin/env bash
# Build and run the test suite.
#   bash scripts/test.sh          normal build (build/)
#   bash scripts/test.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   bash scripts/test.sh tsan     ThreadSanitizer, link and threading tests only (build-tsan/)
#   bash scripts/test.sh fuzz     every fuzz harness, clang + libFuzzer + ASan/UBSan (build-fuzz/),
#                                 side by side over the cores (see fuzz/run.sh)
#   bash scripts/test.sh stress   the timing-sensitive tests of the normal build, STRESS_REPEATS
#                                 times (default 5) while every core is kept busy; stops at the
#                                 first failure. Run it after touching a threaded path. The
#                                 unloads with callers in flight repeat QUELVO_UNLOAD_REPEATS
#                                 times per kind of link in each round (default 100 here).
#                                 STRESS_LABELS (a ctest label regex) picks other tests, e.g.
#                                 'gui|viewer' for the programs driven through the X server.
# Extra arguments after the mode go to ctest (e.g. -R link); in fuzz mode, the
# names of the harnesses to run (default all).
# JOBS sets the parallelism (default: the number of cores); DISPLAYS the number
# of X servers GUI tests share out (default: half the jobs, at least 2: a GUI
# test keeps its program, the X server and the software renderer busy at
# once, and crowded beyond that, input it plays can outrun the toolkit).
# Tests run inside a private network namespace (nothing leaves loopback) with
# X servers of their own (scripts/sandbox.sh); the exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --if-missing
mode=${1:-normal}
[ $# -gt 0 ] && shift

jobs=${JOBS:-$(nproc)}
displays=${DISPLAYS:-$(( jobs < 4 ? 2 : jobs / 2 ))}
cfg=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVO_WERROR="${WERROR:-OFF}" -DQUELVO_BUILD_BENCH=OFF)
ctest_args=(--output-on-failure -j"$jobs" --timeout 300)
case "$mode" in
  normal|stress) dir=build ;;
  asan)   dir=build-asan; cfg+=(-DQUELVO_SANITIZE=address) ;;
  tsan)   dir=build-tsan; cfg+=(-DQUELVO_SANITIZE=thread -DQUELVO_BUILD_VIEWER=OFF -DQUELVO_TEST_LABEL=tsan)
          ctest_args+=(-L tsan) ;;
  fuzz)   exec bash fuzz/run.sh "$@" ;;
  *) echo "usage: $0 [normal|asan|tsan|fuzz|stress] [ctest args...]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" "${cfg[@]}"
cmake --build "$dir" -j"$jobs"

supp="$PWD/tests/sanitizer"
# The leak checker is kept off the blocks of thread-local storage the loader
# allocates for modules loaded at run time (a toolkit's input or settings
# module, the GL driver): this compiler's checker takes the 16 bytes before
# such a block at a page's offset 16 for a header it no longer has, reads
# the allocator's own words as the block's start and size, and its tracer
# dies of SIGSEGV at exit (seen when a toolkit thread outlived a GUI test).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

spec="$PWD/$dir/displays.json"
run_ctest() {
  bash scripts/sandbox.sh --displays "$displays" --resources "$spec" -- \
    ctest --test-dir "$dir" --resource-spec-file "$spec" "${ctest_args[@]}" "$@"
}

if [ "$mode" != stress ]; then
  run_ctest "$@"
  exit
fi

# Every core kept busy by a spinning process of the tests' own priority, so
# that each test thread waits its turn for a core as on a loaded machine.
busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_busy EXIT
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
repeats=${STRESS_REPEATS:-5}
export QUELVO_UNLOAD_REPEATS=${QUELVO_UNLOAD_REPEATS:-100}
ctest_args+=(-L "${STRESS_LABELS:-^(link|sim|open|transfer|live|cmdtext|regs|tsan)\$}" --stop-on-failure)
for round in $(seq "$repeats"); do
  echo "== stress round $round of $repeats (load $(cut -d' ' -f1 /proc/loadavg)) =="
  run_ctest "$@"
done
echo "stress: $repeats rounds passed"
