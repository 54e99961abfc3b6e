#!/bin/bash
# The twips conversions on a display of 120 pixels per inch. The resolution
# is a setting of the Wine prefix, so this runs in a prefix of its own
# (made once per build folder) and the other tests keep 96.
#   twips_120dpi.sh REPO_DIR BUILD_DIR WORD_SIZE SCRIPT.ms
set -eu
REPO_DIR=$1 BUILD_DIR=$2 WORD_SIZE=$3 script=$4
. "$REPO_DIR/tools/wineenv"
export WINEPREFIX="$BUILD_DIR/wineprefix-120dpi"
wineenv_locked wineenv_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f </dev/null >/dev/null 2>&1
cd "$(dirname "$script")"
wine "$BUILD_DIR/bin/mxshost.exe" "$(basename "$script")" </dev/null
