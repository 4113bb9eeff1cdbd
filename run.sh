#!/usr/bin/env bash
# Builds Zirpel if needed and starts it in the current directory
# (its statistics file ZIRPEL.STS lives there).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/zirpel" "$@"
