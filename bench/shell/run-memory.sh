#!/usr/bin/env bash
# Resident memory of the shell and its web processes together, idle on the sign-in screen.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/shell/common.sh

"${shell_env[@]}" "$shell_binary" 2>/dev/null &
pid=$!
for _ in $(seq 300); do DISPLAY=":$display_number" xdotool search --name '^Velmora Studio$' >/dev/null && break; sleep 0.1; done
sleep 10  # let the page settle into idle

descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }
rss=0; pss=0; parts=()
for p in "$pid" $(descendants "$pid"); do
  p_rss=$(awk '/^Rss:/ {print $2}' "/proc/$p/smaps_rollup")
  p_pss=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup")
  rss=$((rss + p_rss)); pss=$((pss + p_pss))
  parts+=("$(cat "/proc/$p/comm") $((p_rss / 1024))/$((p_pss / 1024))")
done
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "idle memory, shell and web processes together: RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB"
echo "  per process, RSS/PSS MiB: $(IFS=,; echo "${parts[*]}")"
