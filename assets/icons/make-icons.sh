#!/usr/bin/env bash
# Renders the program's icon (wordpacks.svg) as the 256 px PNG that the window and the desktop's
# icon theme use; the result is committed, run this only after changing the SVG (needs rsvg-convert
# from the Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert --width 256 --height 256 wordpacks.svg --output wordpacks-256.png
