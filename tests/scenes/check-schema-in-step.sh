#!/usr/bin/env bash
# The committed scene schema is what the registry describes today.
set -uo pipefail
brevmoor=$1
committed=$2
if ! diff -u "$committed" <("$brevmoor" schema) >/tmp/brevmoor-schema-diff.$$; then
    head -40 /tmp/brevmoor-schema-diff.$$
    rm -f /tmp/brevmoor-schema-diff.$$
    echo "FAIL: $committed is out of step with the component registry; write it again with"
    echo "  build/default/bin/brevmoor schema docs/scene.schema.json"
    exit 1
fi
rm -f /tmp/brevmoor-schema-diff.$$
