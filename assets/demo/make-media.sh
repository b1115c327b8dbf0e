#!/usr/bin/env bash
# Regenerates the demo pack's pictures and videos under assets/demo/media with the ffmpeg
# command-line tool. The results are committed, so the build and CI never run this; run it by hand
# after changing the lists below, then rebuild the demo with tools/pack/build-demo.sh.
#
# Pictures are PNG cards (a rounded card on a light background with the text); videos are 2-second
# 320x240 H.264 clips without sound at 12 frames per second, a few kilobytes each.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/media"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

command -v ffmpeg >/dev/null || { echo "make-media.sh: ffmpeg is not installed" >&2; exit 1; }
[[ -f "$font" ]] || { echo "make-media.sh: missing font $font" >&2; exit 1; }

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# mask W H: a grey mask of a rounded card with a 12-pixel margin and a 24-pixel corner radius.
mask() {
  local w=$1 h=$2 file="$scratch/mask-$1x$2.png"
  if [[ ! -f "$file" ]]; then
    ff -f lavfi -i "color=black:s=${w}x${h}" -frames:v 1 -vf \
      "format=gray,geq=lum='if(lte(pow(max(0\,abs(X-W/2)-(W/2-36))\,2)+pow(max(0\,abs(Y-H/2)-(H/2-36))\,2)\,576)\,255\,0)'" \
      "$file"
  fi
  echo "$file"
}

# Text for drawtext: the filter's special characters escaped.
esc() { printf '%s' "$1" | sed -e "s/\\\\/\\\\\\\\/g" -e "s/'/\\\\'/g" -e 's/:/\\:/g' -e 's/%/\\%/g'; }

# picture FILE W H BACKGROUND CARD BIG SMALL: a card with a big line (an initial, a letter) and a
# smaller line below it (the word); either line may be empty.
picture() {
  local file=$1 w=$2 h=$3 bg=$4 card=$5 big=$6 small=$7
  local m; m="$(mask "$w" "$h")"
  local draw="null"
  if [[ -n "$big" && -n "$small" ]]; then
    draw="drawtext=fontfile=$font:text='$(esc "$big")':fontsize=$((h * 3 / 8)):fontcolor=white@0.85:x=32:y=24"
    draw+=",drawtext=fontfile=$font:text='$(esc "$small")':fontsize=$((h / 6)):fontcolor=white:x=(w-text_w)/2:y=h*0.62"
  elif [[ -n "$big" ]]; then
    draw="drawtext=fontfile=$font:text='$(esc "$big")':fontsize=$((h / 2)):fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2"
  elif [[ -n "$small" ]]; then
    draw="drawtext=fontfile=$font:text='$(esc "$small")':fontsize=$((h / 6)):fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2"
  fi
  mkdir -p "$(dirname "$file")"
  ff -f lavfi -i "color=c=$bg:s=${w}x${h}" -f lavfi -i "color=c=$card:s=${w}x${h}" -i "$m" -frames:v 1 \
    -filter_complex "[2]format=gray[m];[1][m]alphamerge[card];[0][card]overlay,$draw" "$file"
}

# video FILE BACKGROUND CARD TEXT: the text pulses on the card while a dot crosses below it.
video() {
  local file=$1 bg=$2 card=$3 text=$4
  local m; m="$(mask 320 240)"
  mkdir -p "$(dirname "$file")"
  ff -f lavfi -i "color=c=$bg:s=320x240:r=12:d=2" -f lavfi -i "color=c=$card:s=320x240:r=12:d=2" -loop 1 -i "$m" \
    -filter_complex "[2]format=gray[m];[1][m]alphamerge[card];[0][card]overlay=shortest=1,\
drawtext=fontfile=$font:text='●':fontsize=28:fontcolor=white@0.8:x='40+110*t':y=178,\
drawtext=fontfile=$font:text='$(esc "$text")':fontsize='38+8*sin(2*PI*t)':fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2-16" \
    -t 2 -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -movflags +faststart -an "$file"
}

upper_initial() { local s=$1; printf '%s' "${s:0:1}" | tr '[:lower:]' '[:upper:]' | sed -e 's/á/Á/;s/é/É/;s/í/Í/;s/ñ/Ñ/;s/ó/Ó/;s/ú/Ú/'; }

# ---- letters: a..z and the accented variants, with ASCII file names ----
letter_bg=0xE3F2FD letter_card=0x1E88E5
for l in a b c d e f g h i j k l m n o p q r s t u v w x y z; do
  picture "$out/letters/$l.png" 240 240 $letter_bg $letter_card "$(printf '%s' "$l" | tr a-z A-Z)" ""
done
for pair in "á:a_acute:Á" "é:e_acute:É" "í:i_acute:Í" "ñ:n_tilde:Ñ" "ó:o_acute:Ó" "ú:u_acute:Ú"; do
  IFS=: read -r _ name upper <<<"$pair"
  picture "$out/letters/$name.png" 240 240 $letter_bg 0x3949AB "$upper" ""
done

# ---- words: file stem, text, background, card ----
words=(
  "gato:gato:0xFFF3E0:0xFB8C00" "perro:perro:0xFFF3E0:0xF4511E" "pajaro:pájaro:0xFFF3E0:0xFFA000"
  "pez:pez:0xFFF3E0:0x039BE5" "vaca:vaca:0xFFF3E0:0x6D4C41" "oso:oso:0xFFF3E0:0x8D6E63"
  "leon:león:0xFFF3E0:0xF9A825" "raton:ratón:0xFFF3E0:0x757575" "conejo:conejo:0xFFF3E0:0xAD1457"
  "arana:araña:0xFFF3E0:0x5E35B1"
  "manzana:manzana:0xF1F8E9:0xE53935" "pan:pan:0xF1F8E9:0xA1887F" "queso:queso:0xF1F8E9:0xFBC02D"
  "leche:leche:0xF1F8E9:0x90A4AE" "huevo:huevo:0xF1F8E9:0xFFB300" "uva:uva:0xF1F8E9:0x7B1FA2"
  "platano:plátano:0xF1F8E9:0xFDD835" "limon:limón:0xF1F8E9:0xC0CA33" "pina:piña:0xF1F8E9:0xFFA726"
  "sopa:sopa:0xF1F8E9:0xEF6C00"
  "rojo:rojo:0xFAFAFA:0xE53935" "azul:azul:0xFAFAFA:0x1E88E5" "verde:verde:0xFAFAFA:0x43A047"
  "amarillo:amarillo:0xFAFAFA:0xFDD835" "negro:negro:0xFAFAFA:0x212121" "blanco:blanco:0x90A4AE:0xFFFFFF"
  "rosa:rosa:0xFAFAFA:0xF06292" "gris:gris:0xFAFAFA:0x9E9E9E" "naranja:naranja:0xFAFAFA:0xFB8C00"
  "marron:marrón:0xFAFAFA:0x6D4C41"
  # added in revision 2
  "tortuga:tortuga:0xFFF3E0:0x2E7D32" "buho:búho:0xFFF3E0:0x795548" "fresa:fresa:0xF1F8E9:0xD81B60"
  "morado:morado:0xFAFAFA:0x8E24AA"
)
for entry in "${words[@]}"; do
  IFS=: read -r stem text bg card <<<"$entry"
  big="$(upper_initial "$text")"
  textcolour=white
  picture "$out/words/$stem.png" 320 240 "$bg" "$card" "$big" "$text"
  video "$out/words/$stem.mp4" "$bg" "$card" "$text"
done
# Second videos of three words.
video "$out/words/gato-2.mp4" 0xFFF3E0 0xEF6C00 "¡miau!"
video "$out/words/perro-2.mp4" 0xFFF3E0 0xD84315 "¡guau!"
video "$out/words/manzana-2.mp4" 0xF1F8E9 0xC62828 "¡ñam!"

# ---- categories ----
picture "$out/categories/animales.png" 240 240 0xFFF3E0 0xFB8C00 "" "animales"
picture "$out/categories/comida.png" 240 240 0xF1F8E9 0x7CB342 "" "comida"
picture "$out/categories/colores.png" 240 240 0xFAFAFA 0x5C6BC0 "" "colores"

# ---- media items ----
video "$out/mediaitems/animales.mp4" 0xFFFDE7 0xF9A825 "los animales"
video "$out/mediaitems/comer.mp4" 0xFFFDE7 0x7CB342 "¡a comer!"
video "$out/mediaitems/arcoiris.mp4" 0xFFFDE7 0x5C6BC0 "el arcoíris"
video "$out/mediaitems/abecedario.mp4" 0xFFFDE7 0x1E88E5 "a b c"

# ---- item groups ----
for entry in "circulo:círculo:○" "cuadrado:cuadrado:□" "triangulo:triángulo:△" "estrella:estrella:★" \
             "uno:uno:1" "dos:dos:2" "tres:tres:3"; do
  IFS=: read -r stem text big <<<"$entry"
  picture "$out/groups/$stem.png" 320 240 0xF3E5F5 0x8E24AA "$big" "$text"
  video "$out/groups/$stem.mp4" 0xF3E5F5 0x8E24AA "$text"
done

# ---- pictures at the pack root: the pack list's picture and the two home pictures ----
picture "$out/root/packlist.png" 128 128 0xE3F2FD 0x1E88E5 "Pa" ""
picture "$out/root/home-1.png" 480 270 0xE3F2FD 0x1E88E5 "" "Palabras"
picture "$out/root/home-2.png" 480 270 0xE8F5E9 0x43A047 "" "Palabras · nuevas"
picture "$out/root/hint.png" 480 270 0xFFFDE7 0xF9A825 "" "¡Escribe una letra!"

echo "make-media.sh: media written to $out"
du -sh "$out"
