#!/usr/bin/env bash
# The real application in a window under a virtual display (Xvfb): the CPU it uses while nothing
# happens, its resident memory, and how long the first complete frame takes.
#
#   bash bench/render/window-idle.sh BUILD_DIR [SCENE]     (SCENE: a --scene name; default the start scene)
#
# Prints, for one run:
#   first_window_frame_ms  median over 5 launches of the wall time of `--frames 1` in the window:
#                          launch, the first frame drawn and presented, and quitting
#   first_png_frame_ms     the same for `--screenshot --frames 1` (PNG encoding included)
#   idle_cpu_pct           CPU time of the window process over 10 s after 3 s of settling, in % of
#                          one core
#   rss_mb                 its resident memory at the end of those 10 s, and rss_own_mb the same
#                          without the mappings of the OpenGL driver (under Xvfb, Mesa's software
#                          rasteriser with LLVM, which SDL's accelerated renderer loads)
# Needs Xvfb (package xvfb). Run a Release build.
set -euo pipefail
BUILD=${1:?build folder}
SCENE=${2:-}
APP="$BUILD/app/wordpacks"
SCENE_ARGS=()
if [[ -n "$SCENE" ]]; then SCENE_ARGS=(--scene "$SCENE"); fi

# Every run gets folders of its own, so nothing of the user's is read or written.
SCRATCH=$(mktemp -d)
export XDG_DATA_HOME="$SCRATCH/data" XDG_CONFIG_HOME="$SCRATCH/config" XDG_CACHE_HOME="$SCRATCH/cache"
XVFB_PID=""
APP_PID=""
cleanup() {
  if [[ -n "$APP_PID" ]]; then kill "$APP_PID" 2>/dev/null || true; fi
  if [[ -n "$XVFB_PID" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

DISPLAY_NUMBER=${WP_XVFB_DISPLAY:-97}
Xvfb ":$DISPLAY_NUMBER" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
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
echo "first_window_frame_ms $(DISPLAY=":$DISPLAY_NUMBER" median_ms "$APP" "${SCENE_ARGS[@]+"${SCENE_ARGS[@]}"}" --frames 1)"
echo "first_png_frame_ms $(median_ms "$APP" "${SCENE_ARGS[@]+"${SCENE_ARGS[@]}"}" --screenshot "$SCRATCH/first.png" --frames 1)"

DISPLAY=":$DISPLAY_NUMBER" "$APP" "${SCENE_ARGS[@]+"${SCENE_ARGS[@]}"}" >/dev/null 2>&1 &
APP_PID=$!
sleep 3

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status")
driver_kb=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = ($6 ~ /(libLLVM|_dri\.so|libGL|libgallium|libglapi)/) } /^Rss:/ && lib { kb += $2 } END { print kb + 0 }' "/proc/$APP_PID/smaps")
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "idle_cpu_pct %.2f\n", 100 * t / hz / 10 }'
awk -v kb="$rss_kb" -v d="$driver_kb" 'BEGIN { printf "rss_mb %.1f\nrss_own_mb %.1f\n", kb / 1024, (kb - d) / 1024 }'
