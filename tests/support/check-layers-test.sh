#!/bin/bash
# The layer check itself: a tree whose includes and links run down passes;
# each kind of wrong way is named and fails the check.
set -uo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/core" "$tree/audio" "$tree/app" "$tree/scene/mesh" "$tree/race" "$tree/menus" \
         "$tree/tools/mkdata/banks" "$tree/tests/core"
printf '#include "platform/PlatFile.h"\n#include <vector>\n#include <SDL2/SDL.h>\n' >"$tree/core/Good.h"
printf '#include "core/Good.h"\n' >"$tree/audio/Fine.cpp"
printf '#include "scene/X.h"\n#include <core/Good.h>\n' >"$tree/scene/mesh/Deep.cpp"
printf '#include "menus/YPlane.h"\n#include "race/YRaceHost.h"\n' >"$tree/app/YApp.cpp"
printf '#include "race/YRaceHost.h"\n' >"$tree/menus/YPlane.cpp"
printf '#include "scene/X.h"\n' >"$tree/tools/mkdata/DemoLevels.cpp"
printf '#include "app/YApp.h"\n' >"$tree/tests/core/AnythingGoes.cpp"
printf 'sv_library(sv_platform platform)\n' >"$tree/platform/CMakeLists.txt"
printf 'sv_library(sv_core core sv_platform JPEG::JPEG)\n' >"$tree/core/CMakeLists.txt"
printf 'sv_library(sv_audio audio sv_core)\n' >"$tree/audio/CMakeLists.txt"
printf 'sv_library(sv_app app sv_core\n           sv_audio)\ntarget_link_libraries(sv_app PUBLIC sv_audio ${CMAKE_DL_LIBS})\n' \
    >"$tree/app/CMakeLists.txt"
"$check" "$tree" >/dev/null || { echo "a clean tree failed the check"; "$check" "$tree"; exit 1; }

printf '#include "core/Good.h"\n  #  include "app/YApp.h"\n' >"$tree/core/Bad.cpp"
printf '#include "ui2d/YCanvas.h"\n' >"$tree/audio/Up.cpp"
printf '#include "vehicles/YCar.h"\n' >"$tree/scene/mesh/Up.cpp"
printf '#include <app/YApp.h>\n' >"$tree/core/Angle.cpp"
printf '#include "menus/YPlane.h"\n' >"$tree/race/Up.cpp"
printf '#include "app/YApp.h"\n' >"$tree/menus/Up.cpp"
printf '#include "race/YItemRecord.h"\n' >"$tree/tools/mkdata/banks/Up.cpp"
printf '#include "tests/support/TempDir.h"\n' >"$tree/audio/Test.cpp"
mkdir -p "$tree/newlib" && printf 'int x;\n' >"$tree/newlib/X.cpp"
printf 'sv_library(sv_core core sv_platform\n           sv_audio)\n' >"$tree/core/CMakeLists.txt"
printf 'sv_library(sv_audio audio sv_core)\ntarget_link_libraries(sv_audio\n    PUBLIC sv_app)\n' \
    >"$tree/audio/CMakeLists.txt"
printf 'sv_library(sv_race race sv_core)\ntarget_link_libraries(sv_race PUBLIC sv_${up})\n' \
    >"$tree/race/CMakeLists.txt"
out="$("$check" "$tree")" && { echo "wrong ways passed the check"; exit 1; }
for want in "core/Bad.cpp:2: core may not include app/YApp.h" \
            "audio/Up.cpp:1: audio may not include ui2d/YCanvas.h" \
            "scene/mesh/Up.cpp:1: scene may not include vehicles/YCar.h" \
            "core/Angle.cpp:1: core may not include app/YApp.h" \
            "race/Up.cpp:1: race may not include menus/YPlane.h" \
            "menus/Up.cpp:1: menus may not include app/YApp.h" \
            "tools/mkdata/banks/Up.cpp:1: tools/mkdata/banks may not include race/YItemRecord.h" \
            "audio/Test.cpp:1: audio may not include tests/support/TempDir.h" \
            "newlib: no row in the layer table" \
            "core/CMakeLists.txt:1: core may not link sv_audio" \
            "audio/CMakeLists.txt:2: audio may not link sv_app" \
            'race/CMakeLists.txt:2: race links a computed name sv_${up}'; do
    grep -qF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
done
[ "$(wc -l <<<"$out")" -eq 12 ] || { echo "unexpected lines:"; echo "$out"; exit 1; }
echo "the check refuses wrong-way includes and links"
