#!/usr/bin/env python3
"""Cuts the UI font down to the characters the game draws, then checks it.

usage: subset_font.py SOURCE_FONT OUTPUT_FONT TEXT_FILE...

TEXT_FILEs are the language files and scene files (JSON): every character of every string in
them is kept, together with the character set the renderer's glyph atlas draws from (so text
made in code, such as numbers, the consent dialog or the ad countdown, still has its glyphs).
The build fails, naming the file and the character, when a text uses a character the font
cannot give; the output is then not written.
"""
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The glyph atlas's character set (engine/render/GlyphAtlas.cpp, Charset()).
ATLAS_RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F), (0x400, 0x45F)]
ATLAS_EXTRA = [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2116,
               0x20AC, 0xFFFD]


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, list):
        for item in node:
            yield from strings(item)
    elif isinstance(node, dict):
        for value in node.values():
            yield from strings(value)


def drawn(ch):
    """Line breaks, tabs and other control characters have no glyph."""
    cp = ord(ch)
    return cp >= 0x20 and not 0x7F <= cp < 0xA0


def text_characters(files):
    """{character: first file that uses it}; exits on a file that is not readable JSON."""
    used = {}
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit(f"{path}: cannot read the text for the font: {e}")
        for s in strings(doc):
            for ch in s:
                if drawn(ch):
                    used.setdefault(ch, path)
    return used


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    source, output, texts = argv[0], argv[1], argv[2:]
    used = text_characters(texts)
    unicodes = {cp for a, b in ATLAS_RANGES for cp in range(a, b + 1)}
    unicodes.update(ATLAS_EXTRA)
    unicodes.update(ord(ch) for ch in used)

    options = subset.Options()
    options.drop_tables += ["FFTM"]  # a timestamp of the font tool, read by nobody
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(unicodes))
    subsetter.subset(font)

    # The subsetter silently leaves out what the source font lacks: that is the build error.
    cmap = font.getBestCmap()
    missing = sorted((ch for ch in used if ord(ch) not in cmap), key=ord)
    if missing:
        for ch in missing:
            print(f"{used[ch]}: error: the character '{ch}' (U+{ord(ch):04X}) is not in the font "
                  f"{os.path.basename(source)}", file=sys.stderr)
        return 1

    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    partial = output + ".partial"
    subset.save_font(font, partial, options)
    os.replace(partial, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
