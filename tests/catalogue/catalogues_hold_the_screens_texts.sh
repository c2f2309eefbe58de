#!/usr/bin/env bash
# Every catalogue of share/locale translates every text the full screen shows, and holds none
# that it no longer shows: its texts are those of the template that xgettext gathers from the
# sources (ScreenText, original_text, shown_text) at build time.
#   catalogues_hold_the_screens_texts.sh LOCALE_DIR TEMPLATE
set -euo pipefail
locale=$1
template=$2

if ! command -v msgcmp >/dev/null 2>&1; then
  echo "SKIP: msgcmp is not installed (scripts/install-deps.sh installs gettext)"
  exit 77
fi
[ -s "$template" ] || { echo "FAIL: no template $template (build the target screen_catalogues)"; exit 1; }

failures=0
for catalogue in "$locale"/*.po; do
  # -N: an exact match or nothing, so a text changed in the sources is a text missing here.
  if ! msgcmp -N "$catalogue" "$template"; then
    echo "FAIL: $catalogue does not translate every text of the screen"
    failures=$((failures + 1))
  fi
  if ! msgcmp -N --use-untranslated "$template" "$catalogue"; then
    echo "FAIL: $catalogue holds a text the screen no longer shows"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "every catalogue holds the screen's texts"
