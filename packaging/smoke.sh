#!/usr/bin/env bash
# Checks what a user and a packager get from a build: the Debian package made by
# CPack and an installation with --prefix and DESTDIR. Each is unpacked in a
# scratch directory and started from an unrelated directory.
# Usage: packaging/smoke.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
version=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The installed tree under $1 (a prefix) holds every file a desktop needs.
check_files() {
  local p=$1
  for f in bin/zirpel share/zirpel/system.chr share/zirpel/std256.spr \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/man/man1/zirpel.1.gz share/man/de/man1/zirpel.1.gz share/locale/en/LC_MESSAGES/zirpel.mo \
    share/doc/zirpel/copyright share/doc/zirpel/changelog.gz; do
    [ -f "$p/$f" ] || fail "$p/$f missing"
  done
  for size in 16 32 48 64 128 256; do
    local icon=$p/share/icons/hicolor/${size}x$size/apps/zirpel.png
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "$icon"
  done
  desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "AppStream metadata"
  ! grep -q -a -e "$build" -e "$source_dir" "$p/bin/zirpel" || fail "a build path in the binary"
}

# The program under $1 runs from a directory of its own: the informational options
# write nothing; started, it finds its data and saves its statistics where it runs.
check_runs() {
  local zirpel=$1 dir
  dir=$(mktemp -d "$scratch/cwd.XXXXXX")
  (
    cd "$dir"
    [ "$("$zirpel" --version)" = "zirpel $version" ] || fail "--version"
    "$zirpel" --help | grep -q -- "--user" || fail "--help"
    "$zirpel" --user --bogus --help | grep -q -- "--user" || fail "--help with other arguments"
    # German in the C locale, English from the installed catalogue for any other.
    local status=0 lang usage
    for lang in "C Aufruf" "en_GB.UTF-8 Usage" "fr_FR.UTF-8 Usage"; do
      usage=${lang#* }
      status=0
      LC_ALL=${lang% *} "$zirpel" --bogus >out.txt 2>err.txt || status=$?
      [ "$status" = 2 ] && [ ! -s out.txt ] && grep -q "^$usage: zirpel" err.txt ||
        fail "an unknown option under LC_ALL=${lang% *}: exit status $status, \"$usage\" on stderr expected"
    done
    LC_ALL=C "$zirpel" --language en --help | grep -q "^Usage: zirpel" || fail "--language en"
    rm out.txt err.txt
    [ -z "$(ls -A)" ] || fail "the command line options wrote a file: $(ls -A)"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$zirpel" >out.txt 2>&1 &
    local pid=$!
    sleep 1
    kill -TERM "$pid" 2>/dev/null || fail "the program ended by itself: $(cat out.txt)"
    wait "$pid" || fail "exit status $? after SIGTERM: $(cat out.txt)"
    [ -s ZIRPEL.STS ] || fail "no statistics file written"
  )
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
deb=$(ls "$scratch"/package/zirpel_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"
# Debian's own checks of a package: no error, no warning (a changelog, the hardening
# of the binary, line lengths, ...).
lintian --fail-on error,warning "$deb" ||
  fail "lintian"
# The release the package, CHANGELOG.md and the AppStream metadata name is one.
release=$(sed -n 's/^## \([0-9][^ ]*\) (\([0-9-]*\)).*/\1 \2/p' "$source_dir/CHANGELOG.md" | head -n 1)
[ "${release% *}" = "$version" ] || fail "CHANGELOG.md names release ${release% *}, not $version"
grep -q "<release version=\"$version\" date=\"${release#* }\">" \
  "$source_dir/packaging/$id.metainfo.xml" || fail "the AppStream release is not $release"
dpkg-deb -x "$deb" "$scratch/root"
check_files "$scratch/root/usr"
check_runs "$scratch/root/usr/bin/zirpel"
echo "package $(basename "$deb"): installs, starts from elsewhere"

DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /opt/zirpel >/dev/null
check_files "$scratch/destdir/opt/zirpel"
check_runs "$scratch/destdir/opt/zirpel/bin/zirpel"
echo "cmake --install with --prefix and DESTDIR: installs, starts from elsewhere"
