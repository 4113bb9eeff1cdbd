#!/usr/bin/env bash
# Builds the browser version of Zirpel and serves it on http://localhost:8000/
# (another port as the first argument). The folder it serves, build-web/site,
# is the whole program: copy it to any web server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
"$root/scripts/setup.sh" --web "$root/build-web"
echo "Zirpel im Browser: http://localhost:$port/"
cd "$root/build-web/site"
exec python3 -m http.server "$port" --bind 127.0.0.1
