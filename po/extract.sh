#!/usr/bin/env bash
# Writes the template of the program's catalogue (every text its sources pass to
# Tr, TrIn, TrConsole or TrLater, German in UTF-8) to the file given.
# Usage: po/extract.sh OUTPUT.pot
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
find app course engine gfx gui platform sending stats support training web -name '*.cpp' -o -name '*.h' |
  LC_ALL=C sort >"$1.files"
# The texts hold "\r" line breaks, as the screen's text blocks take them.
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Tr:1 --keyword=TrIn:1c,2 \
  --keyword=TrConsole:1 --keyword=TrLater:1 --no-location --sort-output \
  -o "$1" -f "$1.files" 2> >(grep -v "should not contain the '\\\\r' escape sequence" >&2)
rm "$1.files"
