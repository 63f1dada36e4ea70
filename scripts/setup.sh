#!/bin/bash
# Shared set-up of play.sh and test.sh: installs missing Debian packages and
# configures and builds a build tree; sets ccache up for the tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(build-essential cmake ninja-build g++ ccache pkg-config
          libsdl2-dev libjpeg62-turbo-dev zlib1g-dev libgl-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          libmp3lame-dev lame libmpg123-dev
          xvfb xauth clang clang-format libclang-rt-14-dev)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "setup: installing ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "setup: missing packages; run this once, then start again:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

# Build and test jobs: JOBS, or one a core.
jobs() { echo "${JOBS:-$(nproc 2>/dev/null || echo 4)}"; }

# ccache: paths inside the tree hash relative to it, and the build folder
# is not hashed, so a clone at another path (or another build folder) hits
# what an earlier one compiled; the precompiled headers are compiled afresh
# in each tree, so their time stamps and macros are not compared.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

configure_build() {
    configure_tree "$@" && cmake --build "$1" -j "$(jobs)"
}

# configure_tree DIR [CMAKE ARGS]: configures the tree without building it.
configure_tree() {
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # Ninja when the tree is new or already uses it (a tree made by make keeps make).
    local generator=()
    if command -v ninja >/dev/null && { [ ! -f "$dir/CMakeCache.txt" ] || [ -f "$dir/build.ninja" ]; }; then
        generator=(-G Ninja)
    fi
    cmake -S "$ROOT" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
}
