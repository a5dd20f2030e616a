#!/usr/bin/env bash
# The real game, headless, given files that are not what they seem: preferences that name a FIFO,
# a directory or a read-only file, input scripts that are missing or hold control bytes. It must
# neither block nor replace anything, and say what it met. Then every shipped scene runs a few
# frames without making a child object persistent (which would drag its whole tree along).
set -uo pipefail
brevmoor=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL $1"; [ -n "${2:-}" ] && echo "$2"; status=1; }

run() {  # run <prefs> [more options...]: the log of a short headless run from the main menu
    timeout 60 "$brevmoor" --headless --assets "$assets" --ads off --scene MainMenu --frames 20 --prefs "$@" 2>&1
}

mkfifo "$work/fifo"
out=$(run "$work/fifo"); rc=$?
[ $rc -eq 0 ] || fail "a FIFO as preferences: exit $rc (124: it blocked)" "$out"
[ -p "$work/fifo" ] || fail "the FIFO was replaced"
grep -qF "cannot read $work/fifo: not a regular file (a FIFO)" <<<"$out" || fail "no warning for the FIFO" "$out"

mkdir "$work/dir"
out=$(run "$work/dir"); rc=$?
[ $rc -eq 0 ] && [ -d "$work/dir" ] && [ ! -e "$work/dir.bad" ] || fail "a directory as preferences was moved (exit $rc)" "$out"

printf '{"SelectedLanguage": "ru"}' >"$work/ro.json"
chmod 444 "$work/ro.json"
printf '0.2 call LocalizationManager SetLanguage pt\n0.3 quit\n' >"$work/lang.txt"
out=$(run "$work/ro.json" --input "$work/lang.txt"); rc=$?
[ "$(cat "$work/ro.json")" = '{"SelectedLanguage": "ru"}' ] || fail "the read-only preferences were replaced" "$out"
grep -qF "cannot save $work/ro.json: the file is read-only" <<<"$out" || fail "the refused save is not reported" "$out"

out=$(run "$work/p.json" --input "$work/none.txt"); rc=$?
[ $rc -ne 0 ] || fail "a missing input script should stop the run"
grep -qF "$work/none.txt: cannot read the input script: No such file or directory" <<<"$out" ||
    fail "a missing input script does not say why" "$out"

printf '0.1 \033[2Jjump\n' >"$work/ctl.txt"
out=$(run "$work/p.json" --input "$work/ctl.txt"); rc=$?
grep -qF "unknown event '\\x1B[2Jjump'" <<<"$out" || fail "control bytes are not escaped" "$out"
if grep -q $'\033' <<<"$out"; then fail "a raw control byte reached the log"; fi

for scene in $(sed -e 's/[][",]/ /g' "$assets/scenes.json"); do
    name=$(basename "$scene" .json)
    out=$(timeout 60 "$brevmoor" --headless --assets "$assets" --ads sandbox --scene "$name" --frames 30 \
        --prefs "$work/p.json" 2>&1)
    if grep -qF "[World] MakePersistent" <<<"$out"; then fail "scene $name makes a child object persistent" "$out"; fi
done
exit $status
