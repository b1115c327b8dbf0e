#!/usr/bin/env bash
# The tests that run worker threads (video decoding and sound, downloads, installation, the pack web
# service), built with ThreadSanitizer in a build folder of their own and run by their CTest label
# "threads". Exits non-zero when a test fails or a data race is reported.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD=build/tsan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWP_TSAN=ON -DWP_WERROR=ON -DWP_TESTS=ON
# Only the labelled test programs and what they need.
cmake --build "$BUILD" --parallel "$(nproc)" --target \
  wp_engine_media_tests wp_engine_net_tests wp_content_data_tests wp_tools_server_tests wp_content_packs_tests wp_screens_start_tests \
  wp_screens_learning_tests wp_screens_editors_tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
# Left out: a bound on the service's peak memory, which ThreadSanitizer's shadow memory multiplies
# (it runs in the ASan+UBSan build).
ctest --test-dir "$BUILD" --label-regex '^threads$' \
  --exclude-regex '^PackServerHostileTest\.ABodyWithoutTheCredentialIsRefusedBeforeItIsRead$' \
  --output-on-failure --parallel "$(nproc)" --timeout 300
