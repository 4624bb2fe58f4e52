#!/usr/bin/python3
"""Cooks content/ into the shipped data folder.

Every output is keyed by a hash of its inputs, of the code that makes it and of the versions of the
tools it runs; results live in a cache outside the build tree, so an unchanged tree cooks in a
moment and a fresh clone on a machine that cooked before only copies files.
"""
import argparse
import concurrent.futures
import hashlib
import inspect
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402
import readings  # noqa: E402
import score  # noqa: E402

FONT_NOTO = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
FONT_WENKAI = "/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf"
FONT_UKAI = "/usr/share/fonts/truetype/arphic/ukai.ttc"
SHIPPED_FONTS = [FONT_NOTO, FONT_WENKAI, FONT_UKAI]

GLYPH_SIZE = 256
INK = (30, 26, 24, 255)
VOICE = "cmn-latn-pinyin"
COPIED_TREES = ["scenes", "templates", "puppets", "timelines"]
MANIFEST = ".cook-manifest.json"


CookError = tables.CookError


# ---------------------------------------------------------------------------------------------
# Hashing helpers


def sha(*parts):
    h = hashlib.sha256()
    for p in parts:
        if isinstance(p, str):
            p = p.encode("utf-8")
        h.update(len(p).to_bytes(8, "little"))
        h.update(p)
    return h.hexdigest()


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def stat_hash(path):
    """For large system files (fonts): path, size and time, not the whole content."""
    st = os.stat(path)
    return sha(path, str(st.st_size), str(st.st_mtime_ns))


def code_hash(fn):
    return sha(inspect.getsource(fn))


def run(cmd, what, **kw):
    try:
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    except FileNotFoundError:
        raise CookError(f"{what}: tool not found: {cmd[0]}")
    if r.returncode != 0:
        err = r.stderr.decode("utf-8", "replace").strip()
        raise CookError(f"{what}: {os.path.basename(cmd[0])} failed ({r.returncode}): {err[-800:]}")
    return r.stdout


_tool_versions = {}


def tool_version(tool):
    if tool not in _tool_versions:
        flags = {"ffmpeg": ["-version"], "oggenc": ["--version"], "rsvg-convert": ["--version"],
                 "espeak-ng": ["--version"], "sox": ["--version"]}[tool]
        try:
            out = subprocess.run([tool] + flags, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
            _tool_versions[tool] = out.decode("utf-8", "replace").splitlines()[0] if out else tool
        except FileNotFoundError:
            raise CookError(f"tool not found: {tool} (see tools/packages.txt)")
    return _tool_versions[tool]


# ---------------------------------------------------------------------------------------------
# Cache


class Cache:
    def __init__(self, root):
        self.root = os.path.join(root, "v1")
        os.makedirs(self.root, exist_ok=True)

    def path(self, key, ext):
        return os.path.join(self.root, key[:2], key + ext)

    def has(self, key, ext):
        return os.path.exists(self.path(key, ext))

    def tmp_for(self, key, ext):
        d = os.path.join(self.root, key[:2])
        os.makedirs(d, exist_ok=True)
        fd, tmp = tempfile.mkstemp(prefix=key[:8] + ".", suffix=".part" + ext, dir=d)
        os.close(fd)
        return tmp

    def commit(self, tmp, key, ext):
        os.replace(tmp, self.path(key, ext))


# ---------------------------------------------------------------------------------------------
# Builders. Each runs in a worker process, writes its result to `dst` and must not depend on
# anything but its arguments.


def build_glyph(dst, text, font_path, font_index):
    from PIL import Image, ImageDraw, ImageFont

    size = GLYPH_SIZE
    font = ImageFont.truetype(font_path, int(size * 0.84), index=font_index)
    # Draw on a roomy canvas, then centre the ink itself rather than the font's advance box, so
    # component signs that sit high in the em square ("⺮") land in the middle of the picture.
    canvas = Image.new("L", (size * 3, size * 3), 0)
    ImageDraw.Draw(canvas).text((size, size), text, font=font, fill=255)
    box = canvas.getbbox()
    if not box:
        raise CookError(f"glyph {text!r} draws nothing with {os.path.basename(font_path)}")
    ink = canvas.crop(box)
    limit = int(size * 0.86)
    if max(ink.size) > limit:
        scale = limit / max(ink.size)
        ink = ink.resize((max(1, round(ink.width * scale)), max(1, round(ink.height * scale))),
                         Image.LANCZOS)
    img = Image.new("RGBA", (size, size), INK[:3] + (0,))
    solid = Image.new("RGBA", ink.size, INK)
    img.paste(solid, ((size - ink.width) // 2, (size - ink.height) // 2), ink)
    img.save(dst, "PNG", optimize=True)


def build_voice(dst, line_id, text, variant="", pitch=45, speed=150):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "v.wav")
        voice = VOICE + ("+" + variant if variant else "")
        run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", wav, "--", text],
            f"voice of line {line_id}")
        run(["oggenc", "-Q", "-q", "3", "-o", dst, wav], f"voice of line {line_id}")


def numbered_pinyin(py):
    """ "fú" -> "fu2", "lǜ" -> "lv4": the reading as the pinyin voice takes it (neutral tone 5)."""
    return " ".join(readings.numbered(syl) for syl in re.findall(r"[^\s,，/、;；]+", py))


def build_reading(dst, name, py):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "r.wav")
        run(["espeak-ng", "-v", VOICE, "-s", "120", "-p", "45", "-w", wav, "--", numbered_pinyin(py)],
            f"reading of {name}")
        run(["oggenc", "-Q", "-q", "3", "-o", dst, wav], f"reading of {name}")


def build_svg(dst, src, width, height):
    cmd = ["rsvg-convert", "-f", "png", "-o", dst]
    if width:
        cmd += ["-w", str(width)]
    if height:
        cmd += ["-h", str(height)]
    run(cmd + [src], src)


def parse_recipe(path):
    """A sound recipe: 'part <sox effects>' lines rendered from silence, joined by 'mode concat'
    (default) or 'mode mix', then 'post <sox effects>' over the whole."""
    parts, post, mode, rate = [], [], "concat", "44100"
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            word, _, rest = line.partition(" ")
            try:
                args = shlex.split(rest)
            except ValueError as e:
                raise CookError(f"{path}:{n}: {e}")
            if word == "part":
                if not args:
                    raise CookError(f"{path}:{n}: empty part")
                parts.append(args)
            elif word == "post":
                post += args
            elif word == "mode" and args in (["concat"], ["mix"]):
                mode = args[0]
            elif word == "rate" and len(args) == 1 and args[0].isdigit():
                rate = args[0]
            else:
                raise CookError(f"{path}:{n}: expected 'part', 'post', 'mode concat|mix' or 'rate N'")
    if not parts:
        raise CookError(f"{path}: no 'part' line")
    return parts, post, mode, rate


def build_sound(dst, recipe):
    parts, post, mode, rate = parse_recipe(recipe)
    with tempfile.TemporaryDirectory() as td:
        files = []
        for i, effects in enumerate(parts):
            p = os.path.join(td, f"p{i}.wav")
            run(["sox", "-n", "-r", rate, "-c", "2", "-b", "16", p] + effects, f"{recipe} part {i + 1}")
            files.append(p)
        if len(files) == 1:
            ins = files
        else:
            ins = (["-m"] if mode == "mix" else []) + files
        wav = os.path.join(td, "all.wav")
        run(["sox"] + ins + [wav] + post, recipe)
        run(["oggenc", "-Q", "-q", "4", "-o", dst, wav], recipe)


def build_music(dst, path):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "m.wav")
        try:
            seconds, rms, peak = score.render(wav, path)
        except score.ScoreError as e:
            raise CookError(str(e))
        print(f"cook: music {os.path.basename(path)}: {seconds:.1f} s, {rms:.1f} dB RMS, peak {peak:.1f} dB",
              file=sys.stderr)
        run(["oggenc", "-Q", "-q", "4", "-o", dst, wav], path)


def build_film(dst, film_path, recipe):
    fps = int(recipe.get("fps", 25))
    W, H = recipe.get("size", [1280, 720])
    fade = float(recipe.get("fade", 0.5))
    base = os.path.dirname(film_path)
    with tempfile.TemporaryDirectory() as td:
        inputs, filters, durations = [], [], []
        for i, slide in enumerate(recipe["slides"]):
            png = os.path.join(td, f"s{i}.png")
            # Rendered larger than the frame so the slow push-in stays sharp.
            run(["rsvg-convert", "-f", "png", "-w", str(W * 3 // 2), "-h", str(H * 3 // 2), "-o", png,
                 os.path.join(base, slide["svg"])], f"{film_path} slide {i + 1}")
            secs = float(slide["seconds"])
            durations.append(secs)
            z0, z1 = slide.get("zoom", [1.0, 1.0])
            # Where the view looks, as fractions of the room the zoom leaves (0.5 0.5 the middle).
            (px0, py0), (px1, py1) = slide.get("pan", [[0.5, 0.5], [0.5, 0.5]])
            frames = max(1, int(round(secs * fps)))
            inputs += ["-loop", "1", "-framerate", str(fps), "-t", f"{secs:.3f}", "-i", png]
            # eased, so a move starts and settles gently
            t = f"(0.5-0.5*cos(PI*on/{frames}))"
            zexpr = f"{z0}+({z1}-{z0})*{t}"
            xexpr = f"(iw-iw/zoom)*({px0}+({px1}-{px0})*{t})"
            yexpr = f"(ih-ih/zoom)*({py0}+({py1}-{py0})*{t})"
            filters.append(
                f"[{i}:v]zoompan=z='{zexpr}':x='{xexpr}':y='{yexpr}':d=1:"
                f"s={W}x{H}:fps={fps},format=yuv420p,setsar=1[v{i}]")
        last = "v0"
        offset = 0.0
        for i in range(1, len(durations)):
            offset += durations[i - 1] - fade
            filters.append(f"[{last}][v{i}]xfade=transition=fade:duration={fade}:offset={offset:.3f}[x{i}]")
            last = f"x{i}"
            # the next offset counts from the start of the joined stream
        total = sum(durations) - fade * (len(durations) - 1)
        filters.append(f"[{last}]fade=t=in:st=0:d=0.6,fade=t=out:st={max(0.0, total - 0.8):.3f}:d=0.8[vout]")
        audio_args = []
        if recipe.get("audio"):
            ogg = os.path.join(td, "a.ogg")
            audio = os.path.join(base, recipe["audio"])
            (build_music if audio.endswith(".score") else build_sound)(ogg, audio)
            inputs += ["-i", ogg]
            n = len(durations)
            filters.append(f"[{n}:a]atrim=0:{total:.3f},afade=t=out:st={max(0.0, total - 1.0):.3f}:d=1[aout]")
            audio_args = ["-map", "[aout]", "-c:a", "libvorbis", "-q:a", "4"]
        out = os.path.join(td, "film.ogv")
        run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + inputs +
            ["-filter_complex", ";".join(filters), "-map", "[vout]", "-c:v", "libtheora", "-q:v", "7",
             "-t", f"{total:.3f}"] + audio_args + [out], film_path)
        shutil.move(out, dst)


def build_text(dst, text):
    with open(dst, "w", encoding="utf-8") as f:
        f.write(text)


def build_appconfig(dst, plain, key, iv):
    run(["openssl", "enc", "-aes-128-cbc", "-K", key.encode().hex(), "-iv", iv.encode().hex(),
         "-in", plain, "-out", dst], "AppConfig.json")


def build_package(dst, pack_tool, entries, password):
    with tempfile.TemporaryDirectory() as td:
        manifest = os.path.join(td, "manifest.tsv")
        with open(manifest, "w", encoding="utf-8") as f:
            for name, path in entries:
                f.write(f"{name}\t{path}\n")
        out = os.path.join(td, "pkg")
        env = dict(os.environ, YL_PACK_PASSWORD=password)
        run([pack_tool, "pack", out, manifest], f"package {os.path.basename(dst)}", env=env)
        shutil.move(out, dst)


def _run_job(job):
    fn, key, ext, tmp, args = job
    try:
        fn(tmp, *args)
    except CookError:
        raise
    except Exception as e:  # anything unexpected still names what was being made
        raise CookError(f"{fn.__name__}{args[:2]}: {type(e).__name__}: {e}")
    return key, ext, tmp


# ---------------------------------------------------------------------------------------------
# Planning


class Plan:
    """Outputs (relative path -> (key, source file)) and the jobs that still have to run."""

    def __init__(self, cache):
        self.cache = cache
        self.outputs = {}
        self.jobs = []
        self._queued = set()

    def made(self, rel, fn, key_parts, ext, *args):
        key = sha(fn.__name__, code_hash(fn), *key_parts)
        path = self.cache.path(key, ext)
        if not self.cache.has(key, ext) and (key, ext) not in self._queued:
            self._queued.add((key, ext))
            self.jobs.append((fn, key, ext, args))
        if rel is not None:
            self.add(rel, key, path)
        return key, path

    def add(self, rel, key, path):
        if rel in self.outputs and self.outputs[rel][1] != path:
            raise CookError(f"two sources make {rel}")
        self.outputs[rel] = (key, path)

    def copy(self, rel, src):
        self.add(rel, file_hash(src), src)


def walk(root, exts=None):
    if not os.path.isdir(root):
        return []
    found = []
    for d, dirs, files in os.walk(root):
        dirs.sort()
        for f in sorted(files):
            if f.startswith("."):
                continue
            if exts is None or any(f.endswith(e) for e in exts):
                found.append(os.path.join(d, f))
    return found


def font_cmaps(cache_root):
    """Code points of WenKai and UKai, remembered per font file version."""
    key = sha("cmaps", stat_hash(FONT_WENKAI), stat_hash(FONT_UKAI))
    path = os.path.join(cache_root, "v1", "cmaps-" + key[:16] + ".json")
    if os.path.exists(path):
        with open(path) as f:
            d = json.load(f)
        return set(d["wenkai"]), set(d["ukai"])
    from fontTools.ttLib import TTFont

    wen = set(TTFont(FONT_WENKAI, lazy=True).getBestCmap())
    ukai = set(TTFont(FONT_UKAI, fontNumber=0, lazy=True).getBestCmap())
    tmp = path + f".{os.getpid()}.tmp"
    with open(tmp, "w") as f:
        json.dump({"wenkai": sorted(wen), "ukai": sorted(ukai)}, f)
    os.replace(tmp, path)
    return wen, ukai


def glyph_font(name, wen, ukai):
    cps = [ord(c) for c in name]
    if all(c in wen for c in cps):
        return FONT_WENKAI, 0
    if all(c in ukai for c in cps):
        return FONT_UKAI, 0
    missing = "".join(c for c in name if ord(c) not in wen and ord(c) not in ukai)
    raise CookError(f"character {name!r}: neither LXGW WenKai nor AR PL UKai has {missing!r}")


def plan_all(src, plan, pack_tool, cache_root):
    keys_path = os.path.join(src, "keys.json")
    try:
        with open(keys_path, encoding="utf-8") as f:
            keys = json.load(f)
    except (OSError, ValueError) as e:
        raise CookError(f"{keys_path}: {e}")
    for k in ("abEncryptKey", "appConfigKey", "appConfigIV"):
        if not isinstance(keys.get(k), str) or not keys[k]:
            raise CookError(f"{keys_path}: missing string {k}")
    if len(keys["abEncryptKey"]) < 16:
        raise CookError(f"{keys_path}: abEncryptKey must have at least 16 characters")
    for k in ("appConfigKey", "appConfigIV"):
        if len(keys[k].encode()) != 16:
            raise CookError(f"{keys_path}: {k} must be 16 bytes (AES-128)")

    # Configuration: checked, normalised and encrypted.
    cfg_path = os.path.join(src, "AppConfig.json")
    cfg = tables.load_appconfig(cfg_path)
    cfg_text = json.dumps(cfg, ensure_ascii=False, separators=(",", ":"))
    _, cfg_plain = plan.made(None, build_text, [cfg_text], ".json", cfg_text)
    pending_cfg = (cfg_text, cfg_plain, keys)

    t = tables.load_all(os.path.join(src, "tables"))
    password = keys["abEncryptKey"]

    # word: the table and one picture per entry.
    wen, ukai = font_cmaps(cache_root)
    word_entries = []
    _, p = plan.made(None, build_text, [t.word_json], ".json", t.word_json)
    word_entries.append(("WordAll.json", p, None))
    for w in t.words:
        name = w["Name"]
        font, index = glyph_font(name, wen, ukai)
        key, p = plan.made(None, build_glyph, [name, stat_hash(font), str(index), str(GLYPH_SIZE)], ".png",
                           name, font, index)
        word_entries.append((name + ".png", p, key))
        # A rare character's card speaks its reading.
        if w["IsSPZ"]:
            plan.made(f"audio/words/{name}.ogg", build_reading,
                      [name, w["PY"], VOICE, tool_version("espeak-ng"), tool_version("oggenc")], ".ogg", name, w["PY"])

    # dialogdubbing: the table and one voice clip per line.
    dub_entries = []
    _, p = plan.made(None, build_text, [t.dialogue_json], ".json", t.dialogue_json)
    dub_entries.append(("dialogdubing.json", p, None))
    tdir = os.path.join(src, "tables")
    chars = readings.unihan_readings()
    chars.update({w["Name"]: readings.numbered(w["PY"]) for w in t.words if len(w["PY"].split()) == 1})
    reader = readings.Reader(readings.load_lexicon(os.path.join(tdir, "readings.tsv")), chars)
    voices = readings.load_voices(os.path.join(tdir, "voices.tsv"))
    for line in t.dialogue:
        text = tables.speakable(line["Content"])
        if not text:
            raise CookError(f"dialogue line {line['ID']}: nothing left to speak once markup is removed")
        bad = reader.unreadable(text)
        if bad:
            raise CookError(f"dialogue line {line['ID']}: no reading for {''.join(bad)} (add it to readings.tsv)")
        text = reader.spoken(text)
        role = line["RoleName"]
        variant, pitch, speed = voices.get(role, voices.get(role.split("_")[0], readings.DEFAULT_VOICE))
        key, p = plan.made(None, build_voice, [str(line["ID"]), text, VOICE, variant, str(pitch), str(speed),
                                                tool_version("espeak-ng"), tool_version("oggenc")], ".ogg",
                           line["ID"], text, variant, pitch, speed)
        dub_entries.append((f"{line['ID']}.ogg", p, key))

    tip_entries = []
    for name, text in (("HelpTips", t.help_json), ("SceneTip", t.scene_json)):
        _, p = plan.made(None, build_text, [text], ".json", text)
        tip_entries.append((name + ".json", p, None))
    ach_entries = []
    for name, text in (("Achievement", t.achievement_json), ("Achievement_Story", t.story_json)):
        _, p = plan.made(None, build_text, [text], ".json", text)
        ach_entries.append((name + ".json", p, None))

    packages = [("word", word_entries), ("dialogdubbing", dub_entries), ("tip", tip_entries),
                ("achievement", ach_entries)]

    # Scenes and other data trees are shipped as they are.
    for tree in COPIED_TREES:
        root = os.path.join(src, tree)
        for f in walk(root):
            rel = os.path.relpath(f, src)
            if tree in ("scenes", "templates") and not f.endswith(".json"):
                continue
            if f.endswith(".json"):
                try:
                    with open(f, encoding="utf-8") as fh:
                        json.load(fh)
                except ValueError as e:
                    raise CookError(f"{f}: not valid JSON: {e}")
            plan.copy(rel, f)

    # Pictures: SVG rendered at its own size (or the size a sidecar asks for), PNG copied.
    troot = os.path.join(src, "textures")
    for f in walk(troot, [".svg", ".png"]):
        rel = os.path.relpath(f, src)
        if f.endswith(".png"):
            plan.copy(rel, f)
            continue
        w, h = svg_render_size(f)
        plan.made(rel[:-4] + ".png", build_svg, [file_hash(f), str(w), str(h), tool_version("rsvg-convert")],
                  ".png", f, w, h)

    # Sounds and music: recipes generated with sox, authored clips copied.
    aroot = os.path.join(src, "audio")
    for f in walk(aroot, [".sox", ".ogg", ".score"]):
        rel = os.path.relpath(f, src)
        if f.endswith(".ogg"):
            plan.copy(rel, f)
            continue
        if f.endswith(".score"):
            try:
                score.parse(f)
            except score.ScoreError as e:
                raise CookError(str(e))
            plan.made(rel[:-6] + ".ogg", build_music, [file_hash(f), file_hash(score.__file__), tool_version("sox"),
                                                       tool_version("oggenc")], ".ogg", f)
            continue
        parse_recipe(f)  # fail here, in the main process, with the file's name
        plan.made(rel[:-4] + ".ogg", build_sound, [file_hash(f), tool_version("sox"), tool_version("oggenc")],
                  ".ogg", f)

    # Films.
    vroot = os.path.join(src, "video")
    for f in walk(vroot, [".film.json", ".ogv"]):
        if f.endswith(".ogv"):
            plan.copy(os.path.join("video", os.path.basename(f)), f)
            continue
        recipe, deps = load_film(f)
        name = os.path.basename(f)[: -len(".film.json")]
        plan.made(f"video/{name}.ogv", build_film,
                  [file_hash(f)] + [file_hash(d) for d in deps] +
                  [tool_version("ffmpeg"), tool_version("rsvg-convert"), tool_version("sox"),
                   code_hash(build_sound)], ".ogv", f, recipe)

    for font in SHIPPED_FONTS:
        if not os.path.exists(font):
            raise CookError(f"font missing: {font} (see tools/packages.txt)")
        plan.add("fonts/" + os.path.basename(font), stat_hash(font), font)

    return pending_cfg, packages, password


def svg_render_size(path):
    """Optional sidecar '<name>.size' holding 'W H' overrides the SVG's own size."""
    side = path[:-4] + ".size"
    if not os.path.exists(side):
        return 0, 0
    with open(side) as f:
        parts = f.read().split()
    if len(parts) != 2 or not all(p.isdigit() and int(p) > 0 for p in parts):
        raise CookError(f"{side}: expected two positive integers 'W H'")
    return int(parts[0]), int(parts[1])


def load_film(path):
    try:
        with open(path, encoding="utf-8") as f:
            recipe = json.load(f)
    except (OSError, ValueError) as e:
        raise CookError(f"{path}: {e}")
    base = os.path.dirname(path)
    slides = recipe.get("slides")
    if not isinstance(slides, list) or not slides:
        raise CookError(f"{path}: 'slides' must be a non-empty list")
    deps = []
    fade = float(recipe.get("fade", 0.5))
    for i, s in enumerate(slides):
        if not isinstance(s, dict) or "svg" not in s or "seconds" not in s:
            raise CookError(f"{path}: slide {i + 1} needs 'svg' and 'seconds'")
        if float(s["seconds"]) <= fade:
            raise CookError(f"{path}: slide {i + 1} is shorter than the cross-fade")
        p = os.path.join(base, s["svg"])
        if not os.path.exists(p):
            raise CookError(f"{path}: slide {i + 1}: no file {p}")
        deps.append(p)
    if recipe.get("audio"):
        p = os.path.join(base, recipe["audio"])
        if not os.path.exists(p):
            raise CookError(f"{path}: no audio recipe {p}")
        if p.endswith(".score"):
            try:
                score.parse(p)
            except score.ScoreError as e:
                raise CookError(str(e))
            deps.append(score.__file__)
        else:
            parse_recipe(p)
        deps.append(p)
    for i, s in enumerate(slides):
        pan = s.get("pan", [[0.5, 0.5], [0.5, 0.5]])
        if not (isinstance(pan, list) and len(pan) == 2 and
                all(isinstance(q, list) and len(q) == 2 and all(isinstance(v, (int, float)) and 0 <= v <= 1
                                                                 for v in q) for q in pan)):
            raise CookError(f"{path}: slide {i + 1}: 'pan' is [[x, y], [x, y]] with fractions 0-1")
    return recipe, deps


# ---------------------------------------------------------------------------------------------
# Running and installing


def run_jobs(plan, jobs_n):
    if not plan.jobs:
        return
    started = time.time()
    print(f"cook: making {len(plan.jobs)} file(s) on {jobs_n} core(s)", flush=True)
    errors = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs_n) as ex:
        futs = {}
        for fn, key, ext, args in plan.jobs:
            tmp = plan.cache.tmp_for(key, ext)
            futs[ex.submit(_run_job, (fn, key, ext, tmp, args))] = (key, ext, tmp)
        for fut in concurrent.futures.as_completed(futs):
            key, ext, tmp = futs[fut]
            try:
                fut.result()
                plan.cache.commit(tmp, key, ext)
            except Exception as e:
                errors.append(str(e))
                if os.path.exists(tmp):
                    os.remove(tmp)
    plan.jobs = []
    if errors:
        raise CookError("\n  ".join(sorted(errors)))
    print(f"cook: made them in {time.time() - started:.1f} s", flush=True)


def install(out, outputs):
    os.makedirs(out, exist_ok=True)
    mpath = os.path.join(out, MANIFEST)
    try:
        with open(mpath, encoding="utf-8") as f:
            old = json.load(f)
    except (OSError, ValueError):
        old = {}
    changed = 0
    for rel, (key, src) in sorted(outputs.items()):
        dst = os.path.join(out, rel)
        if old.get(rel) == key and os.path.exists(dst):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        tmp = dst + ".cooking"
        shutil.copyfile(src, tmp)
        os.replace(tmp, dst)
        changed += 1
    removed = 0
    for rel in old:
        if rel not in outputs:
            p = os.path.join(out, rel)
            if os.path.isfile(p):
                os.remove(p)
                removed += 1
    manifest = {rel: key for rel, (key, _) in outputs.items()}
    tmp = mpath + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=0, sort_keys=True)
    os.replace(tmp, mpath)
    return changed, removed


def cook(src, out, cache_root, pack_tool, jobs_n):
    started = time.time()
    cache = Cache(cache_root)
    plan = Plan(cache)
    (cfg_text, cfg_plain, keys), packages, password = plan_all(src, plan, pack_tool, cache_root)
    run_jobs(plan, jobs_n)

    # Second wave: what needs the first wave's files.
    plan.made("AppConfig.json", build_appconfig, [cfg_text, keys["appConfigKey"], keys["appConfigIV"]],
              ".bin", cfg_plain, keys["appConfigKey"], keys["appConfigIV"])
    # Keyed on the packer's source, not its binary: every build folder links its own copy.
    pack_hash = file_hash(os.path.join(os.path.dirname(os.path.abspath(__file__)), "yl_pack.cpp"))
    for name, entries in packages:
        parts = [password, pack_hash]
        for entry, path, key in entries:
            parts += [entry, key or file_hash(path)]
        plan.made(f"assetbundle/{name}", build_package, parts, ".zip", pack_tool,
                  [(e, p) for e, p, _ in entries], password)
    run_jobs(plan, jobs_n)

    changed, removed = install(out, plan.outputs)
    print(f"cook: {len(plan.outputs)} files in {out} ({changed} updated, {removed} removed) "
          f"in {time.time() - started:.1f} s", flush=True)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--src", required=True, help="the content folder")
    ap.add_argument("--out", required=True, help="the data folder to fill (StreamingAssets)")
    ap.add_argument("--cache", default="", help="cache folder kept between builds")
    ap.add_argument("--pack", required=True, help="the yl_pack tool")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    a = ap.parse_args(argv)
    cache = a.cache or os.path.join(os.path.expanduser("~"), ".cache", "yenlo-cook")
    try:
        cook(os.path.abspath(a.src), os.path.abspath(a.out), os.path.abspath(cache), os.path.abspath(a.pack),
             max(1, a.jobs))
    except CookError as e:
        print(f"cook: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
