#!/usr/bin/env bash
# `brevmoor validate` on copies of the build's asset folder, each broken in one way the game
# refuses at run time: the exit status, the error count and the line that names the problem.
set -uo pipefail
brevmoor=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fresh() {
    rm -rf "$work/assets"
    cp -r "$assets" "$work/assets"
}

# expect <name> <exit status> <error count> <line or ""> -- <validate arguments...>
expect() {
    local name=$1 code=$2 count=$3 line=$4
    shift 5
    local out rc
    out=$(cd "$work/assets" && "$brevmoor" validate --assets "$work/assets" "$@" 2>&1)
    rc=$?
    if [ "$rc" -ne "$code" ]; then
        echo "FAIL $name: exit $rc, expected $code"; echo "$out"; status=1; return
    fi
    local errors="$count errors"
    [ "$count" -eq 1 ] && errors="1 error"
    if ! grep -qxF "validate: $errors" <<<"$out"; then
        echo "FAIL $name: expected 'validate: $errors'"; echo "$out"; status=1
    fi
    if [ -n "$line" ] && ! grep -qF -- "$line" <<<"$out"; then
        echo "FAIL $name: no line with '$line'"; echo "$out"; status=1
    fi
}

fresh
expect "shipped folder" 0 0 "" --
expect "the ad config is checked as what it is" 0 0 "" -- ads/sandbox.json
expect "every shipped file given at once" 0 0 "" -- scenes.json \
    $(cd "$work/assets" && echo scenes/*.json Localization/*.json) ads/sandbox.json

sed -i 's/"fillRate": 0.85/"fillRate": "high"/' "$work/assets/ads/sandbox.json"
expect "a whole-folder run checks the ad config" 1 1 "ads/sandbox.json" --
fresh

echo '[]' >"$work/assets/scenes.json"
expect "an empty scene list" 1 1 "scenes.json: the scene list is empty" --
fresh

sed -i 's/"_sceneBuildIndexToLoad": 1/"_sceneBuildIndexToLoad": -1/' "$work/assets/scenes/Boot.json"
expect "a negative boot scene index" 1 1 "_sceneBuildIndexToLoad: no scene at index -1" --
expect "a negative boot scene index, the scene alone" 1 1 "no scene at index -1" -- scenes/Boot.json
fresh

sed -i 's#"part": "scenes/parts/Persistent.json"#&, "overrides": {"localization": {"LocalizationManager": {"localizationFolder": "../../../etc"}}}#' \
    "$work/assets/scenes/MainMenu.json"
expect "a language folder outside the asset folder" 1 1 "localizationFolder: '../../../etc' is not a folder" --
fresh

sed -i '/"loading": "Загрузка",/d' "$work/assets/Localization/ru.json"
expect "a key missing from a present group, the file alone" 1 1 "ru.json: ui.loading: missing" -- Localization/ru.json
alone=$(cd "$work/assets/Localization" && "$brevmoor" validate --assets "$work/assets" ru.json)
grep -qxF "error: ru.json: ui.loading: missing" <<<"$alone" ||
    { echo "FAIL: ru.json given from its own folder is not checked as a language file"; echo "$alone"; status=1; }
fresh

echo '{"ui": ' >"$work/assets/Localization/pt.json"
expect "a malformed language file is reported once" 1 1 "pt.json: [json.exception.parse_error" -- Localization/pt.json
expect "... and once in a whole-folder run" 1 1 "pt.json: [json.exception.parse_error" --
fresh

font="$assets/fonts/DejaVuSans.ttf"  # the build's cut-down font: half of it, whatever its size
head -c $(($(stat -c %s "$font") / 2)) "$font" >"$work/assets/fonts/DejaVuSans.ttf"
expect "a truncated font" 1 1 "fonts/DejaVuSans.ttf: cannot load the font" --
exit $status
