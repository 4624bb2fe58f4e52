"""Every reading in the character library agrees with Unihan.

usage: pinyin_check.py <source dir> <data dir> <yl_pack>
"""
import bz2
import glob
import os
import re
import sys
import unicodedata
import unittest
import zipfile

from cooked import Cooked, load_keys

SRC, DATA, PACK = sys.argv[1:4]
del sys.argv[1:4]

READING_FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")


def unihan_lines():
    """Unihan_Readings from Debian's unicode-data, whichever way it is packed."""
    for pattern in ("/usr/share/unicode/Unihan_Readings.txt.bz2", "/usr/share/unicode/Unihan_Readings.txt"):
        for p in glob.glob(pattern):
            opener = bz2.open if p.endswith(".bz2") else open
            with opener(p, "rt", encoding="utf-8") as f:
                yield from f
            return
    for p in glob.glob("/usr/share/unicode/Unihan*.zip"):
        with zipfile.ZipFile(p) as z:
            yield from z.read("Unihan_Readings.txt").decode("utf-8").splitlines()
        return
    raise unittest.SkipTest("Unihan readings not installed (Debian package unicode-data)")


def readings():
    out = {}
    for line in unihan_lines():
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 3 or parts[1] not in READING_FIELDS:
            continue
        ch = chr(int(parts[0][2:], 16))
        for tok in parts[2].split():
            for r in tok.split(":")[-1].split(","):
                out.setdefault(ch, set()).add(re.sub(r"\(\d+\)$", "", r))
    return out


def unified(ch):
    """A radical sign (U+2E80 block) stands for the ideograph its Kangxi radical decomposes to."""
    try:
        name = unicodedata.name(ch)
    except ValueError:
        return ch
    if name.startswith("CJK RADICAL "):
        rest = name[len("CJK RADICAL "):]
        for cand in (rest, rest.replace("SIMPLIFIED ", ""), rest.split(" ")[0]):
            try:
                kangxi = unicodedata.lookup("KANGXI RADICAL " + cand)
            except KeyError:
                continue
            return unicodedata.normalize("NFKC", kangxi)
    return ch


def toneless(s):
    return "".join(c for c in unicodedata.normalize("NFD", s) if not unicodedata.combining(c)).replace("ü", "v")


class Readings(unittest.TestCase):
    def test_every_reading_is_listed_in_unihan(self):
        keys = load_keys(SRC)
        words = Cooked(DATA, PACK, keys["abEncryptKey"]).json("word", "WordAll")["listWordInfos"]
        known = readings()
        wrong, unknown = [], []
        for w in words:
            ch = unified(w["Name"])
            listed = known.get(ch)
            if not listed:
                unknown.append(w["Name"])
                continue
            py = unicodedata.normalize("NFC", w["PY"].strip())
            plain = {r for r in listed if toneless(r) == r}  # some signs are listed without tone
            if py not in listed and toneless(py) not in plain:
                wrong.append(f"{w['Name']} {py} (Unihan: {' '.join(sorted(listed))})")
        self.assertEqual(wrong, [], "readings that Unihan does not list")
        self.assertEqual(unknown, [], "names without any Unihan reading")

    def test_radical_signs_resolve(self):
        self.assertEqual(unified("⺮"), "竹")
        self.assertEqual(unified("笔"), "笔")


if __name__ == "__main__":
    unittest.main(verbosity=2)
