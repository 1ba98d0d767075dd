#!/usr/bin/env bash
# Installs what is missing, builds once, installs the factory presets into the
# data folder when it holds no preset library yet, and renders the demo into
# build/demo.wav: the factory pad "Sweep_Pad" (two detuned saws per voice
# through filters an LFO sweeps, the chorus and the stereo delay), chosen as
# a host chooses a program before it plays, plays two chords through the
# plug-in's VST entry with ostinar-host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh ostinar_instrument ostinar-host factory-presets
library="$PWD/build/factory-library"
rm -rf "$library"
build/tools/factory-presets/factory-presets "$library"
bash tools/install-factory-presets.sh "$library"
source tools/data-folder.sh

# The program number of the demo's preset is its place in the first sub-bank of
# the installed library, where a new instance starts. A library installed
# before the preset existed does not hold it: the start-up preset plays then.
preset="Sweep_Pad"
select=()
for name_file in "$data_folder"/save/P0/B0/I*/NomInstrument; do
  [ -f "$name_file" ] && [ "$(cat "$name_file")" = "$preset" ] || continue
  folder="${name_file%/NomInstrument}"
  select=(--program "${folder##*/I}")
done
if [ ${#select[@]} -eq 0 ]; then
  echo "The preset library in $data_folder has no $preset: the demo plays its start-up preset" >&2
fi

out="$PWD/build/demo.wav"
# The notes wait a second, while the delay's times glide from where they were
# to the preset's. A minor with a ninth, then F major with its seventh, each
# held three seconds; then the release and the echoes crossing from side to side.
build/tools/ostinar-host build/plugin/Ostinar.so "${select[@]}" \
  --note 57:90:1:3 --note 60:80:1:3 --note 64:85:1:3 --note 71:75:1.5:2.5 \
  --note 53:90:4:3 --note 57:80:4:3 --note 60:85:4:3 --note 64:75:4.5:2.5 \
  --seconds 13 -o "$out" >/dev/null
echo "Demo rendered to $out"
