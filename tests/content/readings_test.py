"""The cook's reading step: which pinyin a voiced line is spoken with.

usage: readings_test.py <source dir>
"""
import os
import subprocess
import sys
import tempfile
import unittest

SRC = sys.argv[1]
del sys.argv[1:2]
sys.path.insert(0, os.path.join(SRC, "tools", "cook"))
import readings  # noqa: E402
import tables  # noqa: E402


class Reading(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        tdir = os.path.join(SRC, "content", "tables")
        chars = readings.unihan_readings()
        if not chars:
            raise unittest.SkipTest("Unihan readings not installed (Debian package unicode-data)")
        cls.reader = readings.Reader(readings.load_lexicon(os.path.join(tdir, "readings.tsv")), chars)
        cls.voices = readings.load_voices(os.path.join(tdir, "voices.tsv"))

    def syl(self, text):
        return " ".join(s for _c, s, _f in self.reader.syllables(text) if s)

    def test_phrases_read_with_their_tones(self):
        cases = [
            ("归我看守", "gui1 wo3 kan1 shou3"),     # the lexicon over the dictionary reading kàn
            ("一个", "yi2 ge4"),                       # 一 before a fourth tone
            ("一天", "yi4 tian1"),                     # 一 before the other tones
            ("一起", "yi4 qi3"),
            ("一年", "yi4 nian2"),
            ("第一", "di4 yi1"),                       # ordinals keep yī
            ("只有一。", "zhi3 you3 yi1"),             # so does 一 at the end
            ("不要", "bu2 yao4"),                      # 不 before a fourth tone
            ("不好", "bu4 hao3"),
            ("不吃", "bu4 chi1"),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(self.syl(text), want)
        # 地方 is a place (dì), not the particle de
        self.assertTrue(self.syl("什么地方").endswith("di4 fang5"), self.syl("什么地方"))

    def test_spoken_text_carries_the_settled_readings(self):
        spoken = self.reader.spoken("这座桥归我看守，谁也别想过去！")
        self.assertIn("kan1 shou3", spoken)
        self.assertIn("桥", spoken)  # what the lexicon does not settle stays as written
        self.assertEqual(self.reader.unreadable("看守"), [])
        self.assertEqual(readings.Reader({}, {}).unreadable("看a守"), ["看", "守"])

    def test_the_voice_speaks_the_settled_tones(self):
        # The synthesiser's own phonemes: kān is a high level tone (55), yí a rising one (35).
        for text, phoneme in (("这座桥归我看守", "kh'a55n"), ("一个地方", "j'i35")):
            spoken = self.reader.spoken(text)
            out = subprocess.run(["espeak-ng", "-v", "cmn-latn-pinyin", "-q", "-x", "--", spoken],
                                 capture_output=True, text=True, check=True).stdout
            self.assertIn(phoneme, out, f"{text} -> {spoken} -> {out}")

    def test_lexicon_and_voice_tables_refuse_bad_rows(self):
        cases = [
            ("readings", "Word\tPY\n看守\tkān\n", "characters"),
            ("readings", "Word\tPY\n看守\tkān shǒu\n看守\tkàn shǒu\n", "twice"),
            ("voices", "RoleName\tVariant\tPitch\tSpeed\n甲\tm3\thigh\t150\n", "whole numbers"),
            ("voices", "RoleName\tVariant\tPitch\tSpeed\n甲\tm3\t50\t9000\n", "speed"),
            ("voices", "RoleName\tVariant\tPitch\tSpeed\n甲\t../x\t50\t150\n", "variant"),
        ]
        for kind, body, msg in cases:
            with self.subTest(body=body), tempfile.TemporaryDirectory() as td:
                p = os.path.join(td, "t.tsv")
                with open(p, "w", encoding="utf-8") as f:
                    f.write(body)
                load = readings.load_lexicon if kind == "readings" else readings.load_voices
                with self.assertRaises(tables.CookError) as e:
                    load(p)
                self.assertIn(msg, str(e.exception))

    def test_every_voice_variant_exists(self):
        # An unknown variant falls back to the default voice without a word, so look it up.
        listed = subprocess.run(["espeak-ng", "--voices=variant"], capture_output=True, text=True).stdout
        files = {tok[3:] for tok in listed.split() if tok.startswith("!v/")}
        self.assertIn("m3", files)
        for role, (variant, _p, _s) in self.voices.items():
            if variant:
                self.assertIn(variant, files, role)

if __name__ == "__main__":
    unittest.main(verbosity=2)
