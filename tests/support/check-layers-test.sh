#!/bin/bash
# The layer check itself: a tree whose includes run down passes; a core file
# that includes the application, and an audio file that includes the canvas,
# are both named and fail the check.
set -uo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/audio" "$tree/app" "$tree/scene/mesh"
printf '#include "platform/PlatFile.h"\n#include <vector>\n' >"$tree/core/Good.h"
printf '#include "core/Good.h"\n' >"$tree/audio/Fine.cpp"
printf '#include "scene/X.h"\n#include "core/Good.h"\n' >"$tree/scene/mesh/Deep.cpp"
"$check" "$tree" >/dev/null || { echo "a clean tree failed the check"; exit 1; }

printf '#include "core/Good.h"\n  #  include "app/YApp.h"\n' >"$tree/core/Bad.cpp"
printf '#include "ui2d/YCanvas.h"\n' >"$tree/audio/Up.cpp"
printf '#include "vehicles/YCar.h"\n' >"$tree/scene/mesh/Up.cpp"
out="$("$check" "$tree")" && { echo "wrong-way includes passed the check"; exit 1; }
for want in "core/Bad.cpp:2: core may not include app/YApp.h" \
            "audio/Up.cpp:1: audio may not include ui2d/YCanvas.h" \
            "scene/mesh/Up.cpp:1: scene may not include vehicles/YCar.h"; do
    grep -qF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
done
[ "$(wc -l <<<"$out")" -eq 3 ] || { echo "unexpected lines:"; echo "$out"; exit 1; }
echo "the check refuses wrong-way includes"
