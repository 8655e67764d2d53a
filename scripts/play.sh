#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and starts it in a window.
# Extra arguments go to the game (for example --headless --frames 600).
# When nothing listens at the leaderboard address of the game's settings, a local leaderboard
# service is started for the session (board in build/leaderboard/board.db) and stopped after it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target quillmoor quillmoor-leaderboard

settings=assets/packaged/leaderboard.json
setting() { sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p" "$settings"; }
address="$(setting serviceUrl | sed -n 's#^http://\(127\.0\.0\.1:[0-9]*\)/*$#\1#p')"
service=""
if [ -n "$address" ] && ! (exec 3<>"/dev/tcp/${address%:*}/${address#*:}") 2>/dev/null; then
  mkdir -p build/leaderboard
  config=build/leaderboard/leaderboard.conf
  (umask 077; printf 'listen = %s\nstore = sqlite:%s\nread-code = %s\nwrite-code = %s\n' "$address" \
    "$PWD/build/leaderboard/board.db" "$(setting leaderboardPublicCode)" "$(setting leaderboardPrivateCode)" >"$config")
  ./build/bin/quillmoor-leaderboard --config "$config" 2>>build/leaderboard/service.log &
  service=$!
  echo "play: leaderboard service on $address (log in build/leaderboard/service.log)"
fi
status=0
./build/bin/quillmoor "$@" || status=$?
if [ -n "$service" ]; then kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; fi
exit "$status"
