#!/usr/bin/env bash
# Build and run the test suite.
#   bash scripts/test.sh          normal build (build/)
#   bash scripts/test.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   bash scripts/test.sh tsan     ThreadSanitizer, link and threading tests only (build-tsan/)
#   bash scripts/test.sh fuzz     every fuzz harness, clang + libFuzzer + ASan/UBSan (build-fuzz/),
#                                 FUZZ_SECONDS each (default 20) from its seeds in fuzz/corpus/
# Extra arguments after the mode go to ctest (e.g. -R link); in fuzz mode, the
# names of the harnesses to run (default all).
# Tests run inside a private network namespace (nothing leaves loopback)
# and under Xvfb (the GUI and OpenGL tests need a display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --if-missing
mode=${1:-normal}
[ $# -gt 0 ] && shift

jobs=$(nproc)
cfg=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVO_WERROR="${WERROR:-OFF}" -DQUELVO_BUILD_BENCH=OFF)
ctest_args=(--output-on-failure -j"$jobs" --timeout 300)
case "$mode" in
  normal) dir=build ;;
  asan)   dir=build-asan; cfg+=(-DQUELVO_SANITIZE=address) ;;
  tsan)   dir=build-tsan; cfg+=(-DQUELVO_SANITIZE=thread -DQUELVO_BUILD_VIEWER=OFF); ctest_args+=(-L tsan) ;;
  fuzz)   exec bash fuzz/run.sh "$@" ;;
  *) echo "usage: $0 [normal|asan|tsan|fuzz] [ctest args...]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" "${cfg[@]}"
cmake --build "$dir" -j"$jobs"

supp="$PWD/tests/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

ns=(unshare -n)
[ "$(id -u)" -ne 0 ] && ns=(unshare -rn)
inner="ip link set lo up && exec xvfb-run -a -s '-screen 0 1280x1024x24' ctest --test-dir '$dir' $(printf '%q ' "${ctest_args[@]}" "$@")"
"${ns[@]}" sh -c "$inner"
