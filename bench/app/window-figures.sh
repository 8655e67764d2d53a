#!/usr/bin/env bash
# The game in a real window under Xvfb, as a player would leave it: resident memory after every
# screen and three levels played to their wins (the bot's taps), and the CPU a level in play takes
# when left alone for 4 s.
#
#   bench/app/window-figures.sh [BUILD_DIR]      (default: build)
#
# Needs Xvfb (scripts/setup.sh installs it). Prints: visit_rss_mb=N visit_peak_mb=N play_cpu_percent=N
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d -t window-figures.XXXXXX)
display=$(( 500 + RANDOM % 300 ))
Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy QUILLMOOR_RESOURCE_ROOT="$build/resources"

# Every screen, then levels 1-3 to their wins with the bot's taps (the board is centred, 60 pixels
# a cell in a 540 x 960 window), home and the map again.
python3 - "$build" "$work" <<'PY'
import json, subprocess, sys
build, work = sys.argv[1], sys.argv[2]
lines = []
click = lambda t, x, y: lines.append(f"at {t:.2f} click {round(x)} {round(y)}")
click(1.6, 205, 700); lines.append("at 3.1 key escape")      # daily reward
click(4.0, 335, 700); click(5.1, 270, 510); click(6.0, 510, 66)  # settings, leaderboard
click(6.5, 270, 800); click(8.6, 510, 66)                   # shop
click(10.1, 270, 570); click(12.6, 192, 600); click(13.6, 270, 565)  # map, first stop, Start
click(16.5, 270, 200); click(17.0, 270, 200)                # the first-play hints
t = 18.0
for level in (1, 2, 3):
    path = f"{build}/resources/Levels/Level_{level}.json"
    trace = f"{work}/bot{level}.jsonl"
    subprocess.run([f"{build}/bin/quillmoor-play", "--level", path, "--bot", "--trace", trace, "--data", f"{work}/bot{level}"],
                   check=True, stdout=subprocess.DEVNULL)
    width = json.load(open(path))["gridData"]["gridWidth"]
    for line in open(trace):
        r = json.loads(line)
        if "tap" not in r: continue
        click(t, 270 + (r["tap"][0] - (width - 1) / 2) * 60, 480 - (1.4 - r["tap"][1]) * 60)
        t += 1.0
        if r["state"] == "Ingame_CompleteLevel": break
    if level < 3: click(t + 3.5, 340, 645)                   # Next
    t += 7.0
click(t - 3.5, 200, 645); click(t + 1.0, 270, 570)           # Home, the map again
lines.append(f"at {t + 4.0:.2f} quit")
open(f"{work}/visit.txt", "w").write("\n".join(lines) + "\n")
PY
"$build/bin/quillmoor" --data "$work/visit-data" --events "$work/visit.txt" >"$work/visit.log" 2>&1 &
game=$!
: >"$work/rss.txt"
while kill -0 "$game" 2>/dev/null; do
  awk '/VmRSS/ {print $2}' "/proc/$game/status" 2>/dev/null >>"$work/rss.txt" || true
  sleep 0.25
done
levels=$(grep -c "view ENDGAME_VIEW shown" "$work/visit.log" || true)
[ "$levels" = 3 ] || { echo "the visit did not end three levels ($levels); see $work/visit.log"; trap - EXIT; exit 1; }

# A level in play, left alone.
printf 'at 1.6 click 270 570\nat 4 click 192 600\nat 4.5 click 270 565\nat 7.5 click 270 200\nat 8 click 270 200\nat 30 quit\n' >"$work/play.txt"
"$build/bin/quillmoor" --data "$work/play-data" --events "$work/play.txt" >"$work/play.log" 2>&1 &
game=$!
sleep 11
a=$(awk '{print $14 + $15}' "/proc/$game/stat"); t0=$(date +%s.%N)
sleep 4
b=$(awk '{print $14 + $15}' "/proc/$game/stat"); t1=$(date +%s.%N)
kill "$game"; wait "$game" 2>/dev/null || true
python3 - "$work/rss.txt" "$a" "$b" "$t0" "$t1" "$(getconf CLK_TCK)" <<'PY'
import sys
rss = [int(v) for v in open(sys.argv[1]) if v.strip()]
a, b, t0, t1, tick = map(float, sys.argv[2:])
print(f"visit_rss_mb={rss[-1] / 1024:.1f} visit_peak_mb={max(rss) / 1024:.1f} play_cpu_percent={100 * (b - a) / tick / (t1 - t0):.1f}")
PY
