#!/usr/bin/env python3
"""Fails when a game file reaches a backend header, directly or through the headers it includes.

The game sees the engine's public face: the backends (GL through epoxy, Bullet, OpenAL, SDL, Vorbis)
and the engine's own backend/ folders stay behind it. Usage: check-public-face.py ROOT [DIR...]
(DIRs relative to ROOT, default game). Prints each offending chain of includes.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# System headers of the backends' libraries.
BACKEND_SYSTEM = re.compile(
    r'^(SDL2?/|SDL[_.]|epoxy/|GL/|GLES\d*/|EGL/|AL/|vorbis/|bullet/|LinearMath/|BulletCollision/|'
    r'BulletDynamics/|btBulletDynamicsCommon\.h|btBulletCollisionCommon\.h)')


def is_backend(path, system):
    if system:
        return BACKEND_SYSTEM.match(path) is not None
    return re.match(r'^engine/[^/]+/backend/', path) is not None


def includes_of(root, rel, cache):
    if rel not in cache:
        try:
            with open(os.path.join(root, rel), encoding='utf-8') as f:
                text = f.read()
        except OSError:
            text = ''
        found = []
        for kind, name in INCLUDE.findall(text):
            if kind == '"':
                # Project headers are named from the root; a bare name sits beside the includer.
                if not os.path.exists(os.path.join(root, name)):
                    beside = os.path.normpath(os.path.join(os.path.dirname(rel), name))
                    if os.path.exists(os.path.join(root, beside)):
                        name = beside
            found.append((name, kind == '<' or not os.path.exists(os.path.join(root, name))))
        cache[rel] = found
    return cache[rel]


def first_backend_chain(root, start, cache):
    """The include chain from start to a backend header, or None."""
    seen = {start}
    stack = [(start, [start])]
    while stack:
        rel, chain = stack.pop()
        for name, system in includes_of(root, rel, cache):
            if is_backend(name, system):
                return chain + [name]
            if not system and name not in seen:
                seen.add(name)
                stack.append((name, chain + [name]))
    return None


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    dirs = argv[2:] or ['game']
    cache = {}
    bad = 0
    checked = 0
    for d in dirs:
        for base, _, files in os.walk(os.path.join(root, d)):
            for f in sorted(files):
                if not f.endswith(('.h', '.cpp')):
                    continue
                rel = os.path.relpath(os.path.join(base, f), root)
                checked += 1
                chain = first_backend_chain(root, rel, cache)
                if chain:
                    bad += 1
                    print(f'{rel}: reaches a backend header: ' + ' -> '.join(chain))
    if checked == 0:
        print(f'no source files under {dirs} in {root}', file=sys.stderr)
        return 2
    if bad:
        print(f'{bad} of {checked} files reach a backend header; the game uses the engine\'s '
              'public headers only (engine/*/backend/ and the GL, Bullet, OpenAL and SDL headers '
              'stay inside the engine)')
        return 1
    print(f'{checked} files, none reaches a backend header')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
