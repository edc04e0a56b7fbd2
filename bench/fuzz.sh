#!/usr/bin/env bash
# Runs the DXF reader's fuzz target for a bounded time and fails on a finding.
#   bench/fuzz.sh BUILD_DIR [SECONDS]
# The corpus grows in BUILD_DIR/fuzz-corpus across runs; findings land in
# BUILD_DIR/fuzz-findings.
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$build/bin/fuzz_dxf_reader
if [ ! -x "$exe" ]; then
    cmake --build "$build" --target fuzz_dxf_reader
fi
corpus=$build/fuzz-corpus/dxf_reader
findings=$build/fuzz-findings
mkdir -p "$corpus" "$findings"
cp -n "$here"/fuzz/corpus/* "$corpus"/
jobs=$(nproc 2>/dev/null || echo 2)
workers=$(( jobs > 4 ? 4 : jobs ))
echo "== fuzz_dxf_reader for ${seconds}s with $workers workers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -dict="$here/fuzz/dxf.dict" -artifact_prefix="$findings/" \
    -fork="$workers" -ignore_crashes=0 -print_final_stats=1 "$corpus"
