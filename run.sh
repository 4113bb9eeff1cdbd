#!/usr/bin/env bash
# Builds the program and its data if needed and starts it in the current directory
# (its statistics file ZIRPEL.STS lives there). Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
ZIRPEL_TARGET=zirpel "$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/bin/zirpel" "$@"
