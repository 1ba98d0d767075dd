#!/usr/bin/env bash
# Installs what is missing, builds once, and renders the demo: a short chord
# from the sine fixture plug-in through ostinar-host, into build/demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
out="$PWD/build/demo.wav"
build/tools/ostinar-host build/tests/platform/fixture/sine_fixture.so \
  --note 60:100:0:2.5 --note 64:90:0.5:2 --note 67:80:1:1.5 --seconds 3 -o "$out" >/dev/null
echo "Demo rendered to $out"
