#!/usr/bin/env bash
# The drawing window: the plot-stamp demo (examples/plotstamp.scr) and then
# examples/window.scr (leader notes on it with the leader plug-in) run in
# cadhost's window on Qt's offscreen platform, in a folder of their own so
# the earlier steps' files stay as they are; the window as it stands after
# them, with the last commands in its command line: $QELT_OUT/window.png.
set -euo pipefail
examples=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=$(cd "$QELT_BIN/../data" && pwd)
if [ ! -x "$QELT_BIN/window_picture" ]; then
    echo "no drawing window in this build (Qt 6 Widgets missing)"
    exit 0
fi
work="$QELT_OUT/window-demo"
rm -rf "$work"
mkdir -p "$work/leader-data"
cp "$data/BRQ3.MDB" "$data/BRQ3CUST.MDB" "$work/leader-data/"
cd "$work"
offscreen "$QELT_BIN/window_picture" "$QELT_OUT/window.png" "$examples/plotstamp.scr" \
    "$examples/window.scr" >window-demo.log
echo "wrote $QELT_OUT/window.png"
