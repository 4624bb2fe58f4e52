"""Reads the authored tables under content/tables and writes the JSON forms the game loads.

Tables are tab-separated: '#' starts a comment line, the first other line names the columns, and a
row may leave out trailing empty cells. Every problem is reported with file and line.
"""
import json
import os
import re

_TAG = re.compile(r"<[^>]*>")


class CookError(Exception):
    """Bad content or a failing tool; the message names the file and the problem."""


def _err(path, line, msg):
    return CookError(f"{path}:{line}: {msg}" if line else f"{path}: {msg}")


class Row(dict):
    line = 0


def load_tsv(path, columns):
    """Rows of a TSV file as dicts; the header must be exactly `columns`."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise _err(path, 0, f"cannot read: {e}")
    except UnicodeDecodeError as e:
        raise _err(path, 0, f"not UTF-8: {e}")
    header = None
    rows = []
    for n, raw in enumerate(lines, 1):
        raw = raw.rstrip("\r")
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        cells = raw.split("\t")
        if header is None:
            header = [c.strip() for c in cells]
            if header != columns:
                raise _err(path, n, f"columns must be {' | '.join(columns)}, found {' | '.join(header)}")
            continue
        if len(cells) > len(columns):
            raise _err(path, n, f"{len(cells)} cells, the table has {len(columns)} columns")
        cells += [""] * (len(columns) - len(cells))
        row = Row(zip(columns, (c.strip() for c in cells)))
        row.line = n
        rows.append(row)
    if header is None:
        raise _err(path, 0, "no header line")
    return rows


def _bool(path, row, col):
    v = row[col]
    if v in ("", "0", "false"):
        return False
    if v in ("1", "true"):
        return True
    raise _err(path, row.line, f"{col} must be 1/0 or true/false, found {v!r}")


def _int(path, row, col, pattern=None, what=None):
    v = row[col]
    if not re.fullmatch(r"-?\d+", v or ""):
        raise _err(path, row.line, f"{col} must be an integer, found {v!r}")
    if pattern and not re.fullmatch(pattern, v):
        raise _err(path, row.line, f"{col} {v} is not {what}")
    return int(v)


def _float(path, row, col):
    v = row[col] or "0"
    try:
        f = float(v)
    except ValueError:
        raise _err(path, row.line, f"{col} must be a number, found {v!r}")
    if f < 0 or f != f:
        raise _err(path, row.line, f"{col} must not be negative")
    return f


def utf16_units(s):
    return len(s.encode("utf-16-le")) // 2


def dumps(obj):
    return json.dumps(obj, ensure_ascii=False, indent=1) + "\n"


# ---------------------------------------------------------------------------------------------

WORD_COLUMNS = ["Name", "Comp1", "Comp2", "IsSPZ", "PY", "SY", "Comp3", "Comp4"]


def load_words(path):
    rows = load_tsv(path, WORD_COLUMNS)
    words, seen = [], {}
    for r in rows:
        name = r["Name"]
        if not name:
            raise _err(path, r.line, "empty Name")
        if name in seen:
            raise _err(path, r.line, f"duplicate Name {name!r} (first on line {seen[name]})")
        seen[name] = r.line
        spz = _bool(path, r, "IsSPZ")
        if spz and utf16_units(name) != 1:
            raise _err(path, r.line, f"rare character {name!r} must be one UTF-16 code unit")
        for a, b in (("Comp1", "Comp2"), ("Comp3", "Comp4")):
            if bool(r[a]) != bool(r[b]):
                raise _err(path, r.line, f"{name}: {a} and {b} must both be set or both be empty")
        if r["Comp3"] and not r["Comp1"]:
            raise _err(path, r.line, f"{name}: a second recipe without a first")
        if not r["PY"]:
            raise _err(path, r.line, f"{name}: no reading (PY)")
        if not r["SY"]:
            raise _err(path, r.line, f"{name}: no explanation (SY)")
        words.append({
            "Name": name, "Comp1": r["Comp1"], "Comp2": r["Comp2"], "IsSPZ": spz, "PY": r["PY"],
            "SY": r["SY"], "IsCompose2": bool(r["Comp3"]), "Comp3": r["Comp3"], "Comp4": r["Comp4"],
        })
    for w, r in zip(words, rows):
        for c in ("Comp1", "Comp2", "Comp3", "Comp4"):
            if w[c] and w[c] not in seen:
                raise _err(path, r.line, f"{w['Name']}: component {w[c]!r} has no entry of its own")
            if w[c] == w["Name"]:
                raise _err(path, r.line, f"{w['Name']} is its own component")
    recipes = {}
    for w, r in zip(words, rows):
        pairs = [(w["Comp1"], w["Comp2"])] + ([(w["Comp3"], w["Comp4"])] if w["IsCompose2"] else [])
        for a, b in pairs:
            if not a:
                continue
            k = frozenset((a, b)) if a != b else (a, a)
            if k in recipes:
                first = recipes[k]
                raise _err(path, r.line, f"{a} + {b} already makes {first} (the earlier entry would win)")
            recipes[k] = w["Name"]
    return words


DIALOGUE_COLUMNS = ["ID", "NextID", "RoleName", "Content",
                    "RoleName1", "AnimaState1", "AnimaLoop1", "DelayTime1", "DialogEndEvent1",
                    "RoleName2", "AnimaState2", "AnimaLoop2", "DelayTime2", "DialogEndEvent2"]
LINE_ID = r"1\d{2}\d{2}\d{3}"


def load_dialogue(path):
    rows = load_tsv(path, DIALOGUE_COLUMNS)
    lines, seen = [], {}
    for r in rows:
        lid = _int(path, r, "ID", LINE_ID, "an eight-digit line id 1CCGGLLL")
        if lid in seen:
            raise _err(path, r.line, f"duplicate ID {lid} (first on line {seen[lid]})")
        seen[lid] = r.line
        nid = _int(path, r, "NextID")
        if nid != 0 and not re.fullmatch(LINE_ID, str(nid)):
            raise _err(path, r.line, f"NextID {nid} is neither 0 nor a line id")
        if not r["Content"]:
            raise _err(path, r.line, f"line {lid} has no Content")
        for k in ("1", "2"):
            if not r["RoleName" + k] and (r["AnimaState" + k] or r["DialogEndEvent" + k]):
                raise _err(path, r.line, f"line {lid}: AnimaState{k}/DialogEndEvent{k} without RoleName{k}")
        if not r["RoleName1"] and r["RoleName2"]:
            raise _err(path, r.line, f"line {lid}: a second talker without a first")
        lines.append({
            "ID": lid, "NextID": nid, "RoleName": r["RoleName"], "Content": r["Content"],
            "RoleName1": r["RoleName1"], "AnimaState1": r["AnimaState1"],
            "AnimaLoop1": _bool(path, r, "AnimaLoop1"), "DelayTime1": _float(path, r, "DelayTime1"),
            "DialogEndEvent1": r["DialogEndEvent1"],
            "RoleName2": r["RoleName2"], "AnimaState2": r["AnimaState2"],
            "AnimaLoop2": _bool(path, r, "AnimaLoop2"), "DelayTime2": _float(path, r, "DelayTime2"),
            "DialogEndEvent2": r["DialogEndEvent2"],
        })
    by_id = {l["ID"]: (l, r) for l, r in zip(lines, rows)}
    for l, r in zip(lines, rows):
        if l["NextID"] and l["NextID"] not in by_id:
            raise _err(path, r.line, f"line {l['ID']}: NextID {l['NextID']} does not exist")
        if l["NextID"] and l["NextID"] // 1000 != l["ID"] // 1000:
            raise _err(path, r.line, f"line {l['ID']}: NextID {l['NextID']} leaves its group")
    for l, r in zip(lines, rows):
        walked, cur = set(), l
        while cur["NextID"]:
            if cur["ID"] in walked:
                raise _err(path, r.line, f"the chain from line {l['ID']} never ends")
            walked.add(cur["ID"])
            cur = by_id[cur["NextID"]][0]
    return lines


TIP_ID = r"1\d{2}\d{3}"


def load_help_tips(path):
    rows = load_tsv(path, ["tipID", "desc", "solution"])
    out, seen = [], {}
    for r in rows:
        tid = _int(path, r, "tipID", TIP_ID, "a six-digit tip id 1CCNNN")
        if tid in seen:
            raise _err(path, r.line, f"duplicate tipID {tid} (first on line {seen[tid]})")
        seen[tid] = r.line
        if not r["desc"] or not r["solution"]:
            raise _err(path, r.line, f"tip {tid} needs both desc and solution")
        out.append({"tipID": tid, "desc": r["desc"], "solution": r["solution"]})
    return out


def load_scene_tips(path):
    rows = load_tsv(path, ["ID", "desc"])
    out, seen = [], {}
    for r in rows:
        tid = _int(path, r, "ID", TIP_ID, "a six-digit tip id 1CCNNN")
        if tid in seen:
            raise _err(path, r.line, f"duplicate ID {tid} (first on line {seen[tid]})")
        seen[tid] = r.line
        if not r["desc"]:
            raise _err(path, r.line, f"scene tip {tid} has no desc")
        out.append({"ID": tid, "desc": r["desc"]})
    return out


ACHIEVEMENT_IDS = list(range(101, 111))


def load_achievements(path):
    rows = load_tsv(path, ["ID", "target", "al"])
    out, targets, seen = [], {}, {}
    for r in rows:
        aid = _int(path, r, "ID")
        if aid not in ACHIEVEMENT_IDS:
            raise _err(path, r.line, f"achievement id {aid} is not 101..110")
        if aid in seen:
            raise _err(path, r.line, f"duplicate ID {aid} (first on line {seen[aid]})")
        seen[aid] = r.line
        target = _int(path, r, "target")
        if target <= 0:
            raise _err(path, r.line, f"achievement {aid}: target must be positive")
        if not r["al"]:
            raise _err(path, r.line, f"achievement {aid} has no text")
        out.append({"ID": aid, "al": r["al"]})
        targets[aid] = target
    missing = [i for i in ACHIEVEMENT_IDS if i not in seen]
    if missing:
        raise _err(path, 0, f"achievements missing: {missing}")
    return out, targets


def load_story(path, need):
    rows = load_tsv(path, ["al_story"])
    out = []
    for r in rows:
        if not r["al_story"]:
            raise _err(path, r.line, "empty story part")
        out.append({"al_story": r["al_story"].replace("\\n", "\n")})
    if len(out) < need:
        raise _err(path, 0, f"{len(out)} story parts, one per achievement ({need}) is needed")
    return out


class Tables:
    pass


def load_all(root):
    t = Tables()
    t.words = load_words(os.path.join(root, "words.tsv"))
    t.dialogue = load_dialogue(os.path.join(root, "dialogue.tsv"))
    t.help_tips = load_help_tips(os.path.join(root, "help_tips.tsv"))
    t.scene_tips = load_scene_tips(os.path.join(root, "scene_tips.tsv"))
    t.achievements, t.targets = load_achievements(os.path.join(root, "achievements.tsv"))
    t.story = load_story(os.path.join(root, "achievement_story.tsv"), len(t.achievements))
    t.word_json = dumps({"listWordInfos": t.words})
    t.dialogue_json = dumps(t.dialogue)
    t.help_json = dumps(t.help_tips)
    t.scene_json = dumps(t.scene_tips)
    t.achievement_json = dumps(t.achievements)
    t.story_json = dumps(t.story)
    return t


def speakable(content):
    """The text the voice reads: markup removed."""
    return _TAG.sub("", content).strip()


APPCONFIG_FIELDS = {
    "Fps": int, "MutilTouch": bool, "NeverSleep": bool, "LogEnable": bool, "LogTrace": bool,
    "ConsoleEnable": bool, "LoadABFromStreaming": bool, "RemoteABAssetsUri": str, "ABEncryptKey": str,
    "ABManifestName": str, "ABManifestJsonName": str, "ABExtensionName": str, "ListParams": list,
}


def load_appconfig(path):
    try:
        with open(path, encoding="utf-8") as f:
            cfg = json.load(f)
    except (OSError, ValueError) as e:
        raise _err(path, 0, str(e))
    if not isinstance(cfg, dict):
        raise _err(path, 0, "must be a JSON object")
    for k, v in cfg.items():
        if k not in APPCONFIG_FIELDS:
            raise _err(path, 0, f"unknown key {k!r} (the game would ignore it)")
        want = APPCONFIG_FIELDS[k]
        if want is int and (isinstance(v, bool) or not isinstance(v, int) or not 0 <= v <= 255):
            raise _err(path, 0, f"{k} must be an integer 0..255")
        if want is not int and not isinstance(v, want):
            raise _err(path, 0, f"{k} must be {want.__name__}")
    for i, p in enumerate(cfg.get("ListParams", [])):
        if not isinstance(p, dict) or set(p) != {"key", "value"} or not all(isinstance(x, str) for x in p.values()):
            raise _err(path, 0, f"ListParams[{i}] must be {{\"key\": string, \"value\": string}}")
    return cfg
