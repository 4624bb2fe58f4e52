#!/usr/bin/env bash
# playthrough.sh [GAME] [DATA_DIR] [--paint] [--whole]: the whole first playthrough (tests/play/runs/
# first_run.drive: boot, login, the film skipped, the tutorial, the dream chapter, back at stage
# selection) run headless from an empty save folder under /usr/bin/time -v, timed from outside.
# Prints wall seconds, game seconds (headless frames are 1/60 s each), the speed-up (game time / wall
# time, target at least 20x) and the peak resident memory (target under 150 MB); exits 1 when a
# target is missed, 2 when the run itself fails. GAME defaults to build/release/app/yenlo, DATA_DIR to
# build/release/data/StreamingAssets.
# --paint adds a second run with --paint-every-frame (every headless frame painted, as a window would);
# its line is printed for comparison, only the memory target applies to it.
# --whole adds the whole-game run (tests/play/runs/whole_game.drive: every chapter, the ending, back
# at the login) with the game's --scene-stats: its line (targets: at least 30x, under 200 MB), then
# each chapter's load (from the load to its first drawn frame, target under 150 ms) and the peak
# resident memory while it ran.
#
# The frame count comes from the driver's own hierarchy dump, whose header holds the frame number: the
# script is included from a small script with one `dump` line after it, so it ends on the frame it
# would have quit on. Set KEEP=1 to keep the run folder (log, screenshots, dump).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
paint=0 whole=0
args=()
for a in "$@"; do
  case $a in
    --paint) paint=1 ;;
    --whole) whole=1 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$a") ;;
  esac
done
game=${args[0]:-$root/build/release/app/yenlo}
data=${args[1]:-$root/build/release/data/StreamingAssets}
first_drive=$root/tests/play/runs/first_run.drive whole_drive=$root/tests/play/runs/whole_game.drive
[ -x "$game" ] || { echo "playthrough: no game at $game (build it, or pass its path)" >&2; exit 2; }
[ -d "$data/scenes" ] || { echo "playthrough: no cooked data at $data (build the cook target, or pass the folder)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "playthrough: /usr/bin/time is missing (apt-get install -y time)" >&2; exit 2; }
game=$(realpath "$game") data=$(realpath "$data")

readonly TARGET_SPEEDUP=20 TARGET_RSS_MB=150
readonly WHOLE_SPEEDUP=30 WHOLE_RSS_MB=200 TARGET_LOAD_MS=150
work=$(mktemp -d /tmp/yl_playthrough.XXXXXX)
cleanup() { [ "${KEEP:-0}" = 1 ] && echo "playthrough: run folder kept at $work" >&2 || rm -rf "$work"; }
trap cleanup EXIT
missed=0

# run NAME DRIVE SPEEDUP RSS_MB [EXTRA FLAGS...]: one playthrough in its own folder with a fresh save
# folder. SPEEDUP 0 leaves the speed unchecked.
run() {
  local name=$1 drive=$2 want_speed=$3 want_mb=$4
  shift 4
  local dir=$work/$name
  mkdir -p "$dir/save"
  local code=0
  # The script is included from a file (not fed on standard input) so its own includes resolve.
  printf 'include %s\ndump %s\n' "$drive" "$dir/end.json" > "$dir/run.drive"
  (cd "$dir" && /usr/bin/time -v -o "$dir/time.txt" "$game" --headless --data-dir "$data" --save-dir "$dir/save" \
      --scene 00_1GameInit --drive "$dir/run.drive" "$@" > "$dir/game.log" 2>&1) || code=$?
  if [ "$code" != 0 ] || [ ! -s "$dir/end.json" ]; then
    tail -n 30 "$dir/game.log" >&2
    echo "playthrough: the $name run failed (exit $code); KEEP=1 keeps $dir" >&2
    exit 2
  fi
  python3 - "$name" "$dir/time.txt" "$dir/end.json" "$want_speed" "$want_mb" "$dir/game.log" "$TARGET_LOAD_MS" "$@" <<'PY'
import json, re, sys
name, timef, endf, want_speed, want_mb, logf, want_ms = sys.argv[1:8]
checked_speed = float(want_speed) > 0
text = open(timef).read()
m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text)
parts = [float(p) for p in m.group(1).split(":")]
wall = 0.0
for p in parts:
    wall = wall * 60 + p
rss_mb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024
frames = json.load(open(endf))["frame"]
game = frames / 60
speed = game / wall if wall > 0 else float("inf")
flags = " ".join(a for a in sys.argv[8:] if a != "--scene-stats") or "(no extra flags)"
print(f"{name:8} {flags}: wall {wall:.2f} s, game {game:.2f} s ({frames} frames), "
      f"speed-up {speed:.1f}x, peak RSS {rss_mb:.1f} MB")
miss = []
if checked_speed and speed < float(want_speed):
    miss.append(f"speed-up {speed:.1f}x is under the {want_speed}x target")
if rss_mb >= float(want_mb):
    miss.append(f"peak RSS {rss_mb:.1f} MB is not under the {want_mb} MB target")
# With --scene-stats the game prints each scene's load and its peak memory; chapters are NN_Name
# with NN from 01 to 20 (the tutorial, 01_NewGuide, is not one).
loads, peaks = [], {}
chapter = re.compile(r"(0[1-9]|1[0-9]|20)_(?!NewGuide)")
for line in open(logf, errors="replace"):
    m = re.match(r"scene-stats: load (\S+) ([\d.]+) ms", line)
    if m:
        loads.append((m.group(1), float(m.group(2))))
    m = re.match(r"scene-stats: left (\S+) .*peak RSS ([\d.]+) MB", line)
    if m:
        peaks[m.group(1)] = max(peaks.get(m.group(1), 0), float(m.group(2)))
chapters = [(s, ms) for s, ms in loads if chapter.match(s)]
if chapters:
    for s, ms in chapters:
        print(f"{name:8} chapter {s:16} load {ms:6.1f} ms, peak RSS {peaks.get(s, 0):6.1f} MB")
    slow, worst = max(chapters, key=lambda c: c[1])
    print(f"{name:8} chapter loads: {len(chapters)}, slowest {slow} {worst:.1f} ms (target under {want_ms} ms)")
    over = [f"{s} {ms:.1f} ms" for s, ms in chapters if ms >= float(want_ms)]
    if over:
        miss.append(f"chapter loads at or over {want_ms} ms: " + ", ".join(over))
for x in miss:
    print(f"playthrough: {name}: {x}", file=sys.stderr)
sys.exit(1 if miss else 0)
PY
}

run default "$first_drive" "$TARGET_SPEEDUP" "$TARGET_RSS_MB" || missed=1
if [ "$paint" = 1 ]; then run paint "$first_drive" 0 "$TARGET_RSS_MB" --paint-every-frame || missed=1; fi
if [ "$whole" = 1 ]; then run whole "$whole_drive" "$WHOLE_SPEEDUP" "$WHOLE_RSS_MB" --scene-stats || missed=1; fi
[ "$missed" = 0 ] && echo "playthrough: targets met" || echo "playthrough: a target was missed" >&2
exit "$missed"
