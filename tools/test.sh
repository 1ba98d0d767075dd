#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test in parallel.
#   --asan  under the address and undefined-behaviour sanitizers, in build-asan/:
#           the tests and what they run at -O1 with line tables, no benchmarks,
#           a lighter build whose findings still name their source lines
#   --tsan  under the thread sanitizer, in build-tsan/
#   --clang built with clang instead of the default compiler, in build-clang/
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build options=()
case "${1:-}" in
  "") ;;
  --asan)
    dir=build-asan
    # This compiler's sanitizer runtime takes a dynamic thread-local block
    # that happens to start 16 bytes into a page for one with an old C
    # library's header, and the leak checker's tracer then faults reading a
    # range that is not there, at the exit of programs that loaded the
    # plug-in. Without that interception no such range is read; the caller's
    # own options come after and win.
    export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    light="-O1 -g1 -DNDEBUG"
    options=(-DOSTINAR_SANITIZE=ON -DOSTINAR_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$light"
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$light")
    ;;
  --tsan) dir=build-tsan options=(-DOSTINAR_TSAN=ON) ;;
  --clang) dir=build-clang options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: bash tools/test.sh [--asan | --tsan | --clang]" >&2; exit 2 ;;
esac
bash tools/deps.sh
OSTINAR_BUILD_DIR="$dir" bash tools/build.sh "${options[@]}"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
