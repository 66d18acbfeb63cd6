#!/usr/bin/env bash
# Installs what is missing, builds, and starts Hourvex on the desktop.
#   scripts/run.sh [LOGFILE]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
configure_and_build
exec "$build/hourvex" "$@"
