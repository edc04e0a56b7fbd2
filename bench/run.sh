#!/usr/bin/env bash
# Runs every benchmark program of the build and prints its figures.
#   bench/run.sh BUILD_DIR [FILTER]
set -euo pipefail
build=$1
filter=${2:-}
status=0
for exe in "$build"/bin/bench_*; do
    [ -x "$exe" ] || continue
    name=$(basename "$exe")
    if [ -n "$filter" ] && [[ "$name" != *"$filter"* ]]; then continue; fi
    echo "== $name"
    "$exe" --benchmark_counters_tabular=true || status=1
done
exit $status
