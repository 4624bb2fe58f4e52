"""The cook on small content trees: bad content fails loudly, unchanged content is not made again.

usage: cook_test.py <source dir> <yl_pack>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SRC, PACK = sys.argv[1:3]
del sys.argv[1:3]
COOK = os.path.join(SRC, "tools", "cook", "cook.py")

WORDS = ("Name\tComp1\tComp2\tIsSPZ\tPY\tSY\tComp3\tComp4\n"
         "⺮\t\t\t\tzhú\t竹字头。\n毛\t\t\t\tmáo\t兽毛。\n笔\t⺮\t毛\t\tbǐ\t写字用。\n"
         "占\t\t\t\tzhān\t占卜。\n毡\t毛\t占\t1\tzhān\t毛毡。\n")
DIALOGUE = ("ID\tNextID\tRoleName\tContent\tRoleName1\tAnimaState1\tAnimaLoop1\tDelayTime1\tDialogEndEvent1\t"
            "RoleName2\tAnimaState2\tAnimaLoop2\tDelayTime2\tDialogEndEvent2\n"
            "10001001\t10001002\t辽沐\t你好。\tLiaomu\ttalk\t1\t0\n10001002\t0\t辽沐\t再见。\tLiaomu\ttalk\t1\t0\n")
ACH = "ID\ttarget\tal\n" + "".join(f"{i}\t1\t成就{i}\n" for i in range(101, 111))
STORY = "al_story\n" + "".join(f"第{i}段\n" for i in range(10))
SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16"><rect width="32" height="16" fill="#345"/></svg>'


class Fixture:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="cooktest.")
        self.src = os.path.join(self.dir, "content")
        self.out = os.path.join(self.dir, "out")
        self.cache = os.path.join(self.dir, "cache")
        os.makedirs(os.path.join(self.src, "tables"))
        shutil.copy(os.path.join(SRC, "content", "keys.json"), self.src)
        self.write("AppConfig.json", '{"Fps": 60}')
        self.write("tables/words.tsv", WORDS)
        self.write("tables/dialogue.tsv", DIALOGUE)
        self.write("tables/help_tips.tsv", "tipID\tdesc\tsolution\n100001\t提示\t解法\n")
        self.write("tables/scene_tips.tsv", "ID\tdesc\n100001\t场景\n")
        self.write("tables/achievements.tsv", ACH)
        self.write("tables/achievement_story.tsv", STORY)
        self.write("textures/ui/dot.svg", SVG)

    def write(self, rel, text):
        p = os.path.join(self.src, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)

    def cook(self):
        return subprocess.run(["/usr/bin/python3", COOK, "--src", self.src, "--out", self.out, "--cache", self.cache,
                               "--pack", PACK, "--jobs", "2"], capture_output=True, text=True)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Cook(unittest.TestCase):
    def setUp(self):
        self.fx = Fixture()
        self.addCleanup(self.fx.close)

    def test_second_run_makes_nothing_and_an_edit_remakes_only_what_it_touches(self):
        r = self.fx.cook()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.fx.out, "textures/ui/dot.png")))
        voice = os.path.join(self.fx.cache)
        again = self.fx.cook()
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertNotIn("making", again.stdout)
        self.assertIn("(0 updated, 0 removed)", again.stdout)

        before = {os.path.join(d, f) for d, _, fs in os.walk(voice) for f in fs if f.endswith(".ogg")}
        self.fx.write("tables/words.tsv", WORDS.replace("写字用。", "蘸墨写字用。"))
        edit = self.fx.cook()
        self.assertEqual(edit.returncode, 0, edit.stderr)
        self.assertIn("(1 updated, 0 removed)", edit.stdout, "only the word package changes")
        after = {os.path.join(d, f) for d, _, fs in os.walk(voice) for f in fs if f.endswith(".ogg")}
        self.assertEqual(before, after, "voices were made again for a word change")

    def test_a_fresh_output_folder_is_filled_from_the_cache(self):
        self.assertEqual(self.fx.cook().returncode, 0)
        shutil.rmtree(self.fx.out)
        r = self.fx.cook()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("making", r.stdout)
        self.assertTrue(os.path.isfile(os.path.join(self.fx.out, "assetbundle/word")))

    def test_removed_sources_leave_the_output(self):
        self.assertEqual(self.fx.cook().returncode, 0)
        os.remove(os.path.join(self.fx.src, "textures/ui/dot.svg"))
        r = self.fx.cook()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.fx.out, "textures/ui/dot.png")))

    def test_bad_content_fails_naming_file_and_problem(self):
        cases = [
            ("tables/words.tsv", WORDS + "笔\t\t\t\tbǐ\t又一个。\n", "words.tsv:7", "duplicate Name"),
            ("tables/words.tsv", WORDS + "尖\t小\t大\t\tjiān\t尖。\n", "words.tsv:7", "has no entry"),
            ("tables/words.tsv", WORDS + "𠀀\t\t\t1\tqiū\t少见。\n", "words.tsv:7", "one UTF-16 code unit"),
            ("tables/words.tsv", WORDS + "筆\t毛\t⺮\t\tbǐ\t繁体。\n", "words.tsv:7", "already makes 笔"),
            ("tables/words.tsv", WORDS + "\ue000\t\t\t\tsī\t私用区。\n", "character", "neither LXGW WenKai nor AR PL UKai"),
            ("tables/dialogue.tsv", DIALOGUE.replace("10001002\t0\t", "10001002\t10001003\t"), "dialogue.tsv:3",
             "10001003 does not exist"),
            ("tables/dialogue.tsv", DIALOGUE.replace("10001002\t0\t", "10001002\t10001001\t"), "dialogue.tsv",
             "never ends"),
            ("tables/dialogue.tsv", DIALOGUE.replace("10001001\t10001002", "1001\t10001002"), "dialogue.tsv:2",
             "eight-digit"),
            ("tables/achievements.tsv", ACH.replace("110\t1\t成就110\n", ""), "achievements.tsv", "missing: [110]"),
            ("AppConfig.json", '{"Fps": 600}', "AppConfig.json", "Fps"),
            ("textures/ui/dot.svg", "<svg", "dot.svg", "rsvg-convert failed"),
            ("audio/sfx/click.sox", "part synth 0.1 nosuchwave 440\n", "click.sox", "sox failed"),
        ]
        for rel, text, where, what in cases:
            with self.subTest(rel=rel, what=what):
                fx = Fixture()
                try:
                    fx.write(rel, text)
                    r = fx.cook()
                    self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                    self.assertIn(where, r.stderr)
                    self.assertIn(what, r.stderr)
                    self.assertFalse(os.path.exists(os.path.join(fx.out, "assetbundle", "word")),
                                     "a failed cook still installed packages")
                finally:
                    fx.close()


class Packer(unittest.TestCase):
    def test_round_trip_and_password(self):
        with tempfile.TemporaryDirectory() as d:
            a = os.path.join(d, "a.bin")
            with open(a, "wb") as f:
                f.write(bytes(range(256)) * 10)
            man = os.path.join(d, "m.tsv")
            with open(man, "w", encoding="utf-8") as f:
                f.write(f"笔.png\t{a}\n")
            pkg = os.path.join(d, "pkg")
            env = dict(os.environ, YL_PACK_PASSWORD="0123456789abcdef")
            self.assertEqual(subprocess.run([PACK, "pack", pkg, man], env=env).returncode, 0)
            out = subprocess.run([PACK, "cat", pkg, "笔.png"], env=env, capture_output=True)
            self.assertEqual(out.stdout, bytes(range(256)) * 10)
            wrong = subprocess.run([PACK, "cat", pkg, "笔.png"], env=dict(env, YL_PACK_PASSWORD="nope"),
                                   capture_output=True)
            self.assertNotEqual(wrong.returncode, 0)
            none = subprocess.run([PACK, "pack", pkg, man], env={"PATH": os.environ.get("PATH", "")},
                                  capture_output=True, text=True)
            self.assertNotEqual(none.returncode, 0, "packing without a password must fail")
            with open(man, "a", encoding="utf-8") as f:
                f.write(f"笔.png\t{a}\n")
            dup = subprocess.run([PACK, "pack", pkg, man], env=env, capture_output=True, text=True)
            self.assertIn("duplicate entry", dup.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
