#!/usr/bin/env bash
# Offers the demo pack's second revision (or the revision given: 1 or 2) on the demo's pack web
# service, from any folder, while `bash scripts/run.sh` runs or before it starts; run.sh keeps
# offering it after a restart. The start screen shows it at its next "Check for packs".
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$HERE/scripts/demo-common.sh"

REVISION="${1:-2}"
if [[ "$REVISION" != 1 && "$REVISION" != 2 ]]; then
  echo "usage: offer-update.sh [1|2]" >&2
  exit 2
fi
if [[ ! -x "$PACK_TOOL" ]]; then build_release; fi
offer_revision "$REVISION"
echo "The demo pack's revision $REVISION is offered from $SERVED." >&2
