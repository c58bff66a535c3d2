#!/usr/bin/env bash
# Pipeline figures, each a ratio or a time measured in this run:
#   1. a 10-minute 1080p30 recording with pauses, whole job vs one plain `-preset veryfast` re-encode;
#   2. analysis (sound decode + pause detection) of a 60-minute recording.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench_tool="${BUILD:-build}/studio/src/pipeline/pipeline_bench"
[ -x "$bench_tool" ] || { echo "build first: $bench_tool is missing" >&2; exit 1; }
out=bench/out/pipeline
rm -rf "$out" && mkdir -p "$out/job"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }

# Speech-like sound: 8 s of tone, then 2 s of quiet, repeated; the picture moves throughout.
ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=s=1920x1080:r=30:d=600" \
  -f lavfi -i "sine=f=220:sample_rate=48000:d=600,volume='if(lt(mod(t,10),8),0.4,0)':eval=frame" \
  -c:v libx264 -preset ultrafast -c:a aac -shortest "$out/job/source.mp4"

plain=$(seconds ffmpeg -hide_banner -loglevel error -nostdin -y -i "$out/job/source.mp4" \
  -c:v libx264 -preset veryfast -c:a aac "$out/plain.mp4")
job=$("$bench_tool" job "$out/job")
echo "10 min 1080p30: plain veryfast re-encode ${plain} s, whole job ${job} s, ratio $(awk -v a="$job" -v b="$plain" 'BEGIN { printf "%.2f", a / b }') (target <= 1.5)"

ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "color=c=gray:s=320x240:r=5:d=3600" \
  -f lavfi -i "sine=f=220:sample_rate=48000:d=3600,volume='if(lt(mod(t,10),8),0.4,0)':eval=frame" \
  -c:v libx264 -preset ultrafast -c:a aac -shortest "$out/hour.mp4"
analysis=$("$bench_tool" analysis "$out/hour.mp4")
echo "60 min analysis (decode + pauses): ${analysis} s (target <= 15)"
