#!/usr/bin/env bash
# The shipped asset folder (tools/package/ship_assets.py): the build's one validates and loads
# as the game reads it, holds no test scene and no part only they place, and is compact; the
# script refuses a scene list it would break, naming the file.
#   tests/scenes/check-ship-assets.sh PYTHON BREVMOOR BUILD_ASSETS SHIP_ASSETS DEV_SCENE...
set -uo pipefail
python=$1
brevmoor=$2
assets=$3
ship=$4
shift 4
dev=("$@")
script=$(cd "$(dirname "$0")/../.." && pwd)/tools/package/ship_assets.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

out=$("$brevmoor" validate --assets "$ship" 2>&1) || fail "the shipped folder does not validate: $out"
for s in "${dev[@]}"; do
    [ ! -e "$ship/$s" ] || fail "$s ships"
    grep -qF "\"$s\"" "$ship/scenes.json" && fail "$s is in the shipped scene list"
done
[ ! -e "$ship/scenes/parts/Figure.json" ] && fail "a part the Game scene places is missing"
# A part only the test scenes place stays behind (a fixture part beside the shipped ones).
mkdir -p "$work/src" && cp -r "$assets/." "$work/src/"
echo '{"objects": [ {"name": "Only Here"} ]}' >"$work/src/scenes/parts/OnlyTests.json"
sed -i '0,/"objects": \[/s##"objects": [ {"name": "Fixture", "part": "scenes/parts/OnlyTests.json"},#' \
    "$work/src/${dev[0]}"
"$python" "$script" "$work/src" "$work/out" --leave-out "${dev[@]}" >/dev/null || fail "the fixture folder does not ship"
[ -e "$work/out/scenes/parts/OnlyTests.json" ] && fail "a part only a test scene places ships"
# Compact, and still the same documents as the sources.
if grep -lq '^ \|": ' "$work/out"/scenes/*.json "$work/out"/scenes/parts/*.json "$work/out"/Localization/*.json; then
    fail "a shipped JSON file is not compact"
fi
"$python" - "$work/src" "$work/out" <<'EOF' || fail "a compact file differs from its source"
import json, os, sys
src, ship = sys.argv[1:]
for d, _, files in os.walk(ship):
    for f in files:
        if f.endswith(".json") and f != "scenes.json":
            rel = os.path.relpath(os.path.join(d, f), ship)
            a, b = (json.load(open(os.path.join(r, rel), encoding="utf-8")) for r in (src, ship))
            if a != b:
                sys.exit(f"{rel} changed")
EOF
out=$(cd "$work" && "$brevmoor" --assets "$ship" --headless --frames 60 --log run.log --prefs prefs.json 2>&1) ||
    fail "the game does not run from the shipped folder: $out"
grep -q "Scene activated: MainMenu" "$work/run.log" || fail "the shipped game does not reach the main menu"

# refuse <name> <line> -- <how to break scenes.json or a scene> : the script exits 1 with the line
refuse() {
    local name=$1 line=$2
    shift 3
    rm -rf "$work/bad" "$work/badout" && cp -r "$assets" "$work/bad"
    (cd "$work/bad" && eval "$@")
    local o rc
    o=$("$python" "$script" "$work/bad" "$work/badout" --leave-out "${dev[@]}" 2>&1)
    rc=$?
    [ $rc -eq 1 ] || { fail "$name: exit $rc, expected 1"; echo "$o"; return; }
    grep -qF -- "$line" <<<"$o" || { fail "$name: no line with '$line'"; echo "$o"; }
    [ ! -e "$work/badout" ] || fail "$name: a folder was written all the same"
}
# relist <python expression of the list l>: rewrites the scene list
relist() { "$python" -c "import json; l = json.load(open('scenes.json')); d = '${dev[0]}'; json.dump($1, open('scenes.json', 'w'))"; }
refuse "a test scene before a shipped one" "scenes.json: ${dev[0]} is left out but comes before a shipped scene" -- \
    "relist '[l[0], d] + [p for p in l[1:] if p != d]'"
refuse "a test scene not in the list" "scenes.json: ${dev[0]} is left out but not in the list" -- \
    "relist '[p for p in l if p != d]'"
refuse "a shipped scene placing a missing part" "scenes/parts/Gone.json: cannot read" -- \
    "sed -i 's#scenes/parts/Persistent.json#scenes/parts/Gone.json#' scenes/MainMenu.json"
refuse "a key given twice" "scenes/Boot.json: a key given twice" -- \
    "sed -i '0,/\"objects\": \[/s##\"objects\": [ {\"name\": \"A\", \"name\": \"B\"},#' scenes/Boot.json"
refuse "a file that is not JSON" "Localization/en.json: not JSON" -- "echo '{\"ui\": ' >Localization/en.json"
exit $status
