#!/usr/bin/env bash
# build.sh [-DOPTION=VALUE]... [TARGET]...
# Configures build/ (Release with debug info, Ninja, with Plugshell's VST 3
# hosting path that the tests cover), or the folder OSTINAR_BUILD_DIR names,
# and builds the targets named, or everything. The demo and the tests share
# this one build: the demo builds only what it plays with, the tests build
# the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${OSTINAR_BUILD_DIR:-build}"
options=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) options+=("$arg") ;;
    *) targets+=(--target "$arg") ;;
  esac
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTINAR_VST3=ON "${options[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
