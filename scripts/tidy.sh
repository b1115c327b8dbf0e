#!/usr/bin/env bash
# clang-tidy 14 with the root .clang-tidy over the C++ files changed since BASE; any finding fails.
#
#   bash scripts/tidy.sh [BASE]      BASE: as for scripts/changed-files.sh ("all": every file)
#
# Uses the compile commands of the test build (build/asan, configured here when missing; no build
# needed). A changed header is checked through its own .cpp, or else through one file that
# includes it. Files outside the build (benchmarks, libFuzzer-only files) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD=build/asan
if [[ ! -f $BUILD/compile_commands.json ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWP_SANITIZE=ON -DWP_WERROR=ON -DWP_TESTS=ON >/dev/null
fi
compiled=$(grep -oE '"file": *"[^"]+"' "$BUILD/compile_commands.json" | sed -E 's/"file": *"//; s/"$//' |
  sed "s|^$PWD/||" | sort -u)

units=()
while read -r file; do
  [[ -z $file ]] && continue
  if [[ $file == *.h ]]; then
    unit="${file%.h}.cpp"
    if ! grep -qxF "$unit" <<<"$compiled"; then
      unit=$(grep -rlF "\"$file\"" --include='*.cpp' engine content screens samples tools app tests 2>/dev/null |
        grep -xF -f <(echo "$compiled") | head -n 1 || true)
    fi
    [[ -n $unit ]] && units+=("$unit")
  elif grep -qxF "$file" <<<"$compiled"; then
    units+=("$file")
  fi
done < <(bash scripts/changed-files.sh "$@")

mapfile -t units < <(printf '%s\n' "${units[@]}" | grep -v '^$' | sort -u)
if ((${#units[@]} == 0)); then
  echo "tidy: no changed C++ files in the build"
  exit 0
fi
echo "tidy: ${#units[@]} files"
# The compile commands are GCC's: a warning option only GCC knows is not a finding.
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy-14 -p "$BUILD" --quiet --extra-arg=-Wno-unknown-warning-option
