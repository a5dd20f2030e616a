#!/usr/bin/env python3
"""Scene and part files against the JSON Schema `brevmoor schema` writes: every error, as
"file: path: message", and exit status 1 on any. The schema is the one an editor is pointed at;
`brevmoor validate` checks what a schema cannot say (ids, parts, the game's own rules).

usage: tests/scenes/check-schema.py SCHEMA FILES...
"""
import json
import sys

import jsonschema


def path_of(error):
    path = ""
    for step in error.absolute_path:
        path += f"[{step}]" if isinstance(step, int) else (f".{step}" if path else str(step))
    return path


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    errors = 0
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as f:
            scene = json.load(f)
        for error in sorted(validator.iter_errors(scene), key=lambda e: list(map(str, e.absolute_path))):
            print(f"{name}: {path_of(error)}: {error.message}")
            errors += 1
    print(f"schema: {len(sys.argv) - 2} files, {errors} errors")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
