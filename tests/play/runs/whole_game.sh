#!/usr/bin/env bash
# whole_game.sh GAME DATA_DIR CONTENT_DIR OUT_DIR [FLAGS...]: the whole game played from an empty
# save folder (save and preferences) by runs/whole_game.drive, then the save it leaves decrypted
# and checked: every chapter recorded, the achievements of the intended path, at least 60 rare
# characters and the dictionary's achievement. FLAGS go to the game (--platform phone).
# Until every chapter's moves are in the script (its MERGE lines), the run is skipped (code 77).
set -euo pipefail
game=$(realpath "$1") data=$(realpath "$2") content=$(realpath "$3") out=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
script="$here/whole_game.drive"
if missing=$(grep -o '^# MERGE [0-9A-Za-z_]*' "$script" | cut -d' ' -f3 | tr '\n' ' ') && [ -n "$missing" ]; then
  echo "whole_game: chapters not in the run yet: $missing"
  exit 77
fi
mkdir -p "$out"
cd "$out"
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
log=whole_game$(printf '%s' "$*" | tr -c 'a-z' '_').log
"$game" --headless --data-dir "$data" --save-dir "$save" --scene 00_1GameInit --drive "$script" "$@" > "$log" 2>&1 \
  || { tail -n 40 "$log"; echo "whole_game: the run failed" >&2; exit 1; }
python3 "$here/../lib/savetool.py" decrypt "$content" "$save/yl123.data" > whole_save.json \
  || { echo "whole_game: the save does not decrypt" >&2; exit 1; }
# The chapters' own checks of the rare characters they give and the achievements they move
# (raised by later chapters, so held as lower bounds here).
python3 - whole_save.json "$here/../chapters" <<'PY'
import glob, json, re, sys
save = json.load(open(sys.argv[1]))
ach = {a["ID"]: a for a in save["list_achievements"]}
words = set(save["list_SPZWords"])
problems = []
def need(ok, what):
    if not ok: problems.append(what)
need(save["unlockStage"] == 20, f"unlockStage {save['unlockStage']}, not 20")
need(save["playingStage"] == 0, f"playingStage {save['playingStage']} after the ending, not 0")
a106 = ach.get(106, {})
need(a106.get("progress") == 20 and a106.get("index", 0) >= 1, f"achievement 106 at {a106}")
need(len(words) >= 60, f"{len(words)} rare characters, fewer than 60")
a108 = ach.get(108, {})
need(a108.get("index", 0) >= 1, f"achievement 108 not unlocked: {a108}")
for drive in sorted(glob.glob(sys.argv[2] + "/*.drive")):
    head = open(drive, encoding="utf-8").readline() + open(drive, encoding="utf-8").read()
    m = re.search(r"^#! save:(.*)$", head, re.M)
    if not m:
        continue
    for check in m.group(1).split():
        if check.startswith("list_SPZWords~"):
            c = check.split("~", 1)[1]
            need(c in words, f"{drive.rsplit('/', 1)[1]}: {c} not collected")
        elif check.startswith("achievement."):
            key, value = re.split(r">=|=", check, 1)
            _, aid, field = key.split(".")
            got = ach.get(int(aid), {}).get(field, 0)
            need(got >= int(value), f"{drive.rsplit('/', 1)[1]}: {key} is {got}, below {value}")
if problems:
    sys.exit("whole_game: " + "; ".join(problems))
print(f"whole_game: {len(words)} rare characters, 106 at {a106.get('progress')}, 108 unlocked")
PY
