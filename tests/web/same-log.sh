#!/usr/bin/env bash
# The whole story headless under Node (the web build's brevmoor_node) and natively, in each
# language: the two logs must be the same, byte for byte (the thread-free build runs the file
# work and the ad sandbox on the main thread at the points where the native build waits for them).
# usage: same-log.sh NODE_CLI NATIVE_EXE WEB_ASSETS NATIVE_ASSETS SOURCE_DIR OUT_DIR
# (NODE_CLI: the build's bin/brevmoor-node, which runs brevmoor_node.js with Node's flags)
# Exits 77 (skipped) when the native build is not there.
set -uo pipefail
node_cli="$1" native="$2" web_assets="$3" native_assets="$4" source="$5" out="$6"
if [ ! -x "$native" ]; then
  echo "skipped: no native build at $native (build the default preset first)"
  exit 77
fi
mkdir -p "$out"
passed=0 failed=0
for lang in en ru pt; do
  rm -f "$out"/*-"$lang".log "$out"/prefs-*-"$lang".json
  common=(--headless --input "$source/tests/playthrough/story.input" --lang "$lang" --seconds 400)
  "$node_cli" "${common[@]}" --assets "$web_assets" \
    --prefs "$out/prefs-node-$lang.json" --log "$out/node-$lang.log" 2>/dev/null
  node_status=$?
  "$native" "${common[@]}" --assets "$native_assets" --prefs "$out/prefs-native-$lang.json" \
    --log "$out/native-$lang.log" 2>/dev/null
  native_status=$?
  lines=$(wc -l <"$out/native-$lang.log" 2>/dev/null || echo 0)
  if [ $node_status -eq 0 ] && [ $native_status -eq 0 ] && [ "$lines" -gt 50 ] &&
     cmp -s "$out/node-$lang.log" "$out/native-$lang.log"; then
    echo "passed $lang: the same $lines lines"
    passed=$((passed + 1))
  else
    echo "FAILED $lang: exit $node_status (Node) and $native_status (native), $lines native lines"
    diff "$out/native-$lang.log" "$out/node-$lang.log" | head -20 | cut -c1-200
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
