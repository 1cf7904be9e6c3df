#!/usr/bin/python3
"""Derives the phonetic font "Presdntn.ttf" (face "President") from a free font.

The phonetic panes write tone-marked pinyin with ASCII keys ("h2o" for hao3);
the derived font draws each key as its toned vowel, taken glyph for glyph from
the source font, and every other character as the source does. The source's
licence must allow a modified copy under another name (DejaVu Sans: the
Bitstream Vera licence, whose only condition is a name without "Bitstream" or
"Vera"); its copyright and licence notices are kept.

usage: phonetic_font.py SOURCE.ttf TARGET.ttf
"""
import sys

from fontTools.ttLib import TTFont

FACE = "President"

# Key character -> the toned vowel it draws (the glyph table of the panes).
TONE_KEYS = {
    "`": "ā", "1": "á", "2": "ǎ", "3": "à",
    "A": "Ā", "v": "Á", "V": "Ǎ", "/": "À",
    "4": "ō", "5": "ó", "6": "ǒ", "7": "ò",
    "O": "Ō", "[": "Ó", "{": "Ǒ", "<": "Ò",
    "8": "ē", "9": "é", "0": "ě", "=": "è",
    "E": "Ē", "]": "É", "}": "Ě", ">": "È",
    "~": "ī", "!": "í", "@": "ǐ", "#": "ì",
    "$": "ū", "%": "ú", "^": "ǔ", "&": "ù",
    "*": "ǖ", "I": "ǘ", "\\": "ǚ", "_": "ǜ",
    "+": "ü",
}

# Name records that carry the family or font name (copyright 0, trademark 7,
# licence 13 and the rest stay as the source has them).
NAME_IDS = {1: FACE, 3: FACE + " phonetic", 4: FACE, 6: FACE, 16: FACE, 17: "Regular"}


def derive(source, target):
    font = TTFont(source, recalcTimestamp=False)
    glyph_of = font.getBestCmap()
    missing = [vowel for vowel in TONE_KEYS.values() if ord(vowel) not in glyph_of]
    if missing:
        sys.exit(f"{source} lacks the vowels {''.join(missing)}")
    for table in font["cmap"].tables:
        if table.isUnicode():
            for key, vowel in TONE_KEYS.items():
                table.cmap[ord(key)] = glyph_of[ord(vowel)]
    names = font["name"]
    for record in list(names.names):
        if record.nameID in NAME_IDS:
            names.setName(NAME_IDS[record.nameID], record.nameID, record.platformID,
                          record.platEncID, record.langID)
        elif record.nameID == 2:
            names.setName("Regular", 2, record.platformID, record.platEncID, record.langID)
    for record in names.names:
        text = record.toUnicode()
        if record.nameID not in (0, 7, 13, 14) and ("Vera" in text or "Bitstream" in text):
            sys.exit(f"name record {record.nameID} still holds the source's reserved name: {text}")
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    derive(sys.argv[1], sys.argv[2])
