#!/usr/bin/env bash
# Regenerates the example's media with the ffmpeg command-line tool and DejaVu Sans Bold (the
# results are committed; run this only to change them). Pictures are PNG, videos two frames of
# H.264 in MP4, each as small as a picture of its kind can be.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
q=(-hide_banner -loglevel error -y)

# picture FILE WIDTHxHEIGHT COLOUR TEXT
picture() {
  mkdir -p "$(dirname "$1")"
  ffmpeg "${q[@]}" -f lavfi -i "color=c=$3:s=$2" -frames:v 1 \
    -vf "drawtext=fontfile=$font:text='$4':fontcolor=white:fontsize=h/3:x=(w-tw)/2:y=(h-th)/2" "$1"
}
# video FILE COLOUR TEXT: 64x48, 2 frames at 2 frames a second
video() {
  mkdir -p "$(dirname "$1")"
  ffmpeg "${q[@]}" -f lavfi -i "color=c=$2:s=64x48:r=2:d=1" \
    -vf "drawtext=fontfile=$font:text='$3':fontcolor=white:fontsize=14:x=(w-tw)/2:y=(h-th)/2" \
    -c:v libx264 -preset veryslow -pix_fmt yuv420p -an "$1"
}

for letter in a c d g n o s t u; do picture "media/letters/$letter.png" 64x64 0x3060c0 "$letter"; done
picture media/words/cat.png 160x120 0xc06030 cat
picture media/words/dog.png 160x120 0x806040 dog
picture media/words/sun.png 160x120 0xd0a020 sun
video media/words/cat.mp4 0xc06030 cat
video media/words/cat-2.mp4 0xc06030 miaow
video media/words/dog.mp4 0x806040 dog
video media/words/sun.mp4 0xd0a020 sun
picture media/categories/animals.png 96x96 0x40a040 animals
picture media/categories/sky.png 96x96 0x4080d0 sky
video media/mediaitems/pets.mp4 0x40a040 pets
picture media/groups/circle.png 96x96 0x8040c0 circle
video media/groups/circle.mp4 0x8040c0 circle
picture media/root/packlist.png 128x128 0x3060c0 ABC
picture media/root/home.png 320x200 0xc06030 Hello
picture media/root/home2.png 320x200 0x4080d0 Words
