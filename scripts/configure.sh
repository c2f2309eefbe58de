#!/usr/bin/env bash
# Configures the build directory DIR with CMake, as the other scripts do: a directory that is
# already configured keeps the generator it was made with (the README's Install section makes
# one with CMake's default), a new one is made with Ninja.
#   scripts/configure.sh DIR [cmake arguments...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/configure.sh DIR [cmake arguments...]" >&2; exit 2; }
dir=$1
shift
generator=(-G Ninja)
[ ! -f "$dir/CMakeCache.txt" ] || generator=()
exec cmake -S "$(dirname "$0")/.." -B "$dir" "${generator[@]}" "$@"
