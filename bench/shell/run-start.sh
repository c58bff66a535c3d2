#!/usr/bin/env bash
# Time from starting the shell to the web view's first request for the page (the first asset
# decompressed), median of 7 runs (the first one fills the caches).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/shell/common.sh

cc -shared -fPIC -O2 -o "$work/probe.so" bench/shell/first_request_probe.c -ldl
results=()
for run in 1 2 3 4 5 6 7; do
  rm -f "$work/probe"
  start=$(date +%s%N)
  "${shell_env[@]}" LD_PRELOAD="$work/probe.so" VELMORA_PROBE_OUT="$work/probe" "$shell_binary" 2>/dev/null &
  pid=$!
  for _ in $(seq 200); do [ -s "$work/probe" ] && break; sleep 0.05; done
  [ -s "$work/probe" ] || { kill "$pid"; echo "no page request within 10 s" >&2; exit 1; }
  results+=($(( ($(cat "$work/probe") - start) / 1000000 )))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
echo "start to first page request: median $(printf '%s\n' "${results[@]}" | median) ms (runs: ${results[*]} ms; target 500 ms)"
