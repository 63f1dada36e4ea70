#!/bin/bash
# Checks that the layers run one way: engine below, game on top. Every
# library folder has a row saying which folders it may use; a quoted or
# angle-bracket include of a project header, and a library's link line, must
# name only those folders.
# Usage: check-layers.sh [ROOT]   (default: the source tree of this script)
# Prints each wrong way as FILE:LINE: FOLDER may not include TARGET (or link
# TARGET), and a folder with code but no row as FOLDER: no row; exits 1 when
# there is one.
set -uo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# What each library folder may use besides itself.
ENGINE="core platform"
declare -A ALLOWED=(
    [platform]=""
    [core]="platform"
    [input]="$ENGINE"
    [audio]="$ENGINE"
    [render]="$ENGINE"
    [render/gl]="render $ENGINE"
    [render/dx8/d3d8]="$ENGINE"
    [render/dx8]="render/dx8/d3d8 render $ENGINE"
    [ui2d]="audio render $ENGINE"
    [scene]="audio render $ENGINE"
    [fx]="scene audio render $ENGINE"
    [vehicles]="fx scene input audio render $ENGINE"
    [ai]="vehicles fx scene input audio render $ENGINE"
    [net]="vehicles fx scene input audio render $ENGINE"
    [state]="net ui2d input audio render $ENGINE"
    [race]="state net ai vehicles fx scene ui2d input audio render $ENGINE"
    [menus]="race state net ai vehicles fx scene ui2d input audio render $ENGINE"
    [app]="menus race state net ai vehicles fx scene ui2d input audio render render/gl render/dx8 $ENGINE"
    [tools/harness]="app menus race state net ai vehicles fx scene ui2d input audio render render/gl render/dx8
                     $ENGINE"
    [tools/mkdata/banks]="$ENGINE"
    [tools/mkdata/textures]="tools/mkdata/banks render $ENGINE"
    [tools/mkdata/objects]="tools/mkdata/textures tools/mkdata/banks vehicles fx scene input audio render $ENGINE"
    [tools/mkdata/routes]="tools/mkdata/objects tools/mkdata/banks ai vehicles fx scene render $ENGINE"
    [tools/mkdata/race]="tools/mkdata/objects tools/mkdata/textures tools/mkdata/banks race state net ai vehicles fx
                         scene ui2d input audio render $ENGINE"
    [tools/mkdata]="tools/mkdata/race tools/mkdata/routes tools/mkdata/objects tools/mkdata/textures
                    tools/mkdata/banks app menus race state net ai vehicles fx scene ui2d input audio render $ENGINE"
)
# One space between the names, however the rows are wrapped.
for row in "${!ALLOWED[@]}"; do
    names=(${ALLOWED[$row]})
    ALLOWED[$row]="${names[*]}"
done
# Folders that are not libraries: they may include anything, and nothing
# in a library may include them.
NOT_LIBRARIES=" tests bench fuzz tools scripts "

# The row of a path, in ROW: the longest row it lies in, else "".
row_of() {
    local f
    ROW=""
    for f in "${!ALLOWED[@]}"; do
        if [[ "$1" == "$f"/* && ${#f} -gt ${#ROW} ]]; then
            ROW="$f"
        fi
    done
}

# The folder a project include names, in TARGET: its row, or for a project
# folder that is no library its first component; "" for a system header.
declare -A TARGET_CACHE=()
target_of() {
    local key="${1%/*}"
    if [ -z "${TARGET_CACHE[$key]+x}" ]; then
        row_of "$1"
        if [ -z "$ROW" ] && [[ "$1" == */* && -d "$ROOT/${1%%/*}" ]]; then
            ROW="${1%%/*}"
        fi
        TARGET_CACHE[$key]="$ROW"
    fi
    TARGET="${TARGET_CACHE[$key]}"
}

status=0
refuse() {
    echo "$1"
    status=1
}

# Every folder that holds code has a row, or is no library.
while IFS= read -r dir; do
    rel="${dir#"$ROOT"/}"
    top="${rel%%/*}"
    [[ "$NOT_LIBRARIES" == *" $top "* || "$top" == build* || "$top" == .* ]] && continue
    row_of "$rel/x"
    [ -n "$ROW" ] || refuse "$rel: no row in the layer table"
done < <(find "$ROOT" -mindepth 1 -type d \( -name '.*' -o -name 'build*' \) -prune -o -type f \
              \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) -printf '%h\n' | sort -u |
         grep -v -x -F "$ROOT")

# Includes, quoted and angle-bracketed.
for dir in "${!ALLOWED[@]}"; do
    [ -d "$ROOT/$dir" ] || continue
    allowed=" $dir ${ALLOWED[$dir]} "
    include_re='^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
    while IFS= read -r hit; do
        [[ "$hit" =~ $include_re ]] || continue
        rel="${BASH_REMATCH[1]#"$ROOT"/}"
        line="${BASH_REMATCH[2]}"
        target="${BASH_REMATCH[3]}"
        row_of "$rel"
        [ "$ROW" = "$dir" ] || continue  # a deeper row checks it
        target_of "$target"
        [ -n "$TARGET" ] || continue
        [[ "$allowed" == *" $TARGET "* ]] || refuse "$rel:$line: $dir may not include $target"
    done < <(find "$ROOT/$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
             xargs -0 -r grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' 2>/dev/null)
done

# Link lines: sv_library(NAME DIR LIBS...) and target_link_libraries(NAME
# [PUBLIC|PRIVATE|INTERFACE] LIBS...) of the libraries, joined over lines.
calls() {
    find "$ROOT" -mindepth 1 \( -name '.*' -o -name 'build*' \) -prune -o -name CMakeLists.txt -print0 |
        xargs -0 -r awk '
            FNR == 1 { open = 0 }
            { sub(/#.*/, "") }
            !open && match($0, /(^|[^A-Za-z_])(sv_library|target_link_libraries)[[:space:]]*\(/) {
                open = 1; start = FNR; text = substr($0, RSTART) ; sub(/^[^A-Za-z_]/, "", text)
                if (text ~ /\)/) { open = 0; print FILENAME ":" start ": " text }
                next
            }
            open { text = text " " $0; if ($0 ~ /\)/) { open = 0; print FILENAME ":" start ": " text } }'
}
declare -A LIB_DIR=()
while IFS= read -r call; do
    words=($(sed 's/^[^:]*:[0-9]*: *//; s/[()]/ /g' <<<"$call"))
    [ "${words[0]}" = sv_library ] && LIB_DIR[${words[1]}]="${words[2]}"
done < <(calls)
while IFS= read -r call; do
    where="${call%%: *}"
    words=($(sed 's/^[^:]*:[0-9]*: *//; s/[()]/ /g' <<<"$call"))
    name="${words[1]}"
    dir="${LIB_DIR[$name]:-}"
    [ -n "$dir" ] || continue  # programs and tests may link anything
    first=2
    [ "${words[0]}" = sv_library ] && first=3
    allowed=" $dir ${ALLOWED[$dir]:-} "
    for lib in "${words[@]:$first}"; do
        case "$lib" in
            PUBLIC | PRIVATE | INTERFACE) continue ;;
            sv_*'${'*) refuse "${where#"$ROOT"/}: $dir links a computed name $lib" ;;
            sv_*)
                tdir="${LIB_DIR[$lib]:-?}"
                [[ "$allowed" == *" $tdir "* ]] || refuse "${where#"$ROOT"/}: $dir may not link $lib"
                ;;
        esac
    done
done < <(calls)

[ $status -eq 0 ] && echo "layers: every include and link runs down"
exit $status
