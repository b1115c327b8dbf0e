#!/usr/bin/env bash
# Builds the application, the pack web service and the demo pack, starts the service on 127.0.0.1
# with a credential made for this run, and starts the application configured for it.
# Extra arguments go to the application (e.g. --screenshot start.png --frames 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"

RUN_DIR="${XDG_RUNTIME_DIR:-/tmp}/wordpacks-demo-$(id -u)"
SERVED="$RUN_DIR/served"
mkdir -p "$RUN_DIR"

if [[ -x "$BUILD/tools/pack/wordpacks-pack" && -f tools/pack/build-demo.sh ]]; then
  bash tools/pack/build-demo.sh "$SERVED" "$BUILD/tools/pack/wordpacks-pack" >/dev/null
  echo "The demo pack's first revision is offered. To offer its second revision while the application runs:" >&2
  echo "  bash tools/pack/build-demo.sh \"$SERVED\" $BUILD/tools/pack/wordpacks-pack 2" >&2
fi

SERVER_PID=""
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then kill "$SERVER_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [[ -x "$BUILD/tools/server/wordpacks-server" && -d "$SERVED" ]]; then
  # A fresh credential for this run, handed to both sides through the environment only.
  WORDPACKS_SERVER_CREDENTIAL="$(head -c 24 /dev/urandom | base64 | tr -d '/+=')"
  export WORDPACKS_SERVER_CREDENTIAL
  export WORDPACKS_CONTENTAPICLIENT_CREDENTIAL="$WORDPACKS_SERVER_CREDENTIAL"
  PORT="${WORDPACKS_DEMO_PORT:-8765}"
  "$BUILD/tools/server/wordpacks-server" --host 127.0.0.1 --port "$PORT" --root "$SERVED" &
  SERVER_PID=$!
  export WORDPACKS_CONTENTAPICLIENT_BASEADDRESS="http://127.0.0.1:$PORT"
  sleep 0.5
fi

ARGS=("$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && " ${ARGS[*]-} " != *" --screenshot "* && " ${ARGS[*]-} " != *" --headless "* ]]; then
  echo "No display found. To see the start screen without one, run:" >&2
  echo "  bash scripts/run.sh --screenshot start.png --frames 30" >&2
  exit 1
fi

"$BUILD/app/wordpacks" "${ARGS[@]+"${ARGS[@]}"}"
