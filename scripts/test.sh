#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviourSanitizer, warnings as errors,
# and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD=build/asan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWP_SANITIZE=ON -DWP_WERROR=ON -DWP_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/check-install.sh "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 300
