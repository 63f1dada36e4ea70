#!/bin/bash
# Checks that every include runs down the layers: engine below, game on top.
# Usage: check-layers.sh [ROOT]   (default: the source tree of this script)
# Prints each wrong-way include as FILE:LINE: FOLDER may not include TARGET,
# and exits 1 when there is one.
set -uo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# What each library folder may include besides itself. The top tier (race,
# menus, app), the tools, tests, benchmarks and fuzz targets may include
# anything.
declare -A ALLOWED=(
    [platform]=""
    [core]="platform"
    [input]="core platform"
    [audio]="core platform"
    [render]="core platform"
    [render/gl]="render core platform"
    [render/dx8]="render core platform"
    [ui2d]="audio render core platform"
    [scene]="audio render core platform"
    [fx]="scene audio render core platform"
    [vehicles]="fx scene input audio render core platform"
    [ai]="vehicles fx scene input audio render core platform"
    [net]="vehicles fx scene input audio render core platform"
)

# The folder of an include path: the longest known folder it starts with.
folder_of() {
    local path="$1"
    case "$path" in
        render/gl/*) echo render/gl ;;
        render/dx8/*) echo render/dx8 ;;
        */*) echo "${path%%/*}" ;;
        *) echo "" ;;
    esac
}

status=0
for dir in "${!ALLOWED[@]}"; do
    [ -d "$ROOT/$dir" ] || continue
    allowed=" $dir ${ALLOWED[$dir]} "
    depth=()
    [ "$dir" = render ] && depth=(-maxdepth 1)  # render/gl and render/dx8 have their own rows
    while IFS= read -r hit; do
        file="${hit%%:*}"
        rest="${hit#*:}"
        line="${rest%%:*}"
        target="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${rest#*:}")"
        [ -n "$target" ] || continue
        tdir="$(folder_of "$target")"
        [ -n "$tdir" ] || continue
        if [[ "$allowed" != *" $tdir "* ]]; then
            echo "${file#"$ROOT"/}:$line: $dir may not include $target"
            status=1
        fi
    done < <(find "$ROOT/$dir" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
             xargs -0 -r grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null)
done
[ $status -eq 0 ] && echo "layers: every include runs down"
exit $status
