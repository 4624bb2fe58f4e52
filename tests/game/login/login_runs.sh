#!/usr/bin/env bash
# login_runs.sh GAME DATA_DIR OUT_DIR: two desktop runs sharing one save folder, against a notice
# server on 127.0.0.1. The first run plays the opening film and skips it; the second passes it.
set -euo pipefail
game=$1 data=$2 out=$3
mkdir -p "$out"
cd "$out"
work=$(mktemp -d)
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
save=$work/save www=$work/www
mkdir -p "$save" "$www/other" "$work/data"

# The shipped data, with the login scene's configuration address pointed at the local server.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for f in "$data"/*; do [ "$(basename "$f")" = scenes ] || ln -s "$f" "$work/data/"; done
mkdir -p "$work/data/scenes"
for f in "$data"/scenes/*; do ln -s "$f" "$work/data/scenes/"; done
rm "$work/data/scenes/00_2GameLogin.json"
python3 - "$data/scenes/00_2GameLogin.json" "$work/data/scenes/00_2GameLogin.json" "http://127.0.0.1:$port" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for o in scene["objects"]:
    for c in o.get("components", []):
        if c.get("type") == "GameLogin":
            c["configBaseUrl"] = sys.argv[3]
json.dump(scene, open(sys.argv[2], "w"), ensure_ascii=False)
PY
cp "$data/textures/login/bg.png" "$www/notice.png"
printf '{"IOSNoticeUrl":"http://127.0.0.1:%s/notice.png","AndroidNoticeUrl":"http://127.0.0.1:%s/notice.png"}' \
  "$port" "$port" > "$www/other/OVRAKGameConfig.json"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$www" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.05; done

run() { "$game" --headless --data-dir "$work/data" --save-dir "$save" --scene 00_1GameInit --drive "$1"; }
fail() { echo "login_runs: $*" >&2; exit 1; }

cat > "$work/first.drive" <<'D'
wait until gone GameInit timeout 20
load 00_2GameLogin
wait until field GameLogin notice shown timeout 10
expect field GameLogin loginEnded true
wait 0.5
screenshot notice_panel.png
tap "Login Canvas/Notice Panel/Frame/Close"
wait 0.5
expect field GameLogin noticeShown false
tap "Login Canvas/After Logo/Start Group/PC Start Button"
wait until field GameStartPV isGUI true timeout 10
tap "Skip Button"
# Skipped: the film scene goes on to the tutorial.
wait until gone GameStartPV timeout 3
quit
D
cat > "$work/second.drive" <<'D'
wait until gone GameInit timeout 20
load 00_2GameLogin
wait until field GameLogin notice same timeout 10
expect field GameLogin noticeShown false
tap "Login Canvas/After Logo/Start Group/PC Start Button"
wait until exists GameStartPV timeout 10
expect field GameStartPV isGUI false
# Seen before: the film scene passes straight on without showing the film.
wait until gone GameStartPV timeout 0.5
quit
D
run "$work/first.drive" > first.log 2>&1 || { cat first.log; fail "first run failed"; }
# Nothing asked for a save yet: the login writes none.
[ ! -e "$save/yl123.data" ] || fail "the first run wrote a save"
cmp -s "$save/notice.data" "$www/notice.png" || fail "the notice cache is not the picture shown"
grep -q '"startpv"' "$save/prefs.json" || fail "the film was not recorded as seen"
run "$work/second.drive" > second.log 2>&1 || { cat second.log; fail "second run failed"; }
if grep -q "新公告自动弹出" second.log; then fail "the same notice opened again"; fi
echo "login_runs: both runs passed"
