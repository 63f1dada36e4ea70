#!/bin/bash
# Builds Scrapvolt, writes the demo data set and starts the game on it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
configure_build "$ROOT/build"
DATA="$ROOT/build/demo-data"
"$ROOT/build/tools/mkdata/scrapvolt-mkdata" "$DATA"
exec "$ROOT/build/app/scrapvolt" -def "dir=$DATA" "$@"
