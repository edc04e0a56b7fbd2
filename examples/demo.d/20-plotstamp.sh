#!/usr/bin/env bash
# Plot stamps: examples/plotstamp.scr with the real plug-in loaded; the
# plots and the drawing land in $QELT_OUT.
set -euo pipefail
examples=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$QELT_OUT"
"$QELT_BIN/cadhost" --ui text -b "$examples/plotstamp.scr"
