#!/usr/bin/env bash
# Checks the layers where the include paths cannot: every quoted include of every source and header
# is resolved as the compiler would (beside the including file first, then from the repository
# root), and the folder it lands in must be one that the including file may use.
#   - A library file of a layer folder (base/ ... system/, the libraries in libs/ and their test
#     support in libs/*/tests/) or of tools/companion may use the folders that the build declares
#     for it (the layers' CMake lines, drawn in docs/architecture.md); a header is held to it even
#     when only files of higher layers include it.
#   - Tests, fuzzers, mains and benchmarks, and everything in tests/, bench/ and the other tools,
#     may use what their CMake target links: the folders on its include path in the build (a
#     header: what the compiled files of its folder see; a test header of a layer folder: the
#     folder's tests). A header of a folder that this build compiles nothing of (a fuzzer's
#     without QUON_FUZZ) is not looked at.
#   - No include climbs with "..": includes are written from the repository root.
#   - The build gives no layer library more folders than the table allows.
#   scripts/check-layers.sh [build-dir]    (a configured build; default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
build=$(cd "${1:-$root/build}" && pwd -P)
database=$build/compile_commands.json
[ -f "$database" ] || { echo "check-layers: no $database (configure the build first)" >&2; exit 2; }

# What each library may use besides itself, as the build declares it (quon_layer and
# quon_record_layer in CMakeLists.txt write the table at configure time).
design_table=$build/layers/design.txt
[ -f "$design_table" ] || { echo "check-layers: no $design_table (configure the build again)" >&2; exit 2; }
declare -A design=()
while IFS=: read -r unit uses; do
  [ -n "$unit" ] && design[$unit]=$uses
done <"$design_table"

# The folder a repository path belongs to: the layer, the library below libs/ or its subfolder
# (libs/slg/tests), or the first two parts below tools/, tests/ and bench/.
unit_of() {
  local rest
  case $1 in
    libs/*/*/*)
      rest=${1#libs/}
      local library=${rest%%/*}
      rest=${rest#*/}
      echo "libs/$library/${rest%%/*}"
      ;;
    libs/*/* | tools/*/* | tests/*/* | bench/*/*)
      rest=${1#*/}
      echo "${1%%/*}/${rest%%/*}"
      ;;
    */*) echo "${1%%/*}" ;;
    *) echo "." ;;
  esac
}

is_library_file() {  # repository path
  local unit
  unit=$(unit_of "$1")
  [[ -v design[$unit] ]] || return 1
  case $1 in
    *_test.cc | *_test_*.h | *_test.h | *_fuzz.cc | *_main.cc | *_bench.cc) return 1 ;;
  esac
  return 0
}

# The folders an include directory of the build shows: the layer links under <build>/layers, or
# a folder of the repository itself.
units_of_include_dir() {
  local dir=$1 link target
  dir=$(realpath -m "$dir")
  if [[ $dir == "$build"/* ]]; then
    while IFS= read -r link; do
      target=$(realpath -m "$link")
      [[ $target == "$root"/* ]] && unit_of "${target#"$root"/}/"
    done < <(find "$dir" -type l 2>/dev/null)
  elif [[ $dir == "$root" ]]; then
    echo "*"  # the whole repository
  elif [[ $dir == "$root"/* ]]; then
    unit_of "${dir#"$root"/}/"
  fi
}

# Per compiled file: the folders on its include path, and its include directories in the
# repository (for a tool's own headers, which it may name bare).
declare -A visible search_dirs unit_visible
declare -A dir_units
while IFS=$'\t' read -r file command; do
  [[ $file == "$root"/* ]] || continue
  path=${file#"$root"/}
  units=" " dirs=""
  for flag in $command; do
    case $flag in
      -I*) dir=${flag#-I} ;;
      *) continue ;;
    esac
    if [[ ! -v dir_units[$dir] ]]; then
      dir_units[$dir]=$(units_of_include_dir "$dir" | sort -u | tr '\n' ' ')
    fi
    units+="${dir_units[$dir]} "
    dir=$(realpath -m "$dir")
    [[ $dir == "$root"/* ]] && dirs+="$dir "
  done
  visible[$path]=$units
  search_dirs[$path]=$dirs
  unit=$(unit_of "$path")
  unit_visible[$unit]="${unit_visible[$unit]:-} $units"
done < <(awk '
  /^  "command": / { sub(/^  "command": "/, ""); sub(/",?$/, ""); command = $0 }
  /^  "file": / { sub(/^  "file": "/, ""); sub(/",?$/, ""); print $0 "\t" command }
' "$database")

failures=0
fail() {
  echo "check-layers: $*" >&2
  failures=$((failures + 1))
}

# The build must not give a layer library more than the design allows.
for path in "${!visible[@]}"; do
  is_library_file "$path" || continue
  unit=$(unit_of "$path")
  for seen in ${visible[$path]}; do
    [[ $seen == "$unit" || " ${design[$unit]} " == *" $seen "* ]] && continue
    fail "$path is compiled with $seen/ on its include path; $unit/ may use only: ${design[$unit]:-nothing}"
  done
done

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cc' '*.h')
else
  files=$(find . -path ./build\* -prune -o \( -name '*.cc' -o -name '*.h' \) -print | sed 's|^\./||')
fi

for path in $files; do
  [ -f "$path" ] || continue
  unit=$(unit_of "$path")
  if is_library_file "$path" || [[ $path == tests/support/* ]]; then
    allowed=" $unit ${design[$unit]} "
    rule="the design"
  elif [[ -v visible[$path] ]]; then
    allowed=" $unit ${visible[$path]} "
    rule="what its target links"
  elif [[ $path == *.h && -v design[$unit] ]]; then
    # A test header of a layer folder: what the folder's tests see.
    allowed=" $unit ${design[$unit]} tests/support "
    rule="what the folder's tests link"
  elif [[ $path == *.h ]]; then
    # A header of a program or test folder: what the folder's compiled files see.
    [[ -v unit_visible[$unit] ]] || continue  # nothing of the folder is built here
    allowed=" $unit ${unit_visible[$unit]} "
    rule="what its folder's targets link"
  else
    continue  # not built in this configuration (a fuzzer without QUON_FUZZ, say)
  fi
  [[ $allowed == *" * "* ]] && fail "$path is compiled with the whole repository on its include path"
  directory=${path%/*}
  [[ $path == */* ]] || directory=.
  while IFS= read -r included; do
    if [[ $included == *..* ]]; then
      fail "$path includes \"$included\": write includes from the repository root"
      continue
    fi
    # Without "..", the places to look are plain joins of names.
    target=""
    for candidate in "$directory/$included" "$included"; do
      if [ -f "$candidate" ]; then
        target=${candidate#./}
        break
      fi
    done
    if [ -z "$target" ]; then
      for dir in ${search_dirs[$path]:-}; do
        if [ -f "$dir/$included" ]; then
          target=${dir#"$root"/}/$included
          break
        fi
      done
    fi
    [ -n "$target" ] || continue  # a system or generated header
    target_unit=$(unit_of "$target")
    [[ $allowed == *" $target_unit "* ]] && continue
    fail "$path includes \"$included\" ($target_unit/); $unit/ may use only ($rule):$allowed"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$path")
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include keeps to the layers"
