#!/usr/bin/env bash
# Regenerates the demo pack's pictures and videos under assets/demo/media, and the content sections
# of manifest-r1.json and manifest-r2.json (their "pack" and "texts" sections are kept as they are).
# The results are committed, so the build and CI never run this; run it by hand after changing the
# tables in make-media.py, then rebuild the demo with tools/pack/build-demo.sh.
#
#   make-media.sh                    everything
#   make-media.sh --manifests-only   the manifests only
#
# After making the media it runs check-media.py (each clip's sound at 48 kb/s or more with its
# peak at or below -1 dBFS, no word picture with a dark fringe), which can also be run alone.
#
# It needs these Debian packages and installs the missing ones (apt-get, as root or through sudo):
#   fonts-noto-color-emoji  the pictures (Noto Color Emoji, SIL Open Font License 1.1)
#   fonts-dejavu-core       the letters and the words written in the videos
#   python3-pil             drawing
#   espeak-ng               the spoken words
#   ffmpeg                  H.264 + AAC in MP4
# MAKE_MEDIA_JOBS sets how many files are made at once (default 4).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
PACKAGES=(fonts-noto-color-emoji fonts-dejavu-core python3-pil espeak-ng ffmpeg)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "make-media.sh: installing ${missing[*]}" >&2
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  # Another package manager (an unattended upgrade, a second install) may hold the lock: wait for
  # it rather than give up (apt waits for the dpkg lock itself; the package lists' lock is retried).
  wait_lock=(-o DPkg::Lock::Timeout=900)
  for attempt in $(seq 90); do
    $SUDO apt-get "${wait_lock[@]}" update && break
    ((attempt == 90)) && exit 1
    echo "make-media.sh: apt-get update failed (another package manager?), trying again in 10 s" >&2
    sleep 10
  done
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# Debian's interpreter, where python3-pil lives (a python3 earlier on PATH may not have it).
/usr/bin/python3 "$here/make-media.py" "$@"
echo "make-media.sh: media written to $here/media"
du -sh "$here/media"
if [[ " $* " != *" --manifests-only "* ]]; then
  /usr/bin/python3 "$here/check-media.py"
fi
