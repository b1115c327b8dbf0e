# Shared by run.sh and offer-update.sh (sourced, not run): where the demo's build, served folder
# and remembered revision live. Expects HERE to be the repository's root.
BUILD="$HERE/build/release"
PACK_TOOL="$BUILD/tools/pack/wordpacks-pack"
RUN_DIR="${XDG_RUNTIME_DIR:-/tmp}/wordpacks-demo-$(id -u)"
SERVED="$RUN_DIR/served"
# The newest demo revision offered so far; run.sh offers it again after a restart.
OFFERED_FILE="$RUN_DIR/offered-revision"

build_release() {
  bash "$HERE/scripts/deps.sh"
  cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_TESTS=OFF >/dev/null
  cmake --build "$BUILD" --parallel "$(nproc)"
}

offered_revision() {
  local revision=1
  if [[ -f "$OFFERED_FILE" ]]; then revision="$(cat "$OFFERED_FILE")"; fi
  [[ "$revision" == 1 || "$revision" == 2 ]] || revision=1
  echo "$revision"
}

offer_revision() {
  mkdir -p "$RUN_DIR"
  bash "$HERE/tools/pack/build-demo.sh" "$SERVED" "$PACK_TOOL" "$1" >/dev/null
  echo "$1" >"$OFFERED_FILE"
}
