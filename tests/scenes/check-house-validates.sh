#!/usr/bin/env bash
# tools/scenes/house.py checks what it writes: over a copy of the source assets, a Game scene
# that reaches into the house by a wrong id fails the run with validate's line, a sound one passes.
#   tests/scenes/check-house-validates.sh PYTHON BREVMOOR
set -uo pipefail
python=$1
brevmoor=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
cp -r "$src/assets" "$work/assets"

out=$("$python" "$src/tools/scenes/house.py" --assets "$work/assets" --brevmoor "$brevmoor" 2>&1)
if [ $? -ne 0 ]; then echo "FAIL: the shipped scene does not check out"; echo "$out"; status=1; fi

sed -i 's#"ref": "house/frontDoor"#"ref": "house/frontDoorway"#' "$work/assets/scenes/Game.json"
out=$("$python" "$src/tools/scenes/house.py" --assets "$work/assets" --brevmoor "$brevmoor" 2>&1)
rc=$?
if [ $rc -ne 1 ]; then echo "FAIL: a wrong id into the house: exit $rc, expected 1"; echo "$out"; status=1; fi
grep -q "scenes/Game.json: .*house/frontDoorway" <<<"$out" ||
    { echo "FAIL: no validate line naming the wrong id"; echo "$out"; status=1; }

out=$("$python" "$src/tools/scenes/house.py" --assets "$work/assets" --brevmoor "$work/none" 2>&1)
rc=$?
if [ $rc -ne 1 ]; then echo "FAIL: no executable to validate with: exit $rc, expected 1"; echo "$out"; status=1; fi
exit $status
