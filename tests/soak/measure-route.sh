#!/bin/sh
# Where tests/playthrough/story.input has the player stand and look before each touch: the spots
# of tests/soak/StoryRoute.cpp. Run it after a change to the Game scene or to the script and copy
# the positions that changed.
#   tests/soak/measure-route.sh [build folder, default build/default]
# Prints one line a touch: the script's time, what the touch does (walk: finger 1 on the stick,
# turn: finger 2 on the look zone, tap: finger 3 on a button), and x, z and yaw before it.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/default}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
script=$src/tests/playthrough/story.input
awk '$2 == "touch" && $4 == "down" { print $1 " dump /Player" } { print }' "$script" >"$tmp/trace.input"
"$build/bin/brevmoor" --headless --input "$tmp/trace.input" --assets "$build/assets" --prefs "$tmp/prefs.json" \
  --log "$tmp/log.txt" --lang en --seconds 400 2>/dev/null
awk '$2 == "touch" && $4 == "down" { split("walk turn tap", what, " "); print $1, ($3 >= 1 && $3 <= 3 ? what[$3] : "touch") }' \
  "$script" >"$tmp/touches"
sed -n 's#^[0-9.]* info \[Dump\] /Player .*"position":\[\([^],]*\),[^],]*,\([^]]*\)\],"rotation":\[[^,]*,\([^,]*\),.*#\1 \2 \3#p' \
  "$tmp/log.txt" | awk '{ printf "x %8.3f  z %8.3f  yaw %7.2f\n", $1, $2, $3 }' >"$tmp/poses"
paste -d ' ' "$tmp/touches" "$tmp/poses"

