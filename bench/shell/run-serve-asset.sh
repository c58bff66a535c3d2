#!/usr/bin/env bash
# Time to answer a request for the interface script: path resolution plus brotli decompression.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
"$build/shell/velmora_serve_asset_bench"
