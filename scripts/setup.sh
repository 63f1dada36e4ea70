#!/bin/bash
# Shared set-up of play.sh and test.sh: installs missing Debian packages and
# configures and builds build/ (and, on request, the fuzz build).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(build-essential cmake g++ ccache pkg-config
          libsdl2-dev libjpeg62-turbo-dev zlib1g-dev libgl-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          libmp3lame-dev lame libmpg123-dev
          xvfb xauth clang libclang-rt-14-dev)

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

jobs() { nproc 2>/dev/null || echo 4; }

configure_build() {
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
}
