#!/usr/bin/env bash
# damaged_boot.sh GAME DATA_DIR OUT_DIR KIND: the whole game booted (headless, from the boot scene)
# with one file damaged every way a disk or a user damages it: a folder, a FIFO, zero length,
# truncated, random bytes, unreadable. Each boot gives the file's error line, reaches the login and
# plays on past it, and leaves the damage where it was or kept aside. KIND picks the file:
#   save         the user's save (the newest backup takes its place)
#   preferences  prefs.json
#   simulator    the publisher simulator's sdk_sim.json (a phone run)
#   scene        a chapter's scene (tapping the chapter keeps the stage list, with a notice; the
#                next chapter opens)
#   template     the two-button dialog's template (the quit question on the login: asked, the
#                game stays)
#   puppet       the stage list's whale
#   film         the opening film (passed: the stage list comes)
#   package      the word package
set -euo pipefail
game=$1 data=$2 out=$3 kind=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$out/$kind"
cd "$out/$kind"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fail() { echo "damaged_boot $kind: $*" >&2; exit 1; }

# Where every kind starts from: the first chapter played, the film seen and the tutorial done, so
# the start goes to the stage list.
printf '{"unlockStage": 2, "playingStage": 1}\n' > "$work/seed.json"
prefs='{"version":1,"values":{"startpv":{"i":1},"kNewPlayer":{"i":1}}}'
args=() seed=yes quit="" also=()
play='wait until exists StageSelect timeout 10
wait until field StageSelect buttons 20 timeout 5
expect field StageSelect unlockStage 2'
case $kind in
  save)
    file=save/yl123.data line="数据转换失败,从备份恢复" seed=backup ;;
  preferences)
    # Fresh preferences: the film plays and the tutorial begins.
    file=save/prefs.json line="Prefs: " prefs=""
    play='wait until field GameStartPV isGUI true timeout 10
tap "Skip Button"
wait until field SceneManager_NewGuide hand "tip_桌" timeout 10' ;;
  simulator)
    file=save/sdk_sim.json line="[OVRAKSDK] 模拟器配置" args=(--platform phone) ;;
  scene)
    file=data/scenes/01_Rumeng.json line="01_Rumeng"
    play+='
wait 3
tap "Stage 1"
wait until exists Window1 timeout 5
expect field StageSelect leaving false
expect field GlobalUI/Canvas/DialogWindow/Window1/Info text "这一章的文件读不出来，暂时进不去。"
tap GlobalUI/Canvas/DialogWindow/Window1/Center
wait until gone Window1 timeout 3
wait 1
tap "Stage 2"
wait until gone StageSelect timeout 10
wait until exists SceneManager_Antan timeout 10' ;;
  template)
    file=data/templates/ui/dialog_window2.json line="模板 ui/dialog_window2 不能生成窗口" also=(ui/dialog_window2)
    quit='tap "Login Canvas/After Logo/PC Quit Button"
wait 1' ;;
  puppet)
    file=data/templates/stages/kun_puppet.json line="puppet" ;;
  film)
    file=data/video/startpv.ogv line="片头视频无法播放" also=("cannot open film") prefs='{"version":1,"values":{"kNewPlayer":{"i":1}}}'
    play=${play/timeout 10/timeout 40} ;;
  package)
    file=data/assetbundle/word line="AssetPackage: cannot open" also=("无法加载字库包 word") ;;
  *) fail "no such kind" ;;
esac

# The shipped data as links, so one file can be damaged without touching the build.
cp -rs "$(cd "$data" && pwd)" "$work/data"
good=$work/good
if [ "$seed" = backup ]; then
  # A save and its backup, written by the game itself.
  mkdir -p "$work/seeded"
  printf 'wait until field GameLogin loginEnded true timeout 20\nquit\n' > "$work/seed.drive"
  "$game" --headless --data-dir "$work/data" --save-dir "$work/seeded" --scene 00_1GameInit \
    --start-save "$work/seed.json" --drive "$work/seed.drive" > seed.log 2>&1 || { cat seed.log; fail "seeding failed"; }
  cp "$work/seeded/yl123.data" "$good"
else
  case $file in
    data/*) cp "$data/${file#data/}" "$good" ;;
    save/prefs.json) printf '{"version":1,"values":{"volume":{"i":3}}}' > "$good" ;;
    save/sdk_sim.json) printf '{"userId":"yl123"}' > "$good" ;;
  esac
fi

for damage in folder fifo empty truncated random unreadable; do
  save=$work/save-$damage
  rm -rf "$save"
  if [ "$seed" = backup ]; then cp -r "$work/seeded" "$save"; else mkdir -p "$save"; fi
  [ -z "$prefs" ] || printf '%s' "$prefs" > "$save/prefs.json"
  target=$work/${file/#save\//save-$damage/}
  rm -rf "$target"
  case $damage in
    folder) mkdir -p "$target" && echo x > "$target/inside" ;;
    fifo) mkfifo "$target" ;;
    empty) : > "$target" ;;
    truncated) head -c $(( $(stat -c %s "$good") / 2 )) "$good" > "$target" ;;
    random) head -c 700 /dev/urandom > "$target" ;;
    unreadable)
      # Root reads through any permission; a read that fails with EIO stands in then.
      if [ "$(id -u)" = 0 ]; then ln -s /proc/self/mem "$target"; else cp "$good" "$target" && chmod 000 "$target"; fi ;;
  esac
  {
    echo "include $here/../lib/boot.drive"
    [ "$seed" = yes ] && echo "save $work/seed.json"
    # A film cut in half is a shorter film: it plays to the cut and the game goes on.
    if [ "$kind/$damage" != film/truncated ]; then echo "expect error \"$line\""; fi
    # What follows from the file's loss: lines of their own, as long as the game plays on.
    for a in "${also[@]}"; do echo "allow error \"$a\""; done
    echo "wait until field GameLogin loginEnded true timeout 20"
    echo "$quit"
    echo "start"
    echo "$play"
    echo "quit"
  } > "$work/$damage.drive"
  set +e
  timeout 120 "$game" --headless --data-dir "$work/data" --save-dir "$save" --scene 00_1GameInit \
    --drive "$work/$damage.drive" "${args[@]}" > "$damage.log" 2>&1
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || { tail -n 30 "$damage.log"; fail "$damage: the run ended with $rc"; }
  # The damage stays where it was, or kept aside beside it.
  kept=no
  for p in "$target" "$target".corrupt-*; do
    [ -e "$p" ] || [ -L "$p" ] || continue
    case $damage in
      folder) [ -f "$p/inside" ] && kept=yes ;;
      fifo) [ -p "$p" ] && kept=yes ;;
      unreadable) { [ -L "$p" ] || [ -f "$p" ]; } && kept=yes ;;
      *) [ -f "$p" ] && kept=yes ;;
    esac
  done
  [ "$kept" = yes ] || fail "$damage: the damaged file is gone: $(ls -la "$(dirname "$target")")"
  if [ "$seed" = backup ]; then
    cmp -s "$save/yl123.data" "$good" || fail "$damage: the save was not restored from its backup"
  fi
  echo "damaged_boot $kind: $damage passed"
done
