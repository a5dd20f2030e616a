#!/usr/bin/env bash
# `brevmoor validate` on the bad fixtures: exit status 1 and every expected error line, in order.
# This folder is their asset folder, so their parts are asset paths ("bad/parts/Lamp.json").
set -uo pipefail
brevmoor=$1
cd "$2"
status=0
for scene in bad/*.json; do
    out=$("$brevmoor" validate --assets . "$scene")
    code=$?
    if [ $code -ne 1 ]; then
        echo "FAIL $scene: exit $code, expected 1"; status=1
    fi
    expected="$(cat "${scene%.json}.expected")
validate: $(wc -l < "${scene%.json}.expected" | tr -d ' ') error$( [ "$(wc -l < "${scene%.json}.expected")" -eq 1 ] || echo s)"
    if [ "$out" != "$expected" ]; then
        echo "FAIL $scene: output differs"; diff <(echo "$expected") <(echo "$out"); status=1
    fi
done
# A sound part alone is a sound scene (the loop is a fixture of its own).
for part in bad/parts/*.json; do
    case "$part" in bad/parts/Loop*) continue ;; esac
    "$brevmoor" validate --assets . "$part" >/dev/null || { echo "FAIL: the part $part alone is not a sound scene"; status=1; }
done
# Every error of all files in one run.
"$brevmoor" validate --assets . bad/*.json >/dev/null
[ $? -eq 1 ] || { echo "FAIL: several bad files should exit 1"; status=1; }
exit $status
