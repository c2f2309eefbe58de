#!/usr/bin/env bash
# Checks the annotations that say which mutex guards a shared field (libs/pool/thread_annotations.h):
# every compiled file that uses them, itself or through the pool, is compiled by clang with
# -Wthread-safety as an error, with the include paths and definitions the build gives it. gcc,
# which builds everything else, knows no such check; the annotations are empty there.
#   scripts/check-threads.sh [build-dir]    (a configured build; default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
build=$(cd "${1:-$root/build}" && pwd -P)
database=$build/compile_commands.json
[ -f "$database" ] || { echo "check-threads: no $database (configure the build first)" >&2; exit 2; }
cd "$root"
mapfile -t headers < <(git grep --untracked -l -e '#include "libs/pool/thread_annotations.h"' -- '*.h')
pattern='#include "libs/pool/thread_annotations.h"'
for header in "${headers[@]}"; do pattern+="|#include \"$header\""; done
mapfile -t files < <(git grep --untracked -l -E -e "$pattern" -- '*.cc'; git ls-files --cached --others --exclude-standard -- "libs/pool/*.cc")
checked=0
for file in $(printf '%s\n' "${files[@]}" | sort -u); do
  [ -f "$file" ] || continue
  # The build's command of the file; a file this build does not compile (a fuzzer) is passed over.
  command=$(awk -v want="$root/$file" '
    /^  "command": / { sub(/^  "command": "/, ""); sub(/",?$/, ""); command = $0 }
    /^  "file": / { sub(/^  "file": "/, ""); sub(/",?$/, ""); if ($0 == want) { print command; exit } }
  ' "$database")
  [ -n "$command" ] || continue
  flags=()
  for flag in $command; do
    case $flag in
      -I* | -D* | -isystem*) flags+=("${flag//\\\"/\"}") ;;
    esac
  done
  clang++ -std=c++20 -fsyntax-only -Wthread-safety -Werror "${flags[@]}" "$file"
  checked=$((checked + 1))
done
echo "check-threads: $checked files keep to their annotations"
