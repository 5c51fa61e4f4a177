#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the embedded data server.
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
install_packages

dir=$OVRIM_ROOT/build
configure_build "$dir"
program=$dir/ovrim/ovrim
if [ ! -x "$program" ]; then
  echo "Built the libraries in $dir; the program itself is not part of this build yet."
  exit 0
fi
exec "$program" "$@"
