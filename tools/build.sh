#!/usr/bin/env bash
# Configures and builds once into build/ (Release with debug info, Ninja), or into the folder
# OSTINAR_BUILD_DIR names.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${OSTINAR_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
