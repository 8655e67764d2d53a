#!/usr/bin/env bash
# The game in a real window on a virtual X server: it maps, draws the demo scene, and a click
# sent by xdotool reaches the scene through SDL's events and the input system.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x1100x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

"$game" --frames 100000 --seed 3 --data "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
wid="$(timeout 20 xdotool search --sync --name '^Quillmoor$' | head -1)"
[ -n "$wid" ] || { echo "no window"; cat "$work/game.log"; exit 1; }
sleep 1
size="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
[ "$size" = "540x960" ] || { echo "window size $size"; exit 1; }

xdotool mousemove --window "$wid" 270 400 click 1
for _ in $(seq 50); do grep -q "Confetti from the pointer" "$work/game.log" && break; sleep 0.1; done
grep "Confetti from the pointer" "$work/game.log" || { echo "the click did not reach the scene"; cat "$work/game.log"; exit 1; }
# The window's y runs down, the engine's screen points up: the press lands at y = 960 - 400.
grep -q "Confetti from the pointer at 270, 560" "$work/game.log" || { echo "the click landed elsewhere"; exit 1; }

import -window "$wid" "$work/shot.png"
corner="$(convert "$work/shot.png" -format '%[pixel:p{4,4}]' info:)"
echo "corner pixel $corner"
case "$corner" in
  "srgb(36,65,79)"|"#24414F"*) ;;
  *) echo "the window does not show the demo background"; exit 1 ;;
esac
echo "window test passed"
