#!/usr/bin/env bash
# save_refused.sh GAME DATA_DIR CONTENT_DIR OUT_DIR: runs on a disk that takes no more bytes (ulimit -f 0; root
# writes through any permission, not past the file-size limit). The player is told once, the game
# plays on, a headless run ends with exit status 4 and says why last, and the save on disk stays.
set -euo pipefail
game=$1 data=$2 content=$3 out=$4
tool=$(cd "$(dirname "$0")/.." && pwd)/lib/savetool.py
mkdir -p "$out"
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "save_refused: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# run NAME LIMIT ARGS...: the game on $work/NAME.drive, its output in NAME.log (through a pipe, which
# the limit does not bind); the exit status in $rc.
run() {
  local name=$1 limit=$2
  shift 2
  set +e
  (ulimit -f "$limit" && exec "$game" --data-dir "$data" --save-dir "$save" --drive "$work/${script:-$name}.drive" "$@") 2>&1 |
    cat > "$name.log"
  rc=${PIPESTATUS[0]}
  set -e
}
toast='wait until field "[NativeToast]/Toast/Text" text "存档失败，进度可能无法保存" timeout 3'

# A fresh folder: stage selection's stand-in record unlocks chapter 4 and saves; the save fails.
save=$work/save
mkdir -p "$save"
cat > "$work/fresh.drive" <<D
expect error 无法写入存档
wait until field StageSelect buttons 20 timeout 5
wait until field "Stage 4" BtnStageItem.isLocked false timeout 5
$toast
# Plays on: the handbook opens and closes.
tap "Handbook Button"
wait until field "GlobalUI/Canvas/UIRoot/Handbook" UI_HandBook.page dictionary timeout 3
quit
D
run fresh 0 --headless --scene 00_4StageSelect
[ "$rc" -eq 4 ] || { cat fresh.log; fail "a headless run whose save failed ended with $rc, not 4"; }
last=$(tail -n 1 fresh.log)
[[ $last == *"save(s) failed in this run, the last: 无法写入存档"* ]] || fail "last line: $last"
[ -z "$(ls -A "$save" | grep -v '^yenlo.lock$')" ] || fail "files left in the refused folder: $(ls "$save")"

# A good save in place, its chapter 4 just finished: the unlock of chapter 5 saves, the disk refuses.
# The unlock plays on in memory, and every byte on disk stays.
cat > "$work/good.drive" <<D
wait until field StageSelect buttons 20 timeout 5
wait until field "Stage 4" BtnStageItem.isLocked false timeout 5
quit
D
run good unlimited --headless --scene 00_4StageSelect
[ "$rc" -eq 0 ] || { cat good.log; fail "the good run ended with $rc"; }
read -r key iv < <(python3 "$tool" key "$content")
python3 "$tool" decrypt "$content" "$save/yl123.data" |
  python3 -c 'import json, sys; d = json.load(sys.stdin); d["playingStage"] = d["unlockStage"]; print(json.dumps(d, ensure_ascii=False, separators=(",", ":")), end="")' |
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$work/finished.data"
mv "$work/finished.data" "$save/yl123.data"
(cd "$save" && sha256sum yl123.data* > "$work/before")
cat > "$work/kept.drive" <<D
expect error 无法写入存档
wait until field StageSelect buttons 20 timeout 5
wait until field "Stage 5" BtnStageItem.isLocked false timeout 5
$toast
expect field StageSelect unlockStage 5
quit
D
run kept 0 --headless --scene 00_4StageSelect
[ "$rc" -eq 4 ] || { cat kept.log; fail "the run on a good save ended with $rc, not 4"; }
(cd "$save" && sha256sum yl123.data* | cmp -s - "$work/before") || fail "the save or its backups changed: $(ls "$save")"
[ -z "$(find "$save" -name '*.tmp*')" ] || fail "temporaries left: $(ls "$save")"

# A windowed run is played on and ends as the player ends it.
save=$work/windowed
mkdir -p "$save"
script=fresh run windowed 0 --scene 00_4StageSelect --width 640 --height 360
[ "$rc" -eq 0 ] || { cat windowed.log; fail "a windowed run whose save failed ended with $rc"; }
if grep -q "save(s) failed in this run" windowed.log; then fail "a windowed run counted its saves"; fi
echo "save_refused: passed"
