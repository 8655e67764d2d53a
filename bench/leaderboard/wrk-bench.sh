#!/usr/bin/env bash
# Load figures for quillmoor-leaderboard on loopback with wrk: requests per second and p50/p99
# latency for reads of a 10,000-entry board and for submissions, on SQLite, on PostgreSQL, and for
# two instances sharing one PostgreSQL database. The PostgreSQL cluster is a throw-away one in a
# temporary folder, with its default (durable) settings.
#
#   bash bench/leaderboard/wrk-bench.sh [BUILD_DIR]      (environment: DURATION=10s CONNECTIONS=32)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
service="$build/bin/quillmoor-leaderboard"
duration="${DURATION:-10s}"
connections="${CONNECTIONS:-32}"
threads=4
command -v wrk >/dev/null || { echo "wrk is missing: bash scripts/setup.sh installs it" >&2; exit 1; }
[ -x "$service" ] || { echo "build $service first (cmake --build build --target quillmoor-leaderboard)" >&2; exit 1; }

export READ_CODE=a3c05e9f17d2b84c6e0f9a21
export WRITE_CODE=Zq7mTb2XwLr9PeKd4NcVy8HsJa1Gu6FoRi3Ek5Ql0MwA
work="$(mktemp -d /tmp/quillmoor-wrk-XXXXXX)"
pids=()
pg_ctl_cmd=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ ${#pg_ctl_cmd[@]} -gt 0 ]; then "${pg_ctl_cmd[@]}" -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts an instance on a free port; sets $port.
start_service() {
  local store="$1" log="$work/service-$RANDOM.log"
  : >"$log"
  "$service" --listen 127.0.0.1:0 --store "$store" --read-code "$READ_CODE" --write-code "$WRITE_CODE" \
    --threads 64 2>"$log" &
  pids+=($!)
  for _ in $(seq 100); do
    port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "service did not start:" >&2; cat "$log" >&2; exit 1
}

board_lines() {
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET /lb/%s/pipe HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$READ_CODE" >&3
  sed '1,/^\r$/d' <&3 | grep -c '|' || true
  exec 3<&-
}

# wrk runs for its whole duration even after the seed script has stopped sending, so it is ended
# as soon as the board holds the 10,000 names.
seed() {
  SEED_COUNT=10000 wrk -t1 -c1 -d300s -s "$here/seed.lua" "http://127.0.0.1:$1" >/dev/null &
  local seeder=$! lines=0
  for _ in $(seq 600); do
    sleep 0.5
    lines="$(board_lines "$1")"
    [ "$lines" = 10000 ] && break
  done
  kill "$seeder" 2>/dev/null || true
  wait "$seeder" 2>/dev/null || true
  [ "$lines" = 10000 ] || { echo "seeding gave $lines lines, not 10000" >&2; exit 1; }
}

# wrk's figures as "requests/s p50 p99".
figures() {
  awk '/^ +50%/ {p50=$2} /^ +99%/ {p99=$2} /^Requests\/sec:/ {rps=$2} END {printf "%10s %9s %9s", rps, p50, p99}'
}

report() { printf "%-34s %s\n" "$1" "$2"; }

run_pair() {
  local label="$1" port="$2"
  report "$label reads (10,000 entries)" "$(wrk -t$threads -c"$connections" -d"$duration" --latency \
    "http://127.0.0.1:$port/lb/$READ_CODE/pipe" | figures)"
  report "$label writes" "$(wrk -t$threads -c"$connections" -d"$duration" --latency -s "$here/write.lua" \
    "http://127.0.0.1:$port" | figures)"
}

printf "%-34s %10s %9s %9s\n" "wrk -t$threads -c$connections -d$duration" "req/s" "p50" "p99"

start_service "sqlite:$work/board.db"
seed "$port"
run_pair "SQLite" "$port"

bin=""
for dir in /usr/lib/postgresql/*/bin; do [ -x "$dir/initdb" ] && bin="$dir"; done
if [ -z "$bin" ]; then echo "PostgreSQL server binaries missing: skipping the PostgreSQL figures" >&2; exit 0; fi
pg="$work/pg"
mkdir -p "$pg"
as_owner=()
if [ "$(id -u)" = 0 ]; then
  owner=postgres; id postgres >/dev/null 2>&1 || owner=nobody
  chown "$owner" "$pg"; chmod 755 "$work"
  as_owner=(runuser -u "$owner" --)
fi
"${as_owner[@]}" "$bin/initdb" -D "$pg/data" -U quillmoor --auth=trust -E UTF8 --no-locale >/dev/null
pg_ctl_cmd=("${as_owner[@]}" "$bin/pg_ctl" -D "$pg/data" -w)
"${pg_ctl_cmd[@]}" -l "$pg/server.log" -o "-k $pg -c listen_addresses='' -p 5432 -c max_connections=300" start >/dev/null
uri="postgresql://quillmoor@/postgres?host=$pg&port=5432"

start_service "$uri"
first="$port"
seed "$first"
run_pair "PostgreSQL" "$first"

start_service "$uri"
second="$port"
for kind in reads writes; do
  if [ "$kind" = reads ]; then target=(); path="/lb/$READ_CODE/pipe"; else target=(-s "$here/write.lua"); path=""; fi
  half=$((connections / 2))
  wrk -t2 -c"$half" -d"$duration" --latency "${target[@]}" "http://127.0.0.1:$first$path" >"$work/a.txt" &
  other=$!
  wrk -t2 -c"$half" -d"$duration" --latency "${target[@]}" "http://127.0.0.1:$second$path" >"$work/b.txt"
  wait "$other"
  a="$(figures <"$work/a.txt")"; b="$(figures <"$work/b.txt")"
  total="$(echo "$a $b" | awk '{printf "%.2f", $1 + $4}')"
  report "2 x PostgreSQL $kind" "$(printf "%10s  (instance 1: %s, instance 2: %s)" "$total" "$(echo "$a" | awk '{print $2"/"$3}')" "$(echo "$b" | awk '{print $2"/"$3}')")"
done
