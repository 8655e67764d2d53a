#!/usr/bin/env bash
# The demo scene in a real window on a virtual X server: it maps and draws, and clicks and keys
# sent by xdotool reach the scene and its user interface through SDL's events: a press on the
# board throws confetti, the Tint button repaints the background (the next screenshot shows it),
# the Shuffle button reports its click, dragging the drift slider's knob to its end fills the
# track and changes its label, and text typed into the caption field is submitted.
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

# Takes screenshots into the file until the check (a command, given the file last) passes,
# for up to 5 s; the last screenshot stays in the file.
wait_for_shot() {
  local file="$1"
  shift
  for _ in $(seq 50); do
    shot "$file"
    "$@" "$file" && return 0
    sleep 0.1
  done
  return 1
}

# Whether the first argument is a number no smaller than the second.
at_least() {
  [[ "$1" =~ ^[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?$ ]] || return 1
  awk -v v="$1" -v min="$2" 'BEGIN { exit !(v + 0 >= min + 0) }'
}

# The top margin strip, above the title panel, where nothing of the world ever moves.
strip() { convert "$1" -crop 540x10+0+0 +repage "$2"; }

# Whether at least 95 % of the strip's pixels have exactly the colour.
strip_is() {
  at_least "$(convert "$2" -crop 540x10+0+0 +repage -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:mean]' info:)" 0.95
}

# The red and green of the pixel at x, y.
red_green() { convert "$3" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)]" info:; }

# Whether the pixel at x, y is more green than red: the slider's fill, not its brown track.
green_at() { awk -v rg="$(red_green "$1" "$2" "$3")" 'BEGIN { split(rg, c, " "); exit !(c[2] > c[1] + 40) }'; }

# Whether the cream slider knob at x, y shows its pressed tint (darker).
pressed_at() { awk -v rg="$(red_green "$1" "$2" "$3")" 'BEGIN { split(rg, c, " "); exit !(c[1] < 225) }'; }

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
wait_for_shot "$work/before.png" strip_is "$background" || fail "the window does not show the demo background"
corner="$(convert "$work/before.png" -format '%[pixel:p{4,4}]' info:)"
echo "corner pixel $corner"

# Window points are the interface's reference points (1080 x 1920) halved, y running down.
# The board fills reference y 360..1300; the control panel holds the Shuffle button at
# (310, 1550), the Tint button at (770, 1550), the drift label over x 100..400 and the slider's
# knob, at a third of the way along x 440..940, at y 1680, and the caption field at (540, 1800).
xdotool mousemove --window "$wid" 270 400 click 1
wait_for_log "Confetti from the pointer" || fail "the click did not reach the scene"
# The window's y runs down, the engine's screen points up: the press lands at y = 960 - 400.
grep -q "Confetti from the pointer at 270, 560" "$work/game.log" || fail "the click landed elsewhere"

xdotool mousemove --window "$wid" 385 775 click 1
wait_for_log "Demo button Tint clicked: background #[0-9A-F]{6}" || fail "the Tint button did not report a click"
tint="$(grep -Eo "Demo button Tint clicked: background #[0-9A-F]{6}" "$work/game.log" | head -1 | grep -Eo "#[0-9A-F]{6}")"
echo "tint $tint"
[ "$tint" != "$background" ] || fail "the Tint button kept the background"
wait_for_shot "$work/after.png" strip_is "$tint" || fail "the screenshot after the Tint click does not show $tint"
# Pixel by pixel, the strip before and after the click differ.
strip "$work/before.png" "$work/before-strip.png"
strip "$work/after.png" "$work/after-strip.png"
changed="$(compare -metric AE "$work/before-strip.png" "$work/after-strip.png" null: 2>&1 || true)"
echo "strip pixels changed by the Tint click: $changed"
at_least "$changed" 5000 || fail "only $changed of 5400 strip pixels changed"

xdotool mousemove --window "$wid" 155 775 click 1
wait_for_log "Demo button Shuffle clicked" || fail "the Shuffle button did not report a click"

# A press on the user interface does not reach the world behind it.
confetti="$(grep -c "Confetti from the pointer" "$work/game.log")"
[ "$confetti" = 1 ] || fail "presses on the buttons threw confetti ($confetti presses reached the world)"

# Each step of the drag waits for the screen to show the one before, as a hand is slower than
# a frame.
shot "$work/slider-before.png"
green_at 440 840 "$work/slider-before.png" && fail "the slider's track is filled before the drag"
pressed_at 303 828 "$work/slider-before.png" && fail "the slider's knob looks pressed before the press"
xdotool mousemove --window "$wid" 303 840 mousedown 1
wait_for_shot "$work/slider-pressed.png" pressed_at 303 828 || fail "the press on the knob does not show"
xdotool mousemove --window "$wid" 400 840
wait_for_shot "$work/slider-dragging.png" green_at 380 840 || fail "the knob did not follow the pointer"
xdotool mousemove --window "$wid" 480 840
wait_for_shot "$work/slider-after.png" green_at 440 840 || fail "dragging the knob to the end did not fill the track"
xdotool mouseup 1
convert "$work/slider-before.png" -crop 150x40+50+820 +repage "$work/label-before.png"
convert "$work/slider-after.png" -crop 150x40+50+820 +repage "$work/label-after.png"
relabelled="$(compare -metric AE "$work/label-before.png" "$work/label-after.png" null: 2>&1 || true)"
echo "drift label pixels changed by the drag: $relabelled"
at_least "$relabelled" 20 || fail "the drift label did not change with the slider"

xdotool mousemove --window "$wid" 270 900 click 1
xdotool type --delay 20 "Pie time"
xdotool key Return
wait_for_log "Demo caption: Pie time$" || fail "the typed caption was not submitted"
echo "window test passed"
