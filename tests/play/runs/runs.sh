#!/usr/bin/env bash
# runs.sh GAME DATA_DIR CONTENT_DIR OUT_DIR: a whole first playthrough from an empty save folder,
# the decrypted save and the preferences it leaves, then a second launch on the same folder, then
# the same playthrough on a phone.
set -euo pipefail
game=$(realpath "$1") data=$(realpath "$2") content=$(realpath "$3") out=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
fail() { echo "runs: $*" >&2; exit 1; }
run() { local script=$1; shift; "$game" --headless --data-dir "$data" --save-dir "$save" --scene 00_1GameInit --drive "$script" "$@"; }

decrypt() { python3 "$here/../lib/savetool.py" decrypt "$content" "$1"; }

run "$here/first_run.drive" > first.log 2>&1 || { tail -n 40 first.log; fail "the first run failed"; }
[ -s "$save/yl123.data" ] || fail "the first run left no save"
decrypt "$save/yl123.data" > first_save.json || fail "the save does not decrypt with the boot scene's key"
python3 - first_save.json "$save/prefs.json" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
prefs = json.load(open(sys.argv[2]))["values"]
ach = {a["ID"]: a for a in save["list_achievements"]}
problems = []
if save["playingStage"] != 1: problems.append(f"playingStage {save['playingStage']}, not 1")
if save["unlockStage"] != 2: problems.append(f"unlockStage {save['unlockStage']}, not 2")
if ach.get(106, {}).get("progress") != 1: problems.append(f"achievement 106 at {ach.get(106)}")
if prefs.get("kNewPlayer", {}).get("i") != 1: problems.append(f"kNewPlayer is {prefs.get('kNewPlayer')!r}")
if problems:
    sys.exit("runs: " + "; ".join(problems))
PY

# An older record that never got past the start, given to the second launch as its start save: the
# launch raises the stage on the way and, since the chapter is left through the back button, writes
# nothing after the seeded record.
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d["playingStage"]=-3; print(json.dumps(d, ensure_ascii=False))' \
  first_save.json > second_seed.json
run "$here/second_run.drive" --start-save second_seed.json > second.log 2>&1 || { tail -n 40 second.log; fail "the second run failed"; }
decrypt "$save/yl123.data" > second_save.json || fail "the second run's save does not decrypt"
python3 - second_seed.json second_save.json <<'PY2' || fail "leaving a chapter by the back button changed the seeded save"
import json, sys
seed, now = (json.load(open(f)) for f in sys.argv[1:3])
if seed != now:
    sys.exit(f"runs: the save is {now}, the seed was {seed}")
PY2
# Every write of the save uploads it: the seed's is the only one.
[ "$(grep -c '上传存档成功' second.log)" -eq 1 ] || fail "the second run wrote its save again after the seed"
# The same first playthrough as a phone plays it, from its own empty folder: the publisher's login,
# fingers instead of the mouse, and the joystick instead of the keys.
psave=$(mktemp -d)
trap 'rm -rf "$save" "$psave"' EXIT
mkdir -p phone
(cd phone && "$game" --headless --data-dir "$data" --save-dir "$psave" --scene 00_1GameInit --platform phone \
  --drive "$here/first_run.drive" > phone.log 2>&1) || { tail -n 40 phone/phone.log; fail "the phone run failed"; }
[ -s "$psave/yl123.data" ] || fail "the phone run left no save"
echo "runs: all three runs passed"
