"""Checks the cooked packages against what the game relies on.

usage: content_check.py <source dir> <data dir> <yl_pack>
"""
import io
import json
import os
import re
import struct
import sys
import unittest

from cooked import Cooked, load_keys

SRC, DATA, PACK = sys.argv[1:4]
del sys.argv[1:4]


def png_info(data):
    """(width, height, colour type) from a PNG header."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError("not a PNG")
    w, h, _depth, ctype = struct.unpack(">IIBB", data[16:26])
    return w, h, ctype


def fuse(words, a, b):
    """The library's fusion rule: first entry in table order whose recipe is {a, b}."""
    for w in words:
        if w["Comp1"] and (a, b) in ((w["Comp1"], w["Comp2"]), (w["Comp2"], w["Comp1"])):
            return w["Name"]
        if w["IsCompose2"] and (a, b) in ((w["Comp3"], w["Comp4"]), (w["Comp4"], w["Comp3"])):
            return w["Name"]
    return None


def scene_files():
    root = os.path.join(SRC, "content", "scenes")
    if not os.path.isdir(root):
        return []
    return [os.path.join(root, f) for f in sorted(os.listdir(root)) if f.endswith(".json")]


def walk_fields(node, key=""):
    """Every (field name, value) pair in a scene document, lists carrying their field's name."""
    if isinstance(node, dict):
        for k, v in node.items():
            yield from walk_fields(v, k)
    elif isinstance(node, list):
        for v in node:
            yield from walk_fields(v, key)
    else:
        yield key, node


class Tables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keys = load_keys(SRC)
        cls.c = Cooked(DATA, PACK, keys["abEncryptKey"])
        cls.words = cls.c.json("word", "WordAll")["listWordInfos"]
        cls.by_name = {w["Name"]: w for w in cls.words}
        cls.lines = cls.c.json("dialogdubbing", "dialogdubing")
        cls.help = cls.c.json("tip", "HelpTips")
        cls.scene = cls.c.json("tip", "SceneTip")
        cls.ach = cls.c.json("achievement", "Achievement")
        cls.story = cls.c.json("achievement", "Achievement_Story")

    def test_word_entries_have_the_documented_keys_and_types(self):
        keys = ["Name", "Comp1", "Comp2", "IsSPZ", "PY", "SY", "IsCompose2", "Comp3", "Comp4"]
        for w in self.words:
            self.assertEqual(list(w), keys, w.get("Name"))
            for k in keys:
                self.assertIsInstance(w[k], bool if k in ("IsSPZ", "IsCompose2") else str, (w["Name"], k))

    def test_names_unique_and_every_component_has_an_entry(self):
        names = [w["Name"] for w in self.words]
        dup = sorted({n for n in names if names.count(n) > 1})
        self.assertEqual(dup, [], "duplicate Name")
        for w in self.words:
            used = [w["Comp1"], w["Comp2"]] + ([w["Comp3"], w["Comp4"]] if w["IsCompose2"] else [])
            for c in used:
                if c:
                    self.assertIn(c, self.by_name, f"{w['Name']} uses {c!r}, which has no entry")
            self.assertEqual(bool(w["Comp1"]), bool(w["Comp2"]), f"{w['Name']}: half a split")

    def test_rare_characters_are_one_utf16_unit_and_enough_for_the_dictionary(self):
        rare = [w["Name"] for w in self.words if w["IsSPZ"]]
        for n in rare:
            self.assertEqual(len(n.encode("utf-16-le")), 2, f"rare {n!r} is not one UTF-16 unit")
        self.assertGreaterEqual(len(rare), 60, "the dictionary achievement needs 60 rare characters")

    def test_every_name_has_a_centred_transparent_picture(self):
        names = set(self.c.names("word"))
        missing = [w["Name"] for w in self.words if w["Name"] + ".png" not in names]
        self.assertEqual(missing, [], "names without a picture")
        from PIL import Image

        for n in ("笔", "⺮", "囍", "一" if "一" in self.by_name else "日"):
            data = self.c.read("word", n + ".png")
            w, h, ctype = png_info(data)
            self.assertGreaterEqual(min(w, h), 256, n)
            self.assertEqual(ctype, 6, f"{n}: picture has no alpha channel")
            img = Image.open(io.BytesIO(data)).convert("RGBA")
            box = img.getchannel("A").getbbox()
            self.assertIsNotNone(box, f"{n}: picture is empty")
            self.assertEqual(img.getpixel((0, 0))[3], 0, f"{n}: background not transparent")
            cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
            self.assertLess(abs(cx - w / 2), w * 0.04, f"{n}: ink not centred horizontally")
            self.assertLess(abs(cy - h / 2), h * 0.04, f"{n}: ink not centred vertically")
            brightest = max(hi for _lo, hi in img.getextrema()[:3])
            self.assertLess(brightest, 100, f"{n}: ink is not dark")

    def test_tutorial_fusion_and_splits(self):
        self.assertEqual(fuse(self.words, "⺮", "毛"), "笔")
        self.assertEqual(fuse(self.words, "毛", "⺮"), "笔")
        for ch, parts in (("笋", ("⺮", "尹")), ("毡", ("毛", "占")), ("明", ("日", "月"))):
            w = self.by_name[ch]
            self.assertEqual((w["Comp1"], w["Comp2"]), parts, ch)
        # a second recipe fuses but never splits
        two = [w for w in self.words if w["IsCompose2"]]
        self.assertTrue(two, "no character with a second recipe")
        for w in two:
            self.assertEqual(fuse(self.words, w["Comp3"], w["Comp4"]), w["Name"], w["Name"])

    def test_every_recipe_reaches_its_own_entry(self):
        # Two entries sharing a recipe would make the later one unreachable by fusion.
        for w in self.words:
            if w["Comp1"]:
                self.assertEqual(fuse(self.words, w["Comp1"], w["Comp2"]), w["Name"],
                                 f"{w['Comp1']} + {w['Comp2']} gives another entry first")

    def test_scene_characters_have_entries_and_readings(self):
        # A character a scene gives or asks for without an entry would reach the strip blank.
        lab = ("chars_lab", "sandbox", "ui_lab", "world_lab")
        given = set()
        for path in scene_files():
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            name = os.path.basename(path)
            for key, v in walk_fields(doc):
                if key in ("charStr", "dropStrs") and isinstance(v, str) and v:
                    self.assertTrue(v in self.by_name, f"{name}: {key} {v!r} has no entry")
                    if key == "charStr" and not name.startswith(lab):
                        given.add(v)
        tone = re.compile(r"^[a-zü]*[āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ][a-zü]*$")
        for w in self.words:
            self.assertRegex(w["PY"], tone, f"{w['Name']}: reading without a tone mark")
            self.assertTrue(w["SY"].strip(), f"{w['Name']}: no explanation")
        # Every second recipe can be made in play: both parts come from what the chapters give,
        # split down or fused up.
        reach, grew = set(given), True
        while grew:
            grew = False
            for w in self.words:
                parts = [(w["Comp1"], w["Comp2"])] + ([(w["Comp3"], w["Comp4"])] if w["IsCompose2"] else [])
                if w["Name"] in reach and w["Comp1"] and not {w["Comp1"], w["Comp2"]} <= reach:
                    reach |= {w["Comp1"], w["Comp2"]}
                    grew = True
                if w["Name"] not in reach and any(a in reach and b in reach for a, b in parts if a):
                    reach.add(w["Name"])
                    grew = True
        for w in self.words:
            if w["IsCompose2"]:
                for c in (w["Comp3"], w["Comp4"]):
                    self.assertIn(c, reach, f"{w['Name']} = {w['Comp3']}+{w['Comp4']}: nothing yields {c}")
        self.assertEqual(fuse(self.words, "囧", "月"), "明")

    def test_every_clip_is_used_and_audible(self):
        # A clip nothing names is dead weight; a near-silent one is a sound the player never hears.
        import subprocess

        names = []
        for root in ("content/scenes", "content/templates", "content/timelines", "content/puppets", "game", "engine"):
            for dirpath, _dirs, files in os.walk(os.path.join(SRC, root)):
                for f in files:
                    if f.endswith((".json", ".cpp", ".h", ".drive")):
                        with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as fh:
                            names.append(fh.read())
        text = "\n".join(names)
        audio = os.path.join(DATA, "audio")
        checked = 0
        for dirpath, _dirs, files in os.walk(audio):
            rel_dir = os.path.relpath(dirpath, DATA)
            if rel_dir.startswith(os.path.join("audio", "words")):
                continue  # a rare character's reading, found by the character's name
            for f in sorted(files):
                if not f.endswith(".ogg"):
                    continue
                rel = f"{rel_dir}/{f}".replace(os.sep, "/")
                self.assertTrue(rel in text, f"{rel} is cooked but nothing plays it")
                out = subprocess.run(["sox", os.path.join(dirpath, f), "-n", "stats"],
                                     capture_output=True, text=True).stderr
                m = re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", out)
                self.assertIsNotNone(m, f"{rel}: {out[-200:]}")
                peak = -120.0 if m.group(1) == "-inf" else float(m.group(1))
                # quiet ambiences (wings, wind) sit near -34 dB; below -40 nobody hears it over the music
                self.assertGreater(peak, -40.0, f"{rel}: peak {peak} dB, nearly silent")
                checked += 1
        self.assertTrue(checked, "no clips found")

    def test_dialogue_ids_chains_and_voices(self):
        keys = ["ID", "NextID", "RoleName", "Content", "RoleName1", "AnimaState1", "AnimaLoop1", "DelayTime1",
                "DialogEndEvent1", "RoleName2", "AnimaState2", "AnimaLoop2", "DelayTime2", "DialogEndEvent2"]
        ids = {}
        for l in self.lines:
            self.assertEqual(list(l), keys, l.get("ID"))
            self.assertRegex(str(l["ID"]), r"^1(0\d|1\d|20)\d{2}\d{3}$", "line id form 1CCGGLLL")
            self.assertNotIn(l["ID"], ids, "duplicate line id")
            ids[l["ID"]] = l
        for l in self.lines:
            seen, cur = set(), l
            while cur["NextID"]:
                self.assertIn(cur["NextID"], ids, f"{cur['ID']} -> missing {cur['NextID']}")
                self.assertNotIn(cur["ID"], seen, f"chain from {l['ID']} loops")
                seen.add(cur["ID"])
                cur = ids[cur["NextID"]]
        clips = set(self.c.names("dialogdubbing"))
        for l in self.lines:
            self.assertIn(f"{l['ID']}.ogg", clips, f"line {l['ID']} has no voice clip")
        for first in (10001001, 10002001, 10003001, 10101001, 10102001):
            self.assertEqual(first % 1000, 1)
            self.assertIn(first, ids, f"dialogue {first} missing")
        # the tutorial reacts to the hero's talker ending these lines
        for lid in (10001002, 10002001, 10003001):
            self.assertEqual(ids[lid]["RoleName1"], ids[10002001]["RoleName1"], lid)
        ends = {l["DialogEndEvent1"] for l in self.lines} | {l["DialogEndEvent2"] for l in self.lines}
        self.assertTrue({"Qiu_Talk_End", "Zu_Talk_End"} <= ends)

    def test_voice_clips_are_speech_of_sensible_length(self):
        import subprocess
        import tempfile

        for lid in (10001001, 10102003):
            with tempfile.NamedTemporaryFile(suffix=".ogg") as f:
                f.write(self.c.read("dialogdubbing", f"{lid}.ogg"))
                f.flush()
                r = subprocess.run(["sox", f.name, "-n", "stat"], capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                stat = dict(re.findall(r"^(.+?):\s+(\S+)$", r.stderr, re.M))
                self.assertGreater(float(stat["Length (seconds)"]), 1.0, lid)
                self.assertLess(float(stat["Length (seconds)"]), 20.0, lid)
                self.assertGreater(float(stat["RMS     amplitude"]), 0.01, f"{lid} is silent")

    def test_tips_and_achievements(self):
        for t in self.help:
            self.assertEqual(list(t), ["tipID", "desc", "solution"])
            self.assertRegex(str(t["tipID"]), r"^1(0\d|1\d|20)\d{3}$")
        for t in self.scene:
            self.assertEqual(list(t), ["ID", "desc"])
            self.assertRegex(str(t["ID"]), r"^1(0\d|1\d|20)\d{3}$")
        self.assertEqual(sorted(a["ID"] for a in self.ach), list(range(101, 111)))
        for a in self.ach:
            self.assertEqual(list(a), ["ID", "al"])
            self.assertTrue(a["al"])
        self.assertGreaterEqual(len(self.story), 10)
        for s in self.story:
            self.assertEqual(list(s), ["al_story"])

    def test_ids_named_by_scenes_exist(self):
        dialogue = {l["ID"] for l in self.lines}
        help_ids = {t["tipID"] for t in self.help}
        scene_ids = {t["ID"] for t in self.scene}
        ach = {a["ID"] for a in self.ach}
        for path in scene_files():
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            name = os.path.basename(path)
            for key, v in walk_fields(doc):
                if not isinstance(v, int) or isinstance(v, bool):
                    continue
                k = key.lower()
                if 10000000 <= v <= 12099999 and ("dialog" in k or "dubbing" in k):
                    self.assertIn(v, dialogue, f"{name}: {key} names dialogue {v}")
                elif 100000 <= v <= 120999 and "tip" in k:
                    pool = scene_ids if "scene" in k else help_ids if "help" in k else help_ids | scene_ids
                    self.assertIn(v, pool, f"{name}: {key} names tip {v}")
                elif "achiev" in k and 100 < v < 200:
                    self.assertIn(v, ach, f"{name}: {key} names achievement {v}")

    def test_boot_scene_carries_the_cook_keys(self):
        boot = [p for p in scene_files() if os.path.basename(p).startswith("00_1")]
        if not boot:
            self.skipTest("no boot scene yet")
        keys = load_keys(SRC)
        with open(boot[0], encoding="utf-8") as f:
            fields = [(k, v) for k, v in walk_fields(json.load(f)) if isinstance(v, str)]
        ab = [v for k, v in fields if k == "abEncryptKey"]
        self.assertTrue(ab, "boot scene sets no abEncryptKey")
        self.assertEqual(set(ab), {keys["abEncryptKey"]})
        self.assertIn(keys["appConfigKey"], [v for k, v in fields if "key" in k.lower()])
        self.assertIn(keys["appConfigIV"], [v for k, v in fields if "iv" in k.lower()])

    def test_boot_scene_achievement_targets_match_the_table(self):
        boot = [p for p in scene_files() if os.path.basename(p).startswith("00_1")]
        if not boot:
            self.skipTest("no boot scene yet")
        targets = {}
        with open(os.path.join(SRC, "content", "tables", "achievements.tsv"), encoding="utf-8") as f:
            for line in f:
                p = line.rstrip("\n").split("\t")
                if p[0].isdigit():
                    targets[int(p[0])] = int(p[1])
        with open(boot[0], encoding="utf-8") as f:
            doc = json.load(f)
        found = []

        def visit(n):
            if isinstance(n, dict):
                if "targetValue" in n and "ID" in n:
                    found.append((n["ID"], n["targetValue"]))
                for v in n.values():
                    visit(v)
            elif isinstance(n, list):
                for v in n:
                    visit(v)

        visit(doc)
        if not found:
            self.skipTest("boot scene has no achievement records yet")
        for aid, target in found:
            self.assertEqual(target, targets.get(aid), f"achievement {aid}: boot scene target differs from table")


class Layout(unittest.TestCase):
    def test_shipped_layout(self):
        for rel in ("AppConfig.json", "assetbundle/word", "assetbundle/dialogdubbing", "assetbundle/tip",
                    "assetbundle/achievement", "fonts/NotoSansCJK-Regular.ttc", "fonts/LXGWWenKai-Regular.ttf",
                    "fonts/ukai.ttc"):
            self.assertTrue(os.path.isfile(os.path.join(DATA, rel)), rel)
        for pkg in ("word", "dialogdubbing", "tip", "achievement"):
            self.assertFalse(os.path.exists(os.path.join(DATA, "assetbundle", pkg + ".zip")))

    def test_appconfig_decrypts_with_the_configured_key(self):
        import subprocess

        keys = load_keys(SRC)
        r = subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-K", keys["appConfigKey"].encode().hex(),
                            "-iv", keys["appConfigIV"].encode().hex(), "-in", os.path.join(DATA, "AppConfig.json")],
                           capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        cfg = json.loads(r.stdout.decode("utf-8"))
        with open(os.path.join(SRC, "content", "AppConfig.json"), encoding="utf-8") as f:
            self.assertEqual(cfg, json.load(f))

    def test_packages_refuse_a_wrong_password(self):
        keys = load_keys(SRC)
        good = Cooked(DATA, PACK, keys["abEncryptKey"])
        self.assertIn("HelpTips.json", good.names("tip"))
        bad = Cooked(DATA, PACK, keys["abEncryptKey"] + "x")
        with self.assertRaises(AssertionError):
            bad.read("tip", "HelpTips.json")


if __name__ == "__main__":
    unittest.main(verbosity=2)
