#!/usr/bin/env bash
# Fails when a changed C++ file is not formatted as the root .clang-format says (clang-format 14).
#
#   bash scripts/check-format.sh [BASE]      BASE: as for scripts/changed-files.sh ("all": every file)
#
# To mend: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

mapfile -t files < <(bash scripts/changed-files.sh "$@")
if ((${#files[@]} == 0)); then
  echo "check-format: no changed C++ files"
  exit 0
fi
echo "check-format: ${#files[@]} files"
clang-format-14 --dry-run --Werror "${files[@]}"
