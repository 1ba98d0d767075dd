#!/usr/bin/env bash
# Installs what is missing, builds once, installs the factory presets into the
# data folder when it holds no preset library yet, and renders the demo: a
# short phrase on the plug-in's start-up sound (the first preset of the first
# bank) through its VST entry with ostinar-host, into build/demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
library="$PWD/build/factory-library"
rm -rf "$library"
build/tools/factory-presets/factory-presets "$library"
bash tools/install-factory-presets.sh "$library"
out="$PWD/build/demo.wav"
# A rising A minor arpeggio held into a chord, then a high E, over four seconds.
build/tools/ostinar-host build/plugin/Ostinar.so \
  --note 57:100:0:3 --note 60:90:0.5:2.5 --note 64:90:1:2 --note 69:100:1.5:1.5 \
  --note 76:110:3:0.75 --seconds 4 -o "$out" >/dev/null
echo "Demo rendered to $out"
