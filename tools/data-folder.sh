# Sourced by the scripts that use the product's data folder: sets data_folder
# to $XDG_DATA_HOME/Corvane/Ostinar ($XDG_DATA_HOME when it is an absolute path,
# else ~/.local/share), the folder the plug-in reads, or fails when neither is
# set.
if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data_home="$XDG_DATA_HOME"
elif [ -n "${HOME:-}" ]; then
  data_home="$HOME/.local/share"
else
  echo "$(basename "$0"): no data folder (neither XDG_DATA_HOME nor HOME is set)" >&2
  exit 1
fi
data_folder="$data_home/Corvane/Ostinar"
