#!/usr/bin/env bash
# The demo: runs what the suite can show today and leaves its output in
# $QELT_OUT. Called by ./run demo with QELT_BIN, QELT_LIB and QELT_OUT set.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export CADHOST_HOME=${CADHOST_HOME:-$(mktemp -d)}
ran=0
for step in "$here"/demo.d/*.sh; do
    [ -f "$step" ] || continue
    echo "== $(basename "$step" .sh)"
    bash "$step"
    ran=1
done
[ $ran -eq 1 ] || echo "demo: nothing to show yet"
