"""Holds every chapter that exists to its row of docs/collectibles.md: its rare characters have
their library rows (IsSPZ 1) and can be made from what the chapter gives, its memory card and score
page are placed with the planned picture; and the plan itself adds up.

usage: collectibles_check.py <source dir>
"""
import glob
import json
import os
import re
import sys
import unittest

SRC = sys.argv[1]
del sys.argv[1:2]
sys.path.insert(0, os.path.join(SRC, "tools", "cook"))
import tables  # noqa: E402

CHAPTER = re.compile(r"^\d\d_\w+$")
# The chapter's source folder by the scene's name ("02_Antan" -> game/chapters/antan).
CODE_DIR = os.path.join(SRC, "game", "chapters")


def plan_tables():
    """{heading: [(chapter, cell)]} for the three tables of the plan."""
    text = open(os.path.join(SRC, "docs", "collectibles.md"), encoding="utf-8").read()
    out, heading = {}, None
    for line in text.splitlines():
        if line.startswith("## "):
            heading = line[3:].strip()
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if not heading or not cells or len(cells) != 2 or set(cells[0]) <= set("-: "):
            continue
        out.setdefault(heading, []).append(cells)
    return out


def table(prefix):
    for k, v in plan_tables().items():
        if k.startswith(prefix):
            return v
    raise AssertionError(f"docs/collectibles.md has no table under a heading starting {prefix!r}")


def rare_plan():
    """{chapter: [characters]}: the chapter's named characters (a note in brackets aside)."""
    out = {}
    for chapter, cell in table("Rare characters"):
        if chapter == "Chapter":
            continue
        named = re.sub(r"\(.*?\)", "", cell).split()
        out[chapter] = named
    return out


def id_plan(prefix):
    """{id: chapter name} of a collectible table ("1 | 02_Antan", notes after the name aside)."""
    out = {}
    for ident, cell in table(prefix):
        if ident == "Id":
            continue
        out[int(ident)] = cell.split()[0]
    return out


def scene(chapter):
    path = os.path.join(SRC, "content", "scenes", chapter + ".json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def walk(o):
    if isinstance(o, dict):
        yield o
        for v in o.values():
            yield from walk(v)
    elif isinstance(o, list):
        for v in o:
            yield from walk(v)


def given(chapter, sc):
    """What the chapter hands the player: its objects' characters and the code's direct gifts."""
    out = {d["charStr"] for d in walk(sc) if isinstance(d.get("charStr"), str) and d["charStr"]}
    name = chapter.split("_", 1)[1].lower()
    for f in glob.glob(os.path.join(CODE_DIR, name, "*.cpp")):
        with open(f, encoding="utf-8") as fh:
            out |= set(re.findall(r'CloneNewChar\("([^"]+)"', fh.read()))
    return out


def closure(words, start):
    """Everything reachable by splitting and fusing from `start` (the panel's two recipes)."""
    by_name = {w["Name"]: w for w in words}
    recipes = {}
    for w in words:
        pairs = [(w["Comp1"], w["Comp2"])] if w["Comp1"] else []
        if w["IsCompose2"]:
            pairs.append((w["Comp3"], w["Comp4"]))
        for a, b in pairs:
            recipes.setdefault(frozenset((a, b)) if a != b else frozenset((a,)), w["Name"])
    have = set(start)
    while True:
        new = set()
        for c in have:
            w = by_name.get(c)
            if w and w["Comp1"]:
                new |= {w["Comp1"], w["Comp2"]}
        items = sorted(have)
        for i, a in enumerate(items):
            for b in items[i:]:
                key = frozenset((a, b)) if a != b else frozenset((a,))
                if key in recipes:
                    new.add(recipes[key])
        if new <= have:
            return have
        have |= new


def placed(sc, component, folder):
    """The collectible ids a scene places: the picture names of its `component` entries."""
    ids = []
    for d in walk(sc):
        for c in d.get("components", []) if isinstance(d.get("components"), list) else []:
            if c.get("type") == component and isinstance(c.get("sp"), str):
                m = re.fullmatch(rf"textures/collectibles/{folder}/(1(?:0)*)\.png", c["sp"])
                ids.append(int(m.group(1)) if m else c["sp"])
    return ids


class PlanTest(unittest.TestCase):
    def test_rare_characters_add_up(self):
        plan = rare_plan()
        chars = [c for cs in plan.values() for c in cs]
        self.assertEqual(len(chars), len(set(chars)), "a character planned in two chapters")
        self.assertGreaterEqual(len(chars), 70, "a player who misses a few must still reach 60")

    def test_collectible_ids_are_unique_powers_of_ten(self):
        for prefix, count in (("Memory cards", 10), ("Score pages", 4)):
            ids = id_plan(prefix)
            self.assertEqual(sorted(ids), [10 ** k for k in range(count)], prefix)


class ChapterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.words = tables.load_words(os.path.join(SRC, "content", "tables", "words.tsv"))
        cls.by_name = {w["Name"]: w for w in cls.words}

    def test_planned_rare_characters_are_in_the_library_and_reachable(self):
        for chapter, chars in rare_plan().items():
            sc = scene(chapter)
            if sc is None:
                continue
            with self.subTest(chapter=chapter):
                for c in chars:
                    self.assertIn(c, self.by_name, f"{chapter}: {c} has no row in words.tsv")
                    self.assertTrue(self.by_name[c]["IsSPZ"], f"{chapter}: {c} is not marked IsSPZ")
                reach = closure(self.words, given(chapter, sc))
                missing = [c for c in chars if c not in reach]
                self.assertEqual(missing, [], f"{chapter}: not reachable from what the scene gives")

    def test_collectibles_are_placed_where_planned(self):
        for prefix, component, folder in (("Memory cards", "Card_Memory", "memory"),
                                          ("Score pages", "Card_Qingpu", "qingpu")):
            plan = id_plan(prefix)
            for ident, chapter in plan.items():
                sc = scene(chapter)
                if sc is None:
                    continue
                with self.subTest(chapter=chapter, id=ident):
                    self.assertIn(ident, placed(sc, component, folder), f"{chapter} should hold {folder} {ident}")
            # Nothing placed that the plan gives to another chapter.
            for path in glob.glob(os.path.join(SRC, "content", "scenes", "*.json")):
                chapter = os.path.basename(path)[:-5]
                with open(path, encoding="utf-8") as f:
                    sc = json.load(f)
                for ident in placed(sc, component, folder):
                    with self.subTest(scene=chapter, id=ident):
                        self.assertEqual(plan.get(ident), chapter, f"{chapter} places {folder} {ident}")

    def test_pictures_exist_for_every_id(self):
        for prefix, folder in (("Memory cards", "memory"), ("Score pages", "qingpu")):
            for ident in id_plan(prefix):
                self.assertTrue(os.path.exists(os.path.join(SRC, "content", "textures", "collectibles", folder,
                                                            f"{ident}.svg")), f"{folder}/{ident}")


if __name__ == "__main__":
    unittest.main()
