#!/usr/bin/env bash
# The real application in a window under a virtual display (Xvfb): the CPU it uses while nothing
# happens on the start scene and on the pack scene, its resident memory, how long the first frame
# takes, and whether a playing video keeps its frame rate.
#
#   bash bench/render/window-idle.sh BUILD_DIR
#
# BUILD_DIR needs app/, tools/pack/ and tools/server/ (a Release build). The demo pack is built and
# served on 127.0.0.1 with a credential made for the run; the pack scene is reached as a person
# would: "Check for packs", "Install", "Open" (the clicks follow the start screen's layout at
# 1280x800), then one letter key shows a word with its video.
#
# Prints, for one run:
#   first_window_frame_ms  median over 5 launches of the wall time of `--frames 1` in the window
#                          (launch, the first frame drawn and presented, quitting)
#   first_frame_logged_ms  the application's own log of its first frame, in ms after launch
#   first_png_frame_ms     median wall time of `--screenshot --frames 1` (PNG encoding included)
#   start_idle_cpu_pct     CPU of the start scene over 10 s after 3 s of settling, % of one core
#   start_rss_mb           resident memory then; start_rss_own_mb without the OpenGL driver's
#                          mappings (under Xvfb, Mesa's software rasteriser with LLVM)
#   pack_idle_cpu_pct      the same on the pack scene with the demo pack open
#   video_frames_per_s     distinct frames of the video area per second over 3 s of playing,
#                          and video_file_fps the video file's own rate
# Needs Xvfb, xdotool and ffmpeg (x11grab).
set -euo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
cd "$(dirname "$0")/../.."
APP="$BUILD/app/wordpacks"

SCRATCH=$(mktemp -d)
export XDG_DATA_HOME="$SCRATCH/data" XDG_CONFIG_HOME="$SCRATCH/config" XDG_CACHE_HOME="$SCRATCH/cache"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

DISPLAY_NUMBER=${WP_XVFB_DISPLAY:-97}
export DISPLAY=":$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
sleep 1

median_ms() {  # runs the command 5 times, prints the median wall time in ms
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
echo "first_window_frame_ms $(median_ms "$APP" --frames 1)"
echo "first_frame_logged_ms $("$APP" --frames 1 2>&1 | sed -n 's/.*first frame shown \([0-9-]*\) ms.*/\1/p')"
echo "first_png_frame_ms $(median_ms "$APP" --screenshot "$SCRATCH/first.png" --frames 1)"

# The demo pack, served for this run only.
bash tools/pack/build-demo.sh "$SCRATCH/served" "$BUILD/tools/pack/wordpacks-pack" >/dev/null
WORDPACKS_SERVER_CREDENTIAL="$(head -c 24 /dev/urandom | base64 | tr -d '/+=')"
export WORDPACKS_SERVER_CREDENTIAL WORDPACKS_CONTENTAPICLIENT_CREDENTIAL="$WORDPACKS_SERVER_CREDENTIAL"
PORT=${WP_BENCH_PORT:-8977}
export WORDPACKS_CONTENTAPICLIENT_BASEADDRESS="http://127.0.0.1:$PORT"
"$BUILD/tools/server/wordpacks-server" --host 127.0.0.1 --port "$PORT" --root "$SCRATCH/served" >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.5

"$APP" >"$SCRATCH/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
sleep 2
xdotool windowmove "$(xdotool search --sync --name wordpacks | head -1)" 0 0
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
HZ=$(getconf CLK_TCK)
idle_pct() {  # CPU over the next 10 s, % of one core
  local before after
  before=$(ticks)
  sleep 10
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$HZ" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }'
}
rss() {  # resident memory in MB; with "own", without the OpenGL driver's mappings
  local kb driver
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status")
  driver=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = ($6 ~ /(libLLVM|_dri\.so|libGL|libgallium|libglapi)/) }
                /^Rss:/ && lib { kb += $2 } END { print kb + 0 }' "/proc/$APP_PID/smaps")
  if [[ ${1:-} == own ]]; then kb=$((kb - driver)); fi
  awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }'
}

echo "start_idle_cpu_pct $(idle_pct)"
echo "start_rss_mb $(rss)"
echo "start_rss_own_mb $(rss own)"

xdotool mousemove 1099 180 click 1   # Check for packs
sleep 2
xdotool mousemove 1095 290 click 1   # Install (the first row)
sleep 4
xdotool mousemove 325 367 click 1    # Open
sleep 3
echo "pack_idle_cpu_pct $(idle_pct)"

xdotool key a                        # a word with its video
sleep 1.5
frames=$(ffmpeg -loglevel error -f x11grab -framerate 60 -video_size 760x560 -i "$DISPLAY+40,110" -t 3 -f framemd5 - \
         | grep -v '^#' | awk -F, '{print $6}' | uniq | wc -l)
awk -v f="$frames" 'BEGIN { printf "video_frames_per_s %.1f\n", f / 3 }'
video=$(find "$SCRATCH/served" -name '*.mp4' -print -quit)
echo "video_file_fps $(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$video")"
