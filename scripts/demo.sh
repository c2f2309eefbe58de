#!/usr/bin/env bash
# Builds quon and starts it on the bundled demo songs with the shipped quon.cfg.
# The songs are kept as SLG texts in demo/ and compiled into build/demo/ afresh on every start,
# so the demo directory can be played with freely.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target quon-companion quon-system slgc

rm -rf build/demo
mkdir -p build/demo
for text in demo/*.slg; do
  name=$(basename "$text" .slg)
  build/bin/slgc -o "build/demo/$name.mid" "$text"
done

cd build/demo
export LANG=${LANG:-C.UTF-8}
exec ../bin/quon "$@"
