#!/bin/bash
# Builds Scrapvolt, writes the demo data set and starts the game on it.
#   ./play.sh [game options]
#   ./play.sh -view [LEVEL] [viewer options]   the level viewer (loop by default)
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
configure_build "$ROOT/build"
DATA="$ROOT/build/demo-data"
"$ROOT/build/tools/mkdata/scrapvolt-mkdata" "$DATA"
if [ "${1:-}" = "-view" ]; then
    shift
    LEVEL=loop
    if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
        LEVEL="$1"
        shift
    fi
    exec "$ROOT/build/tools/scrapvolt-levelview" "$DATA" "$LEVEL" "$@"
fi
exec "$ROOT/build/app/scrapvolt" -def "dir=$DATA" "$@"
