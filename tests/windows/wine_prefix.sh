#!/bin/sh
# Makes the tests' wine prefix ($WINEPREFIX) once: wineboot, then wineserver -w, which returns
# when wine has written the prefix whole, then the mark that it is ready.
set -e
[ -f "$WINEPREFIX/.kulmo-ready" ] && exit 0
wineboot -i
wineserver -w
touch "$WINEPREFIX/.kulmo-ready"
