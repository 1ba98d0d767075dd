#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
