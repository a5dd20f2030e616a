#!/usr/bin/env python3
"""Writes the asset folder a player gets from the build's own, which the tests and benchmarks use.

  ship_assets.py BUILD_ASSETS SHIP_ASSETS [--leave-out scenes/X.json ...]

The scenes named by --leave-out (the test and development scenes) are taken out of the scene
list and not shipped; of the parts, only those a shipped scene places (directly or through other
parts) go along. Every JSON file is written compact: the same tokens, no whitespace between
them, so numbers and strings stay exactly as written. The old folder is replaced whole, so a
file left out or removed from the sources never lingers in it. Exit 1, naming the file, when
something is wrong: a scene left out that is not in the list or comes before a shipped one
(scenes name each other by their index in the list), a file that is not JSON, a part missing.
"""
import argparse
import json
import os
import shutil
import sys
import tempfile


class ShipError(Exception):
    pass


def compact(text, name):
    """The JSON text without the whitespace outside its strings."""
    out = []
    in_string = escaped = False
    for c in text:
        if in_string:
            out.append(c)
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c not in " \t\r\n":
            out.append(c)
    result = "".join(out)
    if load(result, name) != load(text, name):
        raise ShipError(f"{name}: compacting changed the document")
    return result


def load(text, name):
    def pairs(items):
        keys = [k for k, _ in items]
        if len(keys) != len(set(keys)):
            raise ShipError(f"{name}: a key given twice")
        return dict(items)
    try:
        return json.loads(text, object_pairs_hook=pairs)
    except ValueError as e:
        raise ShipError(f"{name}: not JSON: {e}") from None


def parts_placed(doc):
    """Every "part" path placed anywhere in a scene's object tree."""
    found = []
    stack = list(doc.get("objects", [])) if isinstance(doc, dict) else []
    while stack:
        obj = stack.pop()
        if not isinstance(obj, dict):
            continue
        if isinstance(obj.get("part"), str):
            found.append(obj["part"])
        stack.extend(c for c in obj.get("children", []) if isinstance(c, dict))
    return found


def read(root, rel):
    path = os.path.join(root, rel)
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise ShipError(f"{rel}: cannot read: {e.strerror}") from None


def plan(src, leave_out):
    """The shipped scene list and the scene-folder files that ship."""
    listed = load(read(src, "scenes.json"), "scenes.json")
    if not isinstance(listed, list) or not all(isinstance(p, str) for p in listed):
        raise ShipError("scenes.json: not a list of scene paths")
    for p in leave_out:
        if p not in listed:
            raise ShipError(f"scenes.json: {p} is left out but not in the list")
    shipped = [p for p in listed if p not in leave_out]
    if listed[:len(shipped)] != shipped:
        first = next(p for p in listed if p in leave_out)
        raise ShipError(f"scenes.json: {first} is left out but comes before a shipped scene, "
                        "whose index would change")
    scene_files, pending = set(), list(shipped)
    while pending:
        rel = pending.pop()
        if rel in scene_files:
            continue
        scene_files.add(rel)
        pending.extend(parts_placed(load(read(src, rel), rel)))
    return shipped, scene_files


def ship(src, dest, leave_out):
    shipped, scene_files = plan(src, leave_out)
    parent = os.path.dirname(os.path.abspath(dest))
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".ship-", dir=parent)
    try:
        count = total = json_before = json_after = 0
        skipped = []
        for dirpath, _, files in os.walk(src):
            for f in sorted(files):
                full = os.path.join(dirpath, f)
                rel = os.path.relpath(full, src).replace(os.sep, "/")
                if rel.startswith("scenes/") and rel not in scene_files:
                    skipped.append(rel)
                    continue
                out = os.path.join(work, rel)
                os.makedirs(os.path.dirname(out), exist_ok=True)
                if rel == "scenes.json":
                    data = json.dumps(shipped, separators=(",", ":")).encode()
                    json_before += os.path.getsize(full)
                elif f.endswith(".json"):
                    data = compact(read(src, rel), rel).encode("utf-8")
                    json_before += os.path.getsize(full)
                else:
                    shutil.copyfile(full, out)
                    count += 1
                    total += os.path.getsize(full)
                    continue
                with open(out, "wb") as o:
                    o.write(data)
                count += 1
                total += len(data)
                json_after += len(data)
        if os.path.isdir(dest):
            shutil.rmtree(dest)
        os.rename(work, dest)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    print(f"ship_assets: {count} files, {total} bytes in {dest} (JSON {json_before} -> {json_after} "
          f"bytes); left out: {', '.join(sorted(skipped)) or 'nothing'}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("src", help="the build's asset folder")
    ap.add_argument("dest", help="the shipped asset folder to write")
    ap.add_argument("--leave-out", nargs="*", default=[], metavar="SCENE",
                    help="scene paths, as the scene list names them, that do not ship")
    args = ap.parse_args()
    try:
        ship(args.src, args.dest, args.leave_out)
    except ShipError as e:
        print(f"ship_assets: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
