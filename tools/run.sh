#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. The program works in its working
# folder: "appset.ini" (the workstation's settings) and, without a data server, the embedded
# data live there. It is $OVRIM_WORKDIR, by default ~/.local/share/ovrim (made on first start).
# Arguments go to the program.
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
install_packages

dir=$OVRIM_ROOT/build
configure_build "$dir"
program=$dir/ovrim/ovrim

# Qt needs a screen: an X or Wayland display, or a platform chosen explicitly.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<EOF
There is no display to show the program on. On a machine without one, run it on a virtual
X server:

    sudo apt-get install xvfb
    xvfb-run -a -s "-screen 0 1600x1000x24" bash $OVRIM_ROOT/tools/run.sh

(or set QT_QPA_PLATFORM, e.g. to "vnc" to reach it with a VNC viewer on port 5900).
EOF
  exit 1
fi

work=${OVRIM_WORKDIR:-${XDG_DATA_HOME:-$HOME/.local/share}/ovrim}
mkdir -p "$work"
cd "$work"
exec "$program" "$@"
