#!/bin/bash
# Builds Scrapvolt, writes the demo data set and starts the game on it.
#   ./play.sh [-data DIR] [game options]
#   ./play.sh [-data DIR] -view [LEVEL] [viewer options]   the level viewer (loop by default)
# -data DIR writes the demo data into DIR and runs on it (default
# build/demo-data), so that a second copy runs beside the first on a folder
# of its own: ./play.sh -host, and ./play.sh -data /tmp/second -join 127.0.0.1
set -euo pipefail
DATA=""
if [ "${1:-}" = "-data" ]; then
    if [ -z "${2:-}" ]; then
        echo "play.sh: -data needs a folder" >&2
        exit 2
    fi
    mkdir -p -- "$2"
    DATA="$(cd -- "$2" && pwd)"
    shift 2
fi
source "$(dirname "$0")/scripts/setup.sh"
install_packages
configure_build "$ROOT/build"
DATA="${DATA:-$ROOT/build/demo-data}"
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
