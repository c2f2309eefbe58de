#!/usr/bin/env bash
# Builds quon and runs every test: the check of the sources' format, the check of the layers'
# includes, clang's check of the thread-safety annotations, the unit and whole-program tests in a
# normal build, in an AddressSanitizer + UBSan build and in a ThreadSanitizer build (each with
# every warning an error), then each fuzzer for a bounded time.
#   FUZZ_SECONDS=600 scripts/test.sh   runs the fuzzers longer; JOBS=4 builds with four jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}

configure() {  # build-dir, extra cmake arguments...
  scripts/configure.sh "$@" >/dev/null
}

echo "== format"
scripts/check-format.sh

echo "== normal build"
configure build -DQUON_WERROR=ON
cmake --build build -j "$jobs"
echo "== layers"
scripts/check-layers.sh build
echo "== thread-safety annotations"
scripts/check-threads.sh build
# The companion carries neither the screen nor the terminal library.
if ldd build/bin/quon | grep -i curses; then
  echo "build/bin/quon links a curses library"
  exit 1
fi
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== manual pages"
# Every page of share/man renders without a warning in both formatters.
lint_failed=0
for page in share/man/*.[1-9]; do
  warnings=$( { groff -ww -man -z "$page" 2>&1; mandoc -Tlint -W warning "$page" 2>&1; } || true)
  if [ -n "$warnings" ]; then
    echo "$warnings"
    lint_failed=1
  fi
done
[ "$lint_failed" -eq 0 ] || exit 1

echo "== Debian package"
rm -rf build/package
(cd build && cpack -G DEB -B package >/dev/null)
deb=$(ls build/package/*.deb)
dpkg-deb -c "$deb" | sed 's|.* \./|/|' >build/package/contents.txt
echo "$(basename "$deb"): $(wc -l <build/package/contents.txt) entries"
# Every program with its manual page, the full screen, the default configuration, a completion,
# the licence and the changelog.
places=(/usr/libexec/quon/quon-system /usr/share/quon/quon.cfg /usr/share/man/man5/quon.cfg.5.gz
  /usr/share/bash-completion/completions/slgc /usr/share/doc/quon/copyright
  /usr/share/doc/quon/changelog.gz)
while read -r program; do
  places+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done <build/programs.txt
for place in "${places[@]}"; do
  grep -qx -- "$place" build/package/contents.txt || { echo "$deb lacks $place"; exit 1; }
done
# Debian's own check of the package: no error and no warning.
lintian_status=0
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' ||
  lintian_status=${PIPESTATUS[0]}
[ "$lintian_status" -eq 0 ] || { echo "lintian finds fault with $deb"; exit 1; }

echo "== AddressSanitizer + UBSan build"
configure build-asan -DQUON_SANITIZE=ON -DQUON_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== ThreadSanitizer build"
configure build-tsan -DQUON_THREAD_SANITIZE=ON -DQUON_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-tsan -j "$jobs"
# Without address randomisation: the ThreadSanitizer of this compiler cannot start where the kernel
# randomises more bits of the address space than it expects.
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs"

echo "== fuzzers (${fuzz_seconds}s, side by side)"
# Each is bounded by its time, so the stage takes about that long whatever their number.
scripts/fuzz-long.sh "$fuzz_seconds"
echo "== all tests passed"
