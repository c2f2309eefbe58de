#!/usr/bin/env bash
# Builds quon and starts it on the bundled demo songs with the shipped quon.cfg. The Debian
# packages the build needs are installed first where missing (scripts/install-deps.sh, apt-get).
# The songs are kept as SLG texts in demo/ and compiled into build/demo/ afresh on every start,
# with the older songs (RCP, SNG, MMC) beside them as they are, so the demo directory can be
# played with freely.
#
# QUON_BUILD_DIR names a build that is already made (nothing is installed or built then), and
# QUON_DEMO_DIR where the songs go (default: the build's demo/); the tests use both.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${QUON_BUILD_DIR:-}" ]; then
  build=$(realpath "$QUON_BUILD_DIR")
else
  build=$PWD/build
  scripts/install-deps.sh
  scripts/configure.sh build >/dev/null
  # Every program the README names, not only those the demo runs.
  cmake --build build -j "$(nproc)" --target programs
fi
demo=${QUON_DEMO_DIR:-$build/demo}

rm -rf "$demo"
mkdir -p "$demo"
for text in demo/*.slg; do
  name=$(basename "$text" .slg)
  "$build/bin/slgc" -o "$demo/$name.mid" "$text"
done
cp demo/*.RCP demo/*.SNG demo/*.MMC "$demo/"

cd "$demo"
export LANG=${LANG:-C.UTF-8}
# The build's own quon.cfg, before one of the user's in ~/.config/quon.
export QUON_HOME=$build/bin
exec "$build/bin/quon" "$@"
