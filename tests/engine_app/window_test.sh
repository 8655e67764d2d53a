#!/usr/bin/env bash
# The demo scene in a real window on a virtual X server: it maps and draws, and clicks and keys
# sent by xdotool reach the scene and its user interface through SDL's events: a press on the
# board throws confetti, the Tint button repaints the background (the next screenshot shows it),
# the Shuffle button reports its click, and text typed into the caption field is submitted.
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

fail() {
  echo "FAIL: $*"
  echo "--- game log"
  cat "$work/game.log" || true
  exit 1
}

# Waits up to 5 s for a line of the game's log that matches the extended pattern.
wait_for_log() {
  for _ in $(seq 50); do
    grep -Eq "$1" "$work/game.log" && return 0
    sleep 0.1
  done
  return 1
}

shot() { import -window "$wid" "$1"; }

# The share of the pixels in the top margin strip (above the title panel, where nothing of the
# world ever moves) that have exactly this colour.
strip_share() {
  convert "$1" -crop 540x10+0+0 +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:mean]' info:
}

# Whether the first argument is a number no smaller than the second.
at_least() {
  [[ "$1" =~ ^[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?$ ]] || return 1
  awk -v v="$1" -v min="$2" 'BEGIN { exit !(v + 0 >= min + 0) }'
}

# Takes screenshots until the strip shows the colour (up to 5 s); the last one stays in $1.
wait_for_strip() {
  for _ in $(seq 25); do
    shot "$1"
    at_least "$(strip_share "$1" "$2")" 0.95 && return 0
    sleep 0.2
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 800x1100x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

"$game" --demo --frames 100000 --seed 3 --data "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
wid="$(timeout 20 xdotool search --sync --name '^Quillmoor$' | head -1)"
[ -n "$wid" ] || fail "no window"
size="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
[ "$size" = "540x960" ] || fail "window size $size"

# The demo's own background around the title panel: the window shows the demo scene.
background="#24414F"
wait_for_strip "$work/before.png" "$background" || fail "the window does not show the demo background"
corner="$(convert "$work/before.png" -format '%[pixel:p{4,4}]' info:)"
echo "corner pixel $corner"

# Window points are the interface's reference points (1080 x 1920) halved, y running down.
# The board fills reference y 360..1300; the control panel holds the Shuffle button at
# (310, 1550), the Tint button at (770, 1550) and the caption field at (540, 1800).
xdotool mousemove --window "$wid" 270 400 click 1
wait_for_log "Confetti from the pointer" || fail "the click did not reach the scene"
# The window's y runs down, the engine's screen points up: the press lands at y = 960 - 400.
grep -q "Confetti from the pointer at 270, 560" "$work/game.log" || fail "the click landed elsewhere"

xdotool mousemove --window "$wid" 385 775 click 1
wait_for_log "Demo button Tint clicked: background #[0-9A-F]{6}" || fail "the Tint button did not report a click"
tint="$(grep -Eo "Demo button Tint clicked: background #[0-9A-F]{6}" "$work/game.log" | head -1 | grep -Eo "#[0-9A-F]{6}")"
echo "tint $tint"
[ "$tint" != "$background" ] || fail "the Tint button kept the background"
wait_for_strip "$work/after.png" "$tint" || fail "the screenshot after the Tint click does not show $tint"
# Pixel by pixel, the strip before and after the click differ.
convert "$work/before.png" -crop 540x10+0+0 +repage "$work/before-strip.png"
convert "$work/after.png" -crop 540x10+0+0 +repage "$work/after-strip.png"
changed="$(compare -metric AE "$work/before-strip.png" "$work/after-strip.png" null: 2>&1 || true)"
echo "strip pixels changed by the Tint click: $changed"
at_least "$changed" 5000 || fail "only $changed of 5400 strip pixels changed"

xdotool mousemove --window "$wid" 155 775 click 1
wait_for_log "Demo button Shuffle clicked" || fail "the Shuffle button did not report a click"

# A press on the user interface does not reach the world behind it.
confetti="$(grep -c "Confetti from the pointer" "$work/game.log")"
[ "$confetti" = 1 ] || fail "presses on the buttons threw confetti ($confetti presses reached the world)"

xdotool mousemove --window "$wid" 270 900 click 1
xdotool type --delay 20 "Pie time"
xdotool key Return
wait_for_log "Demo caption: Pie time$" || fail "the typed caption was not submitted"
echo "window test passed"
