#!/usr/bin/env bash
# Installs the Debian packages that building and testing quon need, when they are missing.
# Needs only apt-get; runs it through sudo when not root.
set -euo pipefail

# fluidsynth and a small General MIDI soundfont are quon-view's player, and render the WAV of its
# test.
packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
  libncurses-dev ncurses-term libgtest-dev libgmock-dev libbenchmark-dev
  tmux midicsv python3 locales time gettext
  groff-base mandoc man-db bash-completion dpkg-dev lintian
  fluidsynth timgm6mb-soundfont
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
