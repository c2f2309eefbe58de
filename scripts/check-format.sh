#!/usr/bin/env bash
# Checks that every C++ source and header of the repository is as clang-format writes it with
# the repository's .clang-format; names the files that are not.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
while IFS= read -r file; do
  [ -f "$file" ] && files+=("$file")  # a file deleted but not yet committed is gone
done < <(git ls-files --cached --others --exclude-standard -- '*.cc' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over all of them; each file that differs is named in a warning of its own.
mapfile -t unformatted < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'check-format: not as clang-format writes it: %s\n' "${unformatted[@]}" >&2
  echo "check-format: scripts/check-format.sh --fix rewrites them" >&2
  exit 1
fi
echo "check-format: every source is clang-formatted"
