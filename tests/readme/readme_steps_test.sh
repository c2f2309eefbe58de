#!/usr/bin/env bash
# The README's steps hold in the order written:
# - every program the README runs from build/bin/ is one that scripts/demo.sh, its first command,
#   builds (the target "programs", whose programs <build>/programs.txt names);
# - the scripts configure a build directory that the Install section's plain `cmake -S . -B build`
#   made (CMake's default generator) without a clash of generators, and make a new one with Ninja.
#   readme_steps_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What the target "programs" builds: the programs of bin/, the full screen they start, and the
# quon.cfg that configuring puts beside them.
built=" $(tr '\n' ' ' <"$build/programs.txt") quon-system quon.cfg "
named=$(grep -o 'build/bin/[A-Za-z0-9._-]*' "$source_dir/README.md" | sort -u)
[ -n "$named" ] || fail "the README runs nothing from build/bin/"
for path in $named; do
  program=${path#build/bin/}
  [[ $built == *" $program "* ]] || fail "the README runs $path, which scripts/demo.sh does not build"
done
grep -q -- '--target programs' "$source_dir/scripts/demo.sh" ||
  fail "scripts/demo.sh does not build the target programs"

# Every script configures through scripts/configure.sh, which keeps a directory's generator.
for script in "$source_dir"/scripts/*.sh; do
  [ "$(basename "$script")" = configure.sh ] && continue
  if grep -nE '^[^#]*cmake +(-S|-G|-B)' "$script"; then
    fail "$(basename "$script") configures with cmake itself rather than scripts/configure.sh"
  fi
done
if ! command -v make >/dev/null || ! command -v ninja >/dev/null; then
  echo "SKIP: make and ninja are needed (scripts/install-deps.sh installs ninja)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
generator() { sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$1/CMakeCache.txt"; }
if ! cmake -S "$source_dir" -B "$scratch/install" -G "Unix Makefiles" >"$scratch/log" 2>&1; then
  fail "the Install section's configuring fails: $(tail -n 5 "$scratch/log")"
elif ! "$source_dir/scripts/configure.sh" "$scratch/install" >"$scratch/log" 2>&1; then
  fail "scripts/configure.sh refuses the Install section's build: $(tail -n 5 "$scratch/log")"
else
  [ "$(generator "$scratch/install")" = "Unix Makefiles" ] ||
    fail "scripts/configure.sh changed the generator to $(generator "$scratch/install")"
fi
if "$source_dir/scripts/configure.sh" "$scratch/new" >"$scratch/log" 2>&1; then
  [ "$(generator "$scratch/new")" = Ninja ] ||
    fail "a new build directory is made with $(generator "$scratch/new"), not Ninja"
else
  fail "scripts/configure.sh cannot make a new build directory: $(tail -n 5 "$scratch/log")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
