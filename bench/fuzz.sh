#!/usr/bin/env bash
# Runs every fuzz target in turn for a bounded time each and fails on a
# finding.
#   bench/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]
# SECONDS is per target (default 60). Each target's corpus grows in
# BUILD_DIR/fuzz-corpus/<name> across runs, seeded from bench/fuzz/corpus;
# findings land in BUILD_DIR/fuzz-findings/<name>. QELT_FUZZ_WORKERS sets
# the parallel workers per target (default 2: the machine is shared).
set -euo pipefail
build=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dxf_reader dxf_roundtrip native_reader settings dialog_template script_lisp)
workers=${QELT_FUZZ_WORKERS:-2}
failed=()
for target in "${targets[@]}"; do
    exe=$build/bin/fuzz_$target
    [ -x "$exe" ] || cmake --build "$build" --target "fuzz_$target"
    corpus=$build/fuzz-corpus/$target
    findings=$build/fuzz-findings/$target
    mkdir -p "$corpus" "$findings"
    cp -n "$here"/fuzz/corpus/"$target"/* "$corpus"/
    dict=()
    case $target in dxf_*) dict=(-dict="$here/fuzz/dxf.dict") ;; esac
    echo "== fuzz_$target for ${seconds}s with $workers workers"
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        "${dict[@]}" -artifact_prefix="$findings/" \
        -fork="$workers" -ignore_crashes=0 -print_final_stats=1 "$corpus"; then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]} (see $build/fuzz-findings)" >&2
    exit 1
fi
