#!/usr/bin/env bash
# The real program on a private X server: the server going away, the window destroyed
# by another client, and SIGTERM each end the run like "Programmende" at once, with the
# statistics saved; only SIGTERM, which asks the program to end, gives exit code 0.
# Before the signal, F11 without a window manager letterboxes the picture into the
# window's real size (checked pixel by pixel with ImageMagick's import, which the set-up installs).
# Each step waits for what it needs to see (the window, its picture, the letterbox),
# polling with a time limit, never for a fixed time.
# Usage: display_test.sh PROGRAM   (skipped, code 77, without Xvfb, xdotool or import)
set -u
program=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null || exit 77
# A sanitizer build: what SDL still holds at such an end is no leak of the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

# Runs the command every 0.1 s until it succeeds (true) or ten seconds have passed.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The window shows a picture: some pixel of it is not black.
shows_picture() {
  [ "$(import -window "$1" -format '%[fx:maxima]' info: 2>/dev/null)" = 1 ]
}
# The colour of one pixel of the screen, #RRGGBB.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}'
}
# After F11, without a window manager, the window covers the screen and the picture is
# letterboxed into it, three times enlarged: 960 x 600 at (32, 84). Prints what differs.
letterbox_wrong() {
  local geometry spot x y what colour seen wrong=
  geometry=$(xdotool getwindowgeometry --shell "$1" | tr '\n' ' ')
  case $geometry in
  *X=0*Y=0*WIDTH=1024*HEIGHT=768*) ;;
  *) wrong="window at $geometry, not over the screen" ;;
  esac
  for spot in 512,83,black 512,84,picture 512,683,picture 512,684,black 31,300,black \
    32,300,picture; do
    IFS=, read -r x y what <<<"$spot"
    colour=$(pixel "$x" "$y")
    seen=picture
    [ "$colour" = "#000000" ] && seen=black
    [ "$seen" = "$what" ] || wrong="$wrong pixel ($x, $y) is $colour, expected $what;"
  done
  echo "$wrong"
}
letterboxed() { [ -z "$(letterbox_wrong "$1")" ]; }

for way in server window signal; do
  run="$work/$way"
  mkdir "$run"
  # Xvfb chooses a free display and writes its number to descriptor 3. Servers
  # started at the same moment by other tests may choose the same one: the one that
  # loses ends at once and is started again.
  for _ in 1 2 3 4 5; do
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do
      [ -s "$run/display" ] || ! kill -0 "$server" 2>/dev/null && break
      sleep 0.1
    done
    [ -s "$run/display" ] && break
  done
  export DISPLAY=":$(cat "$run/display")"
  (cd "$run" && SDL_AUDIODRIVER=dummy exec "$program") >"$run/out" 2>"$run/err" &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^Zirpel$' | head -n 1)
  # The desktop is presented by its loop's first idle pass: the loop is running.
  if [ -z "$window" ] || ! wait_for shows_picture "$window"; then
    echo "$way: the program's window never showed its picture"
    failed=1
  fi
  case $way in
  server) kill "$server" ;;
  window) xdotool windowclose "$window" ;;
  signal)
    xdotool windowfocus --sync "$window" key F11
    if ! wait_for letterboxed "$window"; then
      echo "F11: $(letterbox_wrong "$window")"
      failed=1
    fi
    kill -TERM "$program_pid"
    ;;
  esac
  # Ending must not hang: give it ten seconds, then stop it for good.
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$program_pid" 2>/dev/null
  wait "$program_pid"
  code=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=
  expected=1
  [ $way = signal ] && expected=0
  size=$(stat -c %s "$run/ZIRPEL.STS" 2>/dev/null || echo none)
  if [ "$code" != "$expected" ] || [ "$size" != 926 ]; then
    echo "$way: exit code $code (expected $expected), ZIRPEL.STS: $size bytes (expected 926)"
    cat "$run/err"
    failed=1
  else
    echo "$way: exit code $code, ZIRPEL.STS saved"
  fi
done
exit $failed
