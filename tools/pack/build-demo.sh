#!/usr/bin/env bash
# Builds both revisions of the demo pack and publishes one of them for the pack web service.
#
#   build-demo.sh OUTPUT_DIR PACK_TOOL [REVISION]
#
# OUTPUT_DIR/revision-1/ and OUTPUT_DIR/revision-2/ each hold one build (pack folder, archive, list
# entry) with its own packs.json, so each can be served by itself. OUTPUT_DIR itself is the folder
# the service serves (wordpacks-server --root OUTPUT_DIR): packs.json and packs/demo-es of REVISION
# (default 1). The service reads both files per request, so running this again with REVISION 2
# while it serves publishes the update without a restart.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: build-demo.sh OUTPUT_DIR PACK_TOOL [REVISION]" >&2
  exit 2
fi
out=$1
tool=$2
published=${3:-1}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
demo="$here/../../assets/demo"
id=demo-es

[[ -x "$tool" ]] || { echo "build-demo.sh: $tool is not an executable" >&2; exit 1; }
[[ "$published" == 1 || "$published" == 2 ]] || { echo "build-demo.sh: REVISION must be 1 or 2" >&2; exit 2; }

mkdir -p "$out"
# Revision 2 keeps the identifiers of revision 1's rows (--previous): the application finds the
# user's changes to pack rows by them.
for revision in 1 2; do
  target="$out/revision-$revision"
  rm -f "$target/packs.json"
  previous=()
  if [[ $revision == 2 ]]; then
    databases=("$out"/revision-1/pack_*_"$id"/database/pack_*_"$id".db)
    [[ ${#databases[@]} == 1 && -f ${databases[0]} ]] || { echo "build-demo.sh: revision 1 has no pack database" >&2; exit 1; }
    previous=(--previous "${databases[0]}")
  fi
  "$tool" --manifest "$demo/manifest-r$revision.json" --out "$target" --list "$target/packs.json" "${previous[@]}"
done

# The archive first, then the list that announces it; each is renamed into place whole.
source="$out/revision-$published"
mkdir -p "$out/packs"
cp "$source/packs/$id" "$out/packs/.$id.tmp"
mv -f "$out/packs/.$id.tmp" "$out/packs/$id"
rm -f "$out/$id.zip"  # the layout of earlier builds
cp "$source/packs.json" "$out/.packs.json.tmp"
mv -f "$out/.packs.json.tmp" "$out/packs.json"
echo "build-demo.sh: serving revision $published from $out"
