#!/usr/bin/env python3
"""The player's save as the tests see it.

  savetool.py key CONTENT_DIR                 the save key and IV (hex) from the boot scene
  savetool.py decrypt CONTENT_DIR SAVE        the decrypted record
  savetool.py check CONTENT_DIR SAVE EXPR...  fails unless every EXPR holds

EXPR is NAME=VALUE or NAME>=VALUE, NAME a field of the record (playingStage, unlockStage),
achievement.ID.FIELD (progress, targetValue, index), or NAME~ITEM for an item of a list
(list_SPZWords~瀓). The key stays a setting of the boot scene: it is read from there, not written here.
"""
import json
import re
import subprocess
import sys


def boot_key(content):
    def find(o):
        for c in o.get("components", []):
            if c.get("type") == "GameDataManager":
                return c
        for ch in o.get("children", []):
            f = find(ch)
            if f:
                return f
        return None

    for o in json.load(open(f"{content}/scenes/00_1GameInit.json"))["objects"]:
        c = find(o)
        if c:
            return c["gameDataEncryptKey"].encode().hex(), c["gameDataEncryptIV"].encode().hex()
    sys.exit("savetool: no save key in the boot scene")


def decrypt(content, path):
    key, iv = boot_key(content)
    r = subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", iv, "-in", path],
                       capture_output=True)
    if r.returncode != 0:
        sys.exit(f"savetool: {path} does not decrypt with the boot scene's key")
    return json.loads(r.stdout.decode("utf-8"))


def lookup(save, name):
    m = re.fullmatch(r"achievement\.(\d+)\.(\w+)", name)
    if m:
        for a in save.get("list_achievements", []):
            if a.get("ID") == int(m.group(1)):
                return a.get(m.group(2))
        return None
    return save.get(name)


def holds(save, expr):
    m = re.fullmatch(r"([\w.]+)(>=|=|~)(.*)", expr)
    if not m:
        sys.exit(f"savetool: cannot read the check {expr!r}")
    name, op, want = m.groups()
    have = lookup(save, name)
    if op == "~":
        return isinstance(have, list) and want in have, have
    if isinstance(have, bool):
        return str(have).lower() == want.lower(), have
    if isinstance(have, (int, float)):
        try:
            w = float(want)
        except ValueError:
            return False, have
        return (have >= w if op == ">=" else have == w), have
    return op == "=" and str(have) == want, have


def main(argv):
    if len(argv) >= 2 and argv[0] == "key":
        print(*boot_key(argv[1]))
    elif len(argv) >= 3 and argv[0] == "decrypt":
        print(json.dumps(decrypt(argv[1], argv[2]), ensure_ascii=False))
    elif len(argv) >= 3 and argv[0] == "check":
        save = decrypt(argv[1], argv[2])
        bad = []
        for expr in argv[3:]:
            ok, have = holds(save, expr)
            if not ok:
                bad.append(f"{expr} (the save has {have!r})")
        if bad:
            sys.exit("savetool: the save does not hold: " + "; ".join(bad))
        print(f"savetool: the save holds {' '.join(argv[3:])}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
