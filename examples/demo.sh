#!/usr/bin/env bash
# The demo: runs what the suite can show today and leaves its output in
# $QELT_OUT. Called by ./run demo with QELT_BIN, QELT_LIB and QELT_OUT set.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export CADHOST_HOME=${CADHOST_HOME:-$(mktemp -d)}
# Qt wants a private runtime folder; without one it says so at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# Qt's offscreen platform warns of each window feature it cannot offer
# (raise, size hints); the picture steps call this to leave those out.
offscreen() {
    local status=0 err
    err=$(mktemp)
    "$@" 2>"$err" || status=$?
    grep -v '^This plugin does not support [A-Za-z]*()$' "$err" >&2 || true
    rm -f "$err"
    return "$status"
}
export -f offscreen
ran=0
for step in "$here"/demo.d/*.sh; do
    [ -f "$step" ] || continue
    echo "== $(basename "$step" .sh)"
    bash "$step"
    ran=1
done
[ $ran -eq 1 ] || echo "demo: nothing to show yet"
