#!/usr/bin/env bash
# A drawing built, saved in the native format and read back.
set -euo pipefail
"$QELT_BIN/drawing_demo" "$QELT_OUT/drawing-demo.dwg"
