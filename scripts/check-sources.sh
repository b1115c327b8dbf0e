#!/usr/bin/env bash
# Fails when a .cpp file of the source folders is listed in no CMakeLists.txt: every target names
# its sources, so a file that no list names is never compiled (dead, or forgotten at a merge).
#
#   bash scripts/check-sources.sh [ROOT]     ROOT: the tree to check (default: this repository)
#
# A file counts as listed when the CMakeLists.txt of its own folder or of a folder above it names
# it by its path from that folder ("Foo.cpp", "sub/Foo.cpp", "${CMAKE_CURRENT_SOURCE_DIR}/Foo.cpp").
# Prints each unlisted file with the CMakeLists.txt nearest to it, where it most likely belongs.
# When the tree has a root CMakeLists.txt, every CMakeLists.txt below it must also be reached from
# a folder above (a folder nobody adds compiles nothing).
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"

FOLDERS=(engine content screens samples tools app tests bench)

present=()
for folder in "${FOLDERS[@]}"; do
  [[ -d $folder ]] && present+=("$folder")
done
((${#present[@]} > 0)) || exit 0

# Every word of every CMakeLists.txt as "<folder of the list> <word>", comments left out.
words=$({ [[ -f CMakeLists.txt ]] && echo ./CMakeLists.txt; find "${present[@]}" -name CMakeLists.txt -print; } |
  while read -r list; do
    dir=$(dirname "$list")
    sed -e 's/#.*$//' -e 's/\${CMAKE_CURRENT_SOURCE_DIR}\///g' "$list" |
      tr -s ' \t()"' '\n' | grep -v '^$' | sed "s|^|$dir |"
  done)

status=0
while read -r file; do
  dir=$(dirname "$file")
  listed=no
  nearest=""
  while [[ $dir != "." && -n $dir ]]; do
    if [[ -f $dir/CMakeLists.txt ]]; then
      [[ -z $nearest ]] && nearest=$dir/CMakeLists.txt
      if grep -qxF "$dir ${file#"$dir"/}" <<<"$words"; then
        listed=yes
        break
      fi
    fi
    dir=$(dirname "$dir")
  done
  if [[ $listed == no ]]; then
    echo "not listed in any CMakeLists.txt: $file (add it to ${nearest:-a CMakeLists.txt})"
    status=1
  fi
done < <(find "${present[@]}" -name '*.cpp' -type f | sort)

# Every CMakeLists.txt below the root must be reached: a folder above names it (add_subdirectory,
# or a list of folders it walks). The tests' folders mirror the root's list of modules.
if [[ -f CMakeLists.txt ]]; then
  while read -r list; do
    folder=$(dirname "$list")
    reached=no
    above=$(dirname "$folder")
    while :; do
      if [[ -f $above/CMakeLists.txt ]]; then
        rel=${folder#"$above"/}
        if grep -qxF "$above $rel" <<<"$words"; then
          reached=yes
          break
        fi
      fi
      [[ $above == "." ]] && break
      above=$(dirname "$above")
    done
    if [[ $reached == no && $folder == tests/* ]] && grep -qxF ". ${folder#tests/}" <<<"$words"; then
      reached=yes
    fi
    if [[ $reached == no ]]; then
      echo "not added by any CMakeLists.txt: $list (name $folder in the CMakeLists.txt of a folder above)"
      status=1
    fi
  done < <(find "${present[@]}" -name CMakeLists.txt -type f | sort)
fi
exit $status
