#!/usr/bin/env bash
# Every text the program's sources look up is in each language's catalogue and
# translated there, none left fuzzy or untranslated, and every catalogue compiles
# with msgfmt's checks (the %s of each text kept in its translation).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pot=$(mktemp)
trap 'rm -f "$pot"' EXIT
"$root/po/extract.sh" "$pot"
status=0
for language in $(grep '^[a-z]' "$root/po/LINGUAS"); do
  po=$root/po/$language.po
  stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1)
  echo "$language: $stats"
  case $stats in
  *untranslated* | *fuzzy*) echo "FAIL: $language.po has untranslated or fuzzy texts"; status=1 ;;
  esac
  msgcmp "$po" "$pot" || { echo "FAIL: texts of the sources missing in $language.po"; status=1; }
  # A text no source looks up any more is left over.
  if msgcomm --less-than=2 --unique "$po" "$pot" -o - 2>/dev/null | grep -q '^msgid "[^"]'; then
    echo "FAIL: $language.po holds texts no source uses:"
    msgcomm --less-than=2 --unique "$po" "$pot" -o - | grep '^msgid\|^msgctxt'
    status=1
  fi
done
exit $status
