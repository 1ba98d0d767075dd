#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each one
# from a copy of its seed corpus (the committed corpus stays as it is), several
# at a time. Fails when any target crashes, leaks, times out on an input or
# does not build; prints one line per target with its runs.
#
#   FUZZ_SECONDS  run time of each target (default 10)
#   FUZZ_JOBS     builds and runs at the same time (default: the cores)
#   FUZZ_ONLY     a space-separated list of targets to run instead of all
#   FUZZ_BUILD    the build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
build=${FUZZ_BUILD:-build-fuzz}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Only the fuzz programs and what they link: no benchmarks, no VST 3 host; -O1 and line tables
# only, a lighter build that still gives a finding's stack its source lines.
flags="-O1 -gline-tables-only -DNDEBUG"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTINAR_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DOSTINAR_BENCH=OFF -DOSTINAR_VST3=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "${launcher[@]}" >/dev/null
mapfile -t all < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#all[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets configured" >&2
  exit 1
fi
cmake --build "$build" --parallel "$jobs" --target "${all[@]}"

read -r -a targets <<<"${FUZZ_ONLY:-${all[*]}}"
work=$(mktemp -d)

# Targets whose local test server serves on threads of its own while the next input runs: the
# fuzzer's leak check between inputs takes what those threads are making for leaks. Their leaks are
# still found, at the exit of the run.
leaks_at_exit_only=" fuzz_http_reply fuzz_partial_file "
export leaks_at_exit_only

# One target: its own copy of the corpus and its own empty home, data and
# configuration folders, so a run can change nothing outside them.
run_one() {
  local target=$1 seconds=$2 work=$3 build=$4
  local name=${target#fuzz_} dir="$work/$1"
  mkdir -p "$dir/home" "$dir/data" "$dir/config" "$dir/tmp" "$dir/artifacts"
  cp -r "tests/fuzz/corpus/$name" "$dir/corpus"
  # The final count, or after a failure the last progress line's.
  runs() {
    sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1 | grep . ||
      sed -n 's/^#\([0-9]*\).*/\1/p' "$dir/log" | tail -n 1 | grep . || echo 0
  }
  local leaks=1
  [[ $leaks_at_exit_only == *" $target "* ]] && leaks=0
  if HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" TMPDIR="$dir/tmp" \
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -detect_leaks=$leaks \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo "$target: $(runs) runs, ok"
  else
    echo "$target: FAILED after $(runs) runs"
    grep -E "^==[0-9]+==ERROR|^SUMMARY|ALARM|out-of-memory" "$dir/log" | head -n 4 | sed 's/^/    /'
    # The first frames of the program's own, past the sanitizer's, the fuzzer's and the C library's.
    grep -E "^ +#[0-9]+ " "$dir/log" | grep -vE "__sanitizer|fuzzer::|libc\.so|nptl/|sysdeps/|stdlib/abort" |
      head -n 6 | sed 's/^ */      /'
    for artifact in "$dir"/artifacts/*; do
      [ -e "$artifact" ] && echo "    input (base64): $(head -c 3000 "$artifact" | base64 -w0)"
    done
    return 1
  fi
}
export -f run_one

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$work" "$build" || status=1
if [ $status -ne 0 ]; then
  echo "fuzz-smoke: a target failed; its log and input are in $work/<target>/" >&2
else
  rm -rf "$work"
fi
exit $status
