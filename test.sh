#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: as built, and once
# under AddressSanitizer and UndefinedBehaviorSanitizer; then the browser build and
# a short fixed run of the loaders' fuzz targets (clang's libFuzzer).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

"$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZIRPEL_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

# The browser build, its page driven by a headless Chromium.
"$root/scripts/setup.sh" --web "$root/build-web"
node "$root/tests/web/browser_test.js" "$root/build-web/site"

# A short fixed run of the loaders' fuzz targets.
"$root/scripts/fuzz.sh" 2000
