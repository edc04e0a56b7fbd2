#!/usr/bin/env bash
# The stock editor: rodtab on the text backend with the sample master
# BRQ3.MDB and a fresh user database, driven by DLG lines on its input.
# It picks a program and a size, adds a length, edits one in place, deletes
# one, switches size and back (the edit stays), closes and writes out; then
# once more, answering No, which changes nothing. Last, a picture of the
# window as Qt draws it: $QELT_OUT/rodtab.png.
set -euo pipefail
data="$QELT_BIN/../data"
user="$QELT_OUT/rodtab-user.mdb"
rm -f "$user"

rows() {   # the user database's stock_lengths, as rodtab wrote them
    python3 - "$user" <<'PY'
import sqlite3, sys
for program, size, length in sqlite3.connect(sys.argv[1]).execute(
        "SELECT program, size, length FROM stock_lengths"):
    print(f"  {program:<6} {size:<8} {length:g}")
PY
}

# Programs row 3 is "Round bar, cold drawn" (RB), Sizes row 1 its 1/2 inch;
# with no user database yet the master's lengths 36.5, 72 and 144 show.
# The first listing comes before the data load; DLG SHOW lists them.
"$QELT_BIN/rodtab" --ui text "$data/BRQ3.MDB" "$user" <<'DLG'
DLG SHOW
DLG SELECT 1000 3
DLG SELECT 1001 1
DLG SHOW
DLG CLICK 1003
DLG CLICK 1002 0 1
DLG SET 101 96
DLG KEY 101 ENTER
DLG SELECT 1002 2
DLG CLICK 1004
DLG SELECT 1001 2
DLG SELECT 1001 1
DLG SHOW
DLG CLICK 1
DLG YES
DLG
echo "stock_lengths of $(basename "$user") after Yes:"
rows

"$QELT_BIN/rodtab" --ui text "$data/BRQ3.MDB" "$user" <<'DLG'
DLG SELECT 1000 3
DLG SELECT 1001 1
DLG CLICK 1003
DLG CLOSE
DLG NO
DLG
echo "stock_lengths after No (unchanged):"
rows

if [ -x "$QELT_BIN/rodtab_picture" ]; then
    offscreen "$QELT_BIN/rodtab_picture" "$data/BRQ3.MDB" "$user" 3 1 "$QELT_OUT/rodtab.png"
    echo "wrote $QELT_OUT/rodtab.png"
fi
