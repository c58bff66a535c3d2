#!/usr/bin/env bash
# Pipeline figures, each measured in this run:
#   job       a 10-minute 1080p30 recording with pauses, whole job vs one plain `-preset veryfast` re-encode (ratio);
#   analysis  sound decode + pause detection of a 60-minute recording (seconds).
# Usage: run-pipeline.sh [job|analysis]   (both when no argument is given)
# JOB_MINUTES shortens the job recording for a quick indication (default 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench_tool="${BUILD:-build}/studio/src/pipeline/pipeline_bench"
[ -x "$bench_tool" ] || { echo "build first: $bench_tool is missing" >&2; exit 1; }
out=bench/out/pipeline
mkdir -p "$out"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
# Speech-like sound: 8 s of tone, then 2 s of quiet, repeated.
speech="sine=f=220:sample_rate=48000:d=%s,volume='if(lt(mod(t,10),8),0.4,0)':eval=frame"

bench_job() {
  local minutes=${JOB_MINUTES:-10}
  local length=$((minutes * 60))
  rm -rf "$out/job" && mkdir -p "$out/job"
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=s=1920x1080:r=30:d=$length" -f lavfi -i "$(printf "$speech" "$length")" \
    -c:v libx264 -preset ultrafast -c:a aac -shortest "$out/job/source.mp4"
  plain=$(seconds ffmpeg -hide_banner -loglevel error -nostdin -y -i "$out/job/source.mp4" \
    -c:v libx264 -preset veryfast -c:a aac "$out/plain.mp4")
  job=$("$bench_tool" job "$out/job")
  ratio=$(awk -v a="$job" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
  echo "${minutes} min 1080p30: plain veryfast re-encode ${plain} s, whole job ${job} s, ratio ${ratio} (target <= 1.5)"
}

bench_analysis() {
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "color=c=gray:s=320x240:r=5:d=3600" -f lavfi -i "$(printf "$speech" 3600)" \
    -c:v libx264 -preset ultrafast -c:a aac -shortest "$out/hour.mp4"
  analysis=$("$bench_tool" analysis "$out/hour.mp4")
  echo "60 min analysis (decode + pauses): ${analysis} s (target <= 15)"
}

case "${1:-all}" in
  job) bench_job ;;
  analysis) bench_analysis ;;
  all) bench_job; bench_analysis ;;
  *) echo "usage: $0 [job|analysis]" >&2; exit 2 ;;
esac
