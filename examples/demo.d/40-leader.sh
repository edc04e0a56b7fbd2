#!/usr/bin/env bash
# Leader notes: examples/leader.scr with the real plug-in loaded, on the
# drawing that leader_drawing builds, with copies of the sample databases
# (the demo adds a block note, so the built samples stay as they are). The
# drawing, the plots and the databases land in $QELT_OUT.
set -euo pipefail
examples=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=$(cd "$QELT_BIN/../data" && pwd)
cd "$QELT_OUT"
rm -rf leader-data
mkdir -p leader-data
cp "$data/BRQ3.MDB" "$data/BRQ3CUST.MDB" leader-data/
"$QELT_BIN/leader_drawing" leader-demo.dwg
"$QELT_BIN/cadhost" --ui text -b "$examples/leader.scr" leader-demo.dwg
