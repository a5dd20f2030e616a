#!/usr/bin/env bash
# `brevmoor validate` on the bad fixtures: exit status 1 and every expected error line, in order.
set -uo pipefail
brevmoor=$1
cd "$2"
status=0
for scene in bad/*.json; do
    out=$("$brevmoor" validate "$scene")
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
# Every error of all files in one run.
"$brevmoor" validate bad/*.json >/dev/null
[ $? -eq 1 ] || { echo "FAIL: several bad files should exit 1"; status=1; }
exit $status
