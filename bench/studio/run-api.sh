#!/usr/bin/env bash
# Engine API under load: 500 dashboards polling the job list of a user with 100 jobs, and the
# resident memory added by one 4 GB upload. Figures go to bench/README.md by hand.
set -euo pipefail
cd "$(dirname "$0")/../.."
engine=${BUILD:-build}/studio/velmora-studio
port=${BENCH_PORT:-18795}
duration=${BENCH_SECONDS:-30}
work=$(mktemp -d /tmp/velmora-bench.XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

ulimit -n 4096
"$engine" --host 127.0.0.1 --port "$port" --data-dir "$work/data" --workers 0 \
  >"$work/engine.out" 2>"$work/engine.log" &
pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 100); do curl -sf "$base/api/templates" -o /dev/null -w '' 2>/dev/null && break || sleep 0.1; done

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

token=$(curl -sf "$base/api/auth/register" -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.com","password":"benchmark1","name":"Bench"}' |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')

head -c 4096 /dev/urandom >"$work/clip.mp4"
files=()
for _ in $(seq 20); do files+=(-F "files=@$work/clip.mp4"); done
for _ in $(seq 5); do
  curl -sf "$base/api/jobs" -H "Authorization: Bearer $token" "${files[@]}" \
    -F template_id=youtube_longform -F prompt= -F output_target=youtube -F project_id= \
    -F thumb_style= -o /dev/null
done
jobs=$(curl -sf "$base/api/jobs" -H "Authorization: Bearer $token" |
  python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
echo "jobs of the user: $jobs"

echo "-- 500 clients polling GET /api/jobs every 2.5 s for ${duration}s"
VELMORA_TOKEN=$token wrk -t2 -c500 -d"${duration}s" --timeout 5s \
  -s bench/studio/poll-jobs.lua "$base" | tail -n 2
echo "engine RSS after polling: $(( $(rss_kb) / 1024 )) MB"

echo "-- one 4 GB upload"
truncate -s 4G "$work/big.mp4"
before=$(rss_kb)
peak=$before
curl -sf "$base/api/jobs" -H "Authorization: Bearer $token" -F "files=@$work/big.mp4" \
  -F template_id=youtube_longform -F prompt= -F output_target=youtube -F project_id= \
  -F thumb_style= -o /dev/null &
upload=$!
while kill -0 "$upload" 2>/dev/null; do
  now=$(rss_kb); (( now > peak )) && peak=$now
  sleep 0.2
done
wait "$upload"
echo "RSS before upload $(( before / 1024 )) MB, peak during upload $(( peak / 1024 )) MB," \
  "added $(( (peak - before) / 1024 )) MB"
