#!/usr/bin/env bash
# Prints the C++ files (.cpp, .h) of the source folders that changed since BASE, one a line, as
# paths from the repository root; the format and clang-tidy checks run over these.
#
#   bash scripts/changed-files.sh [BASE]
#
# BASE is a commit, or "all" for every C++ file of the tree. Without it: the first parent of the
# newest merge on the current branch's first-parent line (HEAD included), so that on the main line
# the files of the last landing and of every commit since count as changed, and on a branch the
# same plus the branch's own commits. Where no merge is in reach (a shallow clone, a history
# without merges) every file counts. Changes not yet committed and new files count too.
set -euo pipefail
cd "$(dirname "$0")/.."

FOLDERS=(engine content screens samples tools app tests bench)
base="${1:-}"

if [[ -z $base ]]; then
  merge=$(git rev-list --first-parent --merges -n 1 HEAD 2>/dev/null || true)
  if [[ -n $merge ]] && git rev-parse -q --verify "$merge^1" >/dev/null; then
    base="$merge^1"
  else
    base=all
  fi
fi

{
  if [[ $base == all ]]; then
    git ls-files -- "${FOLDERS[@]}"
  else
    git diff --name-only --diff-filter=ACMR "$base" -- "${FOLDERS[@]}"
  fi
  git ls-files --others --exclude-standard -- "${FOLDERS[@]}"
} | grep -E '\.(cpp|h)$' | sort -u | while read -r file; do
  [[ -f $file ]] && echo "$file"
done
exit 0
