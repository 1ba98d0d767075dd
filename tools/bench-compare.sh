#!/usr/bin/env bash
# Cost per sounding voice of the classic two-oscillator voice (two saws, a
# biquad low-pass with its own envelope, one VCA: the benchmark patch
# "Bench_TwoOsc") beside Debian's amsynth VST 2 plug-in on its default patch,
# both played by ostinar-host --bench in the same run: the same chord of held
# notes, the same length, rate and block size. A voice's cost is the CPU time
# the chord takes over the CPU time of the same patch with no note held,
# divided by the number of notes; it is worked out from 8 and from 32 notes, so
# a plug-in that sounds fewer voices than it is given shows as a smaller
# figure at 32. Installs amsynth (apt-get) when it is missing.
#
#   tools/bench-compare.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
amsynth=/usr/lib/vst/amsynth_vst.so
if [ ! -f "$amsynth" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends amsynth >/dev/null
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target ostinar-host ostinar_instrument bench-patches >/dev/null
host="$build/tools/ostinar-host"
instrument="$build/plugin/Ostinar.so"

# Both plug-ins read and write their settings under a home of their own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
"$build/tools/bench-patches/bench-patches" "$scratch/chunks" >/dev/null

seconds=8
first_note=36
# CPU seconds of one run: the length over its real-time factor.
cpu() {
  local count=$1
  shift
  local notes=()
  for ((n = 0; n < count; n++)); do notes+=(--note "$((first_note + n)):100:0:$seconds"); done
  "$host" "$@" --bench --seconds "$seconds" "${notes[@]}" |
    awk -v s="$seconds" '/^realtime-factor:/ { printf "%.6f\n", s / $2 }'
}

report() {
  local name=$1
  shift
  local idle eight all
  idle=$(cpu 0 "$@")
  eight=$(cpu 8 "$@")
  all=$(cpu 32 "$@")
  awk -v n="$name" -v s="$seconds" -v i="$idle" -v e="$eight" -v a="$all" 'BEGIN {
    printf "%-22s idle %7.1fx   32 notes %7.1fx   per voice (8 notes) %.3f%%   per voice (32 notes) %.3f%% of a core\n",
      n, s / i, s / a, 100 * (e - i) / 8 / s, 100 * (a - i) / 32 / s
    print n, (a - i) / 32 > "/dev/stderr"
  }'
}

echo "load: $(uptime)"
report "Ostinar Bench_TwoOsc" "$instrument" --chunk-in "$scratch/chunks/Bench_TwoOsc.chunk" 2>"$scratch/ours"
report "amsynth default" "$amsynth" 2>"$scratch/theirs"
awk '{ c[NR] = $NF } END { printf "per-voice cost, Ostinar over amsynth: %.3f (at most 0.333 wanted)\n", c[1] / c[2] }' \
  "$scratch/ours" "$scratch/theirs"
