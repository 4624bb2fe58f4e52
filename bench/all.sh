#!/usr/bin/env bash
# all.sh [--build DIR] [--only a,b,...] [--no-perf] [--keep] [--from DIR]: runs every bench (bench/bench_* of the
# build, then bench/playthrough.sh) and prints one table: each figure, its target and whether it is
# met. A bench that fails or prints nothing it is read for shows FAIL on its row and the others go
# on. --only runs just the named benches (boot, chapter, strip, render, frames, world, physics, puppets,
# save, text, video, words, playthrough, rtti). rtti samples the first playthrough with perf (skipped
# with --no-perf or without perf). Logs go to a temporary folder, kept with --keep; --from DIR prints
# the table again from a kept folder without running anything.
# Exit status: 0 every target met, 1 a target missed, 2 a bench failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build/release
only=""
perf_on=1
keep=0
from=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift ;;
    --build=*) build=${1#--build=} ;;
    --only) only=$2; shift ;;
    --only=*) only=${1#--only=} ;;
    --no-perf) perf_on=0 ;;
    --keep) keep=1 ;;
    --from) from=$2; shift ;;
    --from=*) from=${1#--from=} ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "all.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build=$(realpath "$build")
if [ -n "$from" ]; then
  out=$(realpath "$from")
  keep=1
else
  out=$(mktemp -d /tmp/yl_bench_all.XXXXXX)
fi
cleanup() { [ "$keep" = 1 ] && echo "all.sh: logs kept in $out" >&2 || rm -rf "$out"; }
trap cleanup EXIT

[ -z "$from" ] && cut -d' ' -f1-3 /proc/loadavg > "$out/load.start"
wanted() { [ -z "$from" ] && { [ -z "$only" ] || [[ ",$only," == *",$1,"* ]]; }; }

# bench NAME [ARGS...]: bench_NAME with its console output in NAME.log and Google Benchmark's JSON in
# NAME.json; its exit status in NAME.rc.
bench() {
  local name=$1
  shift
  local exe=$build/bench/bench_$name
  if [ ! -x "$exe" ]; then
    echo "no program $exe" > "$out/$name.log"
    echo 127 > "$out/$name.rc"
    return
  fi
  echo "all.sh: bench_$name..." >&2
  "$exe" --benchmark_color=false --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" \
    > "$out/$name.log" 2>&1
  echo $? > "$out/$name.rc"
}

for b in boot chapter strip render frames world physics puppets save text video words; do
  wanted "$b" && bench "$b"
done

game=$build/app/yenlo
data=$build/data/StreamingAssets
if wanted playthrough; then
  echo "all.sh: playthrough.sh..." >&2
  "$here/playthrough.sh" "$game" "$data" --whole > "$out/playthrough.log" 2>&1
  echo $? > "$out/playthrough.rc"
fi

# The share of samples in the type-comparison machinery (dynamic_cast and the string compares of
# type names it makes), sampled without call graphs over the first playthrough: their own samples,
# strcmp counted whole, so the figure is an upper bound.
if wanted rtti && [ "$perf_on" = 1 ]; then
  if command -v perf > /dev/null && [ -x "$game" ]; then
    echo "all.sh: first playthrough under perf..." >&2
    mkdir -p "$out/rtti/save"
    printf 'include %s\n' "$root/tests/play/runs/first_run.drive" > "$out/rtti/run.drive"
    (cd "$out/rtti" && perf record -q -F 499 -o "$out/rtti/perf.data" -- "$game" --headless --data-dir "$data" \
        --save-dir "$out/rtti/save" --drive "$out/rtti/run.drive" > game.log 2>&1 &&
      perf report -i "$out/rtti/perf.data" --stdio --no-children --sort symbol --percent-limit 0 2> /dev/null \
        > "$out/rtti.log")
    echo $? > "$out/rtti.rc"
  else
    echo "perf is not installed" > "$out/rtti.log"
    echo 127 > "$out/rtti.rc"
  fi
fi

python3 - "$out" "$only" "$perf_on" "$from" <<'PY'
import json, os, re, sys
out, only, perf_on, again = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4] != ""
rows = []  # (figure, value, target, verdict)
state = {"missed": False, "failed": False}

def wanted(name):
    if again:
        return os.path.exists(os.path.join(out, name + ".log"))
    return not only or name in only.split(",")

def text(name):
    p = os.path.join(out, name + ".log")
    t = open(p, errors="replace").read() if os.path.exists(p) else ""
    return re.sub(r"\x1b\[[0-9;]*m", "", t)

def ran_ok(name):
    p = os.path.join(out, name + ".rc")
    return os.path.exists(p) and open(p).read().strip() == "0"

def runs(name):
    """Google Benchmark's iteration runs by name, without the errored ones."""
    p = os.path.join(out, name + ".json")
    try:
        data = json.load(open(p))
    except Exception:
        return {}, {}
    good, bad = {}, {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        (bad if b.get("error_occurred") else good)[b["name"]] = b
    return good, bad

def ms(b):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * unit

def add(figure, value, target=None, met=None, unit=""):
    if value is None:
        rows.append((figure, "-", target or "-", "FAIL"))
        state["failed"] = True
        return
    shown = (f"{value:.3f}{unit}" if abs(value) < 10 else f"{value:.1f}{unit}") if isinstance(value, float) else str(value)
    if met is None:
        verdict = "-"
    else:
        verdict = "yes" if met else "NO"
        state["missed"] |= not met
    rows.append((figure, shown, target or "-", verdict))

def fail(figure, why, target="-"):
    rows.append((figure, why, target, "FAIL"))
    state["failed"] = True

def number(pattern, s, group=1):
    m = re.search(pattern, s)
    return float(m.group(group)) if m else None

if wanted("boot"):
    t = text("boot")
    med = number(r"boot to \S+: median ([\d.]+) ms", t)
    slow = number(r"boot to \S+: median [\d.]+ ms, slowest ([\d.]+) ms", t)
    if med is None:
        fail("boot to 游戏初始化完毕, median", "bench failed", "< 100 ms")
    else:
        add("boot to 游戏初始化完毕, median", med, "< 100 ms", med < 100, " ms")
        add("boot to 游戏初始化完毕, slowest", slow, None, None, " ms")
        pre = number(r"before main \(program load\) median ([\d.]+) ms", t)
        if pre is not None:
            add("  of which before main", pre, None, None, " ms")

if wanted("chapter"):
    good, bad = runs("chapter")
    # "BM_Chapter_Rumeng_Cold/iterations:10/manual_time" -> "BM_Chapter_Rumeng_Cold"
    good = {n.split("/")[0]: b for n, b in good.items()}
    bad = {n.split("/")[0]: b for n, b in bad.items()}
    chapters = {n: b for n, b in good.items() if n.startswith("BM_Chapter_")}
    if not chapters:
        fail("chapter load (call to first drawn frame)", "bench failed", "< 150 ms")
    else:
        warm = {n: ms(b) for n, b in chapters.items() if not n.endswith("_Cold")}
        cold = {n: max(ms(b), b.get("coldMs", 0)) for n, b in chapters.items() if n.endswith("_Cold")}
        for label, d in (("slowest chapter load, warm", warm), ("slowest chapter load, first visit", cold)):
            if d:
                n = max(d, key=d.get)
                add(f"{label} ({n[11:].replace('_Cold', '')})", d[n], "< 150 ms", d[n] < 150, " ms")
        others = {n: ms(b) for n, b in good.items() if not n.startswith("BM_Chapter_")}
        for n, v in sorted(others.items()):
            add(f"load of {n[3:]}", v, "< 150 ms", v < 150, " ms")
        if bad:
            names = ", ".join(sorted(n[11:] for n in bad))
            fail("chapters the load bench could not time", names, "none")

if wanted("strip"):
    t = text("strip")
    undrawn = number(r"frame without drawing:.*added (-?[\d.]+) ms", t)
    drawn = number(r"frame drawn by the software renderer:.*added (-?[\d.]+) ms", t)
    if undrawn is None:
        fail("strip: 30 glyphs added to an undrawn frame", "bench failed", "< 0.5 ms")
    else:
        add("strip: 30 glyphs added to an undrawn frame", undrawn, "< 0.5 ms", undrawn < 0.5, " ms")
        add("strip: 30 glyphs added to a drawn frame", drawn, None, None, " ms")

def ratio_rows(name, t):
    """Every 'ratio N.NNx (target <= M.Mx)' line a bench prints, with the words before it."""
    found = False
    for line in t.splitlines():
        m = re.search(r"ratio ([\d.]+)x(?: \(target <= ([\d.]+)x\))?", line)
        if not m:
            continue
        found = True
        label = line.split(",")[0].strip()
        r = float(m.group(1))
        if m.group(2):
            add(f"{name}: {label} / bare SDL", r, f"<= {m.group(2)}x", r <= float(m.group(2)), "x")
        else:
            add(f"{name}: {label} / bare SDL", r, None, None, "x")
    return found

stage_seen = False
for name in ("render", "frames", "chapter", "world"):
    if not wanted(name):
        continue
    for line in text(name).splitlines():
        staged = "stage selection" in line.lower() or line.startswith("StageSelect:")
        if staged and re.search(r"ratio ([\d.]+)x", line):
            stage_seen = True
            r = float(re.search(r"ratio ([\d.]+)x", line).group(1))
            add("stage selection busiest frame / bare SDL replay", r, "<= 1.2x", r <= 1.2, "x")
if wanted("render"):
    t = text("render")
    if not ratio_rows("render", "\n".join(l for l in t.splitlines() if "stage selection" not in l.lower())):
        fail("render: engine frame / bare SDL", "bench failed")
if not stage_seen and (wanted("render") or wanted("frames") or wanted("chapter")):
    rows.append(("stage selection busiest frame / bare SDL replay", "n/a", "<= 1.2x", "n/a"))

def simple(name, figure, bench_name, target=None, limit=None, counter=None, at_least=False):
    if not wanted(name):
        return
    good, _ = runs(name)
    # Google Benchmark adds "/real_time", "/iterations:N"... to names as the bench sets them.
    b = next((v for n, v in good.items() if n == bench_name or n.startswith(bench_name + "/")), None)
    if b is None:
        fail(figure, "bench failed", target or "-")
        return
    v = float(b[counter]) if counter else ms(b)
    unit = "" if counter else " ms"
    met = None if limit is None else (v >= limit if at_least else v < limit)
    add(figure, v, target, met, unit)

simple("world", "world frame (40 objects, 10 creatures)", "BM_WorldFrame")
simple("physics", "physics step, 200 bodies settling", "BM_StepSettling/200")
simple("puppets", "30 puppets updated and drawn", "BM_UpdateAndDraw30Puppets", "< 0.5 ms", 0.5)
simple("save", "save then load a full record", "BM_SaveThenLoad", "< 5 ms", 5)
simple("text", "200-character line laid out and drawn", "BM_LayoutAndDraw200")
simple("video", "720p film decoded (film s per wall s)", "BM_Decode720p", ">= 2", 2, counter="realtime", at_least=True)
simple("words", "fusion scan of every recipe", "BM_FuseEveryRecipe")

if wanted("playthrough"):
    t = text("playthrough")
    lines = re.findall(r"^(\S+)\s+(.*?): wall [\d.]+ s, game [\d.]+ s \(\d+ frames\), speed-up ([\d.]+)x, peak RSS ([\d.]+) MB",
                       t, re.M)
    first = [l for l in lines if l[0] in ("default", "first")]
    whole = [l for l in lines if "whole" in l[0]]
    if not first:
        fail("first playthrough speed-up", "bench failed", ">= 45x")
    else:
        s, r = float(first[0][2]), float(first[0][3])
        add("first playthrough speed-up over real time", s, ">= 45x", s >= 45, "x")
        add("first playthrough peak RSS", r, "< 150 MB", r < 150, " MB")
    if whole:
        s, r = float(whole[0][2]), float(whole[0][3])
        add("whole-game run speed-up over real time", s, ">= 30x", s >= 30, "x")
        add("whole-game run peak RSS", r, "< 200 MB", r < 200, " MB")
    else:
        rows.append(("whole-game run speed-up / peak RSS", "n/a", ">= 30x / < 200 MB", "n/a"))
    slow_loads = re.findall(r"chapter load[^\n]*?([\d.]+) ms", t)
    if slow_loads:
        v = max(float(x) for x in slow_loads)
        add("slowest chapter load in the whole-game run", v, "< 150 ms", v < 150, " ms")

if wanted("rtti"):
    t = text("rtti")
    if not perf_on:
        rows.append(("first playthrough samples under RTTI", "n/a", "< 10 %", "n/a"))
    elif not ran_ok("rtti") or "%" not in t:
        rows.append(("first playthrough samples under RTTI", "n/a (perf failed)", "< 10 %", "n/a"))
    else:
        share = 0.0
        for line in t.splitlines():
            m = re.match(r"\s*([\d.]+)%\s+(?:\S+\s+)*?\[.\]\s+(.*)", line)
            if m and re.search(r"__dynamic_cast|__do_dyncast|__do_upcast|__do_find_public_src|__do_catch|"
                               r"type_info::operator==|type_info::__equal|^strcmp|__strcmp", m.group(2)):
                share += float(m.group(1))
        add("first playthrough samples under RTTI (upper bound)", share, "< 10 %", share < 10, " %")

load = os.getloadavg()
start = os.path.join(out, "load.start")
if os.path.exists(start):
    print(f"load average at the start {open(start).read().strip()}")
w = max(len(r[0]) for r in rows) if rows else 10
print(f"{'figure':<{w}}  {'value':>14}  {'target':<18} met")
for f, v, t, m in rows:
    print(f"{f:<{w}}  {v:>14}  {t:<18} {m}")
print(f"load average at the end {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
sys.exit(2 if state["failed"] else 1 if state["missed"] else 0)
PY
