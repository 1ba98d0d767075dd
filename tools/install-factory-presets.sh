#!/usr/bin/env bash
# install-factory-presets.sh LIBRARY_FOLDER
# Installs the factory library written by factory-presets (LIBRARY_FOLDER/save)
# into the product's data folder, as an installer does: only when the data
# folder holds no preset library yet. An existing library is never touched.
#
# The data folder is $XDG_DATA_HOME/Corvane/Ostinar ($XDG_DATA_HOME when it is
# an absolute path, else ~/.local/share), the folder the plug-in reads.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/save/P0/NomPreset" ]; then
  echo "usage: install-factory-presets.sh LIBRARY_FOLDER (holding save/P0/NomPreset)" >&2
  exit 2
fi
source_save="$1/save"

source "$(dirname "$0")/data-folder.sh"
save="$data_folder/save"

# A library exists once its first bank folder does; whatever it holds is the user's.
if [ -e "$save/P0" ]; then
  echo "Preset library already in $save: left as it is"
  exit 0
fi

mkdir -p "$save"
# Each bank is copied beside its final place and then renamed into it, so an
# interrupted install never leaves a half-written bank where the plug-in looks.
for bank in "$source_save"/P*; do
  name="$(basename "$bank")"
  [ -e "$save/$name" ] && continue
  staging="$(mktemp -d "$save/.install-$name.XXXXXX")"
  cp -R "$bank/." "$staging/"
  chmod 755 "$staging"
  mv -T "$staging" "$save/$name"
done
echo "Factory presets installed in $save"
