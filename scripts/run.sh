#!/usr/bin/env bash
# Builds the application, the pack web service and the demo pack, starts the service on 127.0.0.1
# (on a free port) with a credential made for this run, and starts the application configured for
# it. Runs from any folder; extra arguments go to the application, and relative paths in them
# (--screenshot start.png, --data-dir DIR) are taken from the folder the command was run in.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CALLER_DIR="$PWD"
source "$HERE/scripts/demo-common.sh"
ARGS=("$@")

# Without a display only the offscreen options show anything: say so before building anything.
offscreen_asked() {
  local arg
  for arg in "${ARGS[@]+"${ARGS[@]}"}"; do
    case "$arg" in --screenshot | --screenshot=* | --headless) return 0 ;; esac
  done
  return 1
}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && ! offscreen_asked; then
  echo "No display found. To see the start screen without one, write it to a picture:" >&2
  echo "  bash $HERE/scripts/run.sh --screenshot start.png --frames 30" >&2
  exit 1
fi

build_release

SERVER_PID=""
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then kill "$SERVER_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

# True when something accepts connections on the port of 127.0.0.1.
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if [[ -x "$PACK_TOOL" && -x "$BUILD/tools/server/wordpacks-server" ]]; then
  REVISION="$(offered_revision)"
  offer_revision "$REVISION"
  echo "The demo pack's revision $REVISION is offered." >&2
  if [[ "$REVISION" == 1 ]]; then
    echo "To offer its second revision (also while the application runs), from any folder:" >&2
    echo "  bash $HERE/scripts/offer-update.sh" >&2
  fi

  # A fresh credential for this run, handed to both sides through the environment only.
  WORDPACKS_SERVER_CREDENTIAL="$(head -c 24 /dev/urandom | base64 | tr -d '/+=')"
  export WORDPACKS_SERVER_CREDENTIAL
  export WORDPACKS_CONTENTAPICLIENT_CREDENTIAL="$WORDPACKS_SERVER_CREDENTIAL"
  # The default port, or the next free one when another program holds it.
  PORT="${WORDPACKS_DEMO_PORT:-8765}"
  for _ in $(seq 1 20); do
    if port_answers "$PORT"; then
      PORT=$((PORT + 1))
      continue
    fi
    "$BUILD/tools/server/wordpacks-server" --host 127.0.0.1 --port "$PORT" --root "$SERVED" &
    SERVER_PID=$!
    for tick in $(seq 1 50); do
      if port_answers "$PORT" || ! kill -0 "$SERVER_PID" 2>/dev/null; then break; fi
      sleep 0.1
    done
    if kill -0 "$SERVER_PID" 2>/dev/null && port_answers "$PORT"; then break; fi
    cleanup
    SERVER_PID=""
    PORT=$((PORT + 1))
  done
  if [[ -z "$SERVER_PID" ]]; then
    echo "Could not start the pack web service on any port from ${WORDPACKS_DEMO_PORT:-8765}; the application starts without it." >&2
  else
    echo "The pack web service listens on http://127.0.0.1:$PORT" >&2
    export WORDPACKS_CONTENTAPICLIENT_BASEADDRESS="http://127.0.0.1:$PORT"
  fi
fi

cd "$CALLER_DIR"
"$BUILD/app/wordpacks" "${ARGS[@]+"${ARGS[@]}"}"
