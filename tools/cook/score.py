"""Music from short scores: each voice a line of notes played on a synthesised instrument with sox.

    # comment (a "#" followed by a space, or alone)
    tempo 72                     beats a minute
    voice zheng pluck -4         a voice: name, instrument, gain in dB
    zheng D4 E4 G4:2 r A4:0.5    notes of a voice (NOTE[:beats], r a rest); lines add up
    zheng (D4 E4 G4 A4)x4        a bracketed phrase repeated
    post reverb 50               sox effects over the mix

Every voice must last the same number of beats: that is the loop. What rings past the end is laid
over the start, so the piece loops without a seam.
"""
import os
import re
import shlex
import subprocess
import tempfile

INSTRUMENTS = ("pluck", "flute", "bell", "string", "drum")
TAIL = 3.0  # seconds a note may ring past its beat
TARGET_RMS_DB = -21.0  # loudness every piece is brought to (kept under a -1 dB peak)
_NOTE = re.compile(r"^(r|x|[A-G][#b]?[0-8])(?::(\d+(?:\.\d+)?))?$")


class ScoreError(Exception):
    pass


def _expand(tokens, where):
    out, stack = [], [[]]
    for tok in tokens:
        while tok.startswith("("):
            stack.append([])
            tok = tok[1:]
        m = re.match(r"^(.*?)\)x(\d+)$", tok)
        body = m.group(1) if m else tok
        if body:
            stack[-1].append(body)
        if m:
            if len(stack) == 1:
                raise ScoreError(f"{where}: ')x' without '('")
            group = stack.pop() * int(m.group(2))
            stack[-1] += group
    if len(stack) != 1:
        raise ScoreError(f"{where}: '(' without ')xN'")
    for tok in stack[0]:
        mm = _NOTE.match(tok)
        if not mm:
            raise ScoreError(f"{where}: bad note {tok!r} (NOTE[:beats], r, x)")
        out.append((mm.group(1), float(mm.group(2) or 1)))
    return out


def parse(path):
    tempo, voices, notes, post = None, {}, {}, []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = re.sub(r"(^|\s)#(\s.*)?$", "", raw.rstrip("\n")).strip()  # F#4 is a note, "# x" a comment
            if not line:
                continue
            where = f"{path}:{n}"
            word, _, rest = line.partition(" ")
            if word == "tempo":
                try:
                    tempo = float(rest)
                except ValueError:
                    raise ScoreError(f"{where}: tempo is beats a minute")
                if not 20 <= tempo <= 240:
                    raise ScoreError(f"{where}: tempo 20-240")
            elif word == "voice":
                parts = rest.split()
                if len(parts) != 3 or parts[1] not in INSTRUMENTS:
                    raise ScoreError(f"{where}: voice NAME {'|'.join(INSTRUMENTS)} GAIN_DB")
                try:
                    gain = float(parts[2])
                except ValueError:
                    raise ScoreError(f"{where}: gain in dB")
                voices[parts[0]] = (parts[1], gain)
                notes[parts[0]] = []
            elif word == "post":
                try:
                    post += shlex.split(rest)
                except ValueError as e:
                    raise ScoreError(f"{where}: {e}")
            elif word in voices:
                notes[word] += _expand(rest.split(), where)
            else:
                raise ScoreError(f"{where}: expected tempo, voice, post or a voice's notes")
    if tempo is None or not voices:
        raise ScoreError(f"{path}: needs a tempo and at least one voice")
    lengths = {v: sum(b for _n, b in ns) for v, ns in notes.items()}
    if len(set(lengths.values())) != 1 or not list(lengths.values())[0]:
        raise ScoreError(f"{path}: voices differ in length (beats: {lengths})")
    return tempo, voices, notes, post


def _sox(args, what):
    r = subprocess.run(["sox"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise ScoreError(f"{what}: sox failed: {r.stderr.decode('utf-8', 'replace')[-400:]}")
    return r.stderr.decode("utf-8", "replace")


def _tone(instrument, note, seconds):
    """sox effects making one note from silence, ringing out over `seconds`."""
    s = f"{seconds:.3f}"
    if instrument == "pluck":   # zither: bright attack, long decay
        return ["synth", s, "pluck", note, "fade", "0", s, f"{seconds * 0.9:.3f}"]
    if instrument == "bell":
        return ["synth", s, "sine", note, "fade", "0", s, s]
    if instrument == "flute":   # breathy, with a little vibrato, swelling in
        return ["synth", s, "sine", note, "tremolo", "5.5", "12", "lowpass", "2500",
                "fade", "q", "0.08", s, f"{min(0.4, seconds * 0.4):.3f}"]
    if instrument == "string":  # soft bowed pad
        return ["synth", s, "triangle", note, "lowpass", "1200", "tremolo", "4", "8",
                "fade", "h", f"{min(0.6, seconds * 0.4):.3f}", s, f"{min(0.8, seconds * 0.4):.3f}"]
    return ["synth", "0.18", "brownnoise", "lowpass", "900", "fade", "0", "0.18", "0.16",  # wood block
            "pad", "0", f"{max(0.0, seconds - 0.18):.3f}"]


def render(dst_wav, path, rate="44100"):
    """Renders the score to a stereo WAV; returns (seconds, rms dB, peak dB)."""
    tempo, voices, notes, post = parse(path)
    beat = 60.0 / tempo
    with tempfile.TemporaryDirectory() as td:
        cache, lanes = {}, []
        for vi, (name, (instrument, gain)) in enumerate(voices.items()):
            seq = notes[name]
            # Two lanes per voice, notes alternating, so each note rings on under the next.
            for lane in (0, 1):
                files = []
                if lane == 1:
                    files.append(_silence(td, cache, seq[0][1] * beat, rate))
                idx = list(range(lane, len(seq), 2))
                for k, i in enumerate(idx):
                    span = sum(b for _n, b in seq[i:idx[k + 1]]) * beat if k + 1 < len(idx) else \
                        sum(b for _n, b in seq[i:]) * beat + TAIL
                    note, beats = seq[i]
                    if note == "r":
                        files.append(_silence(td, cache, span, rate))
                        continue
                    ring = min(span, beats * beat + TAIL)
                    key = (instrument, note, round(ring, 3), round(span, 3))
                    if key not in cache:
                        p = os.path.join(td, f"n{len(cache)}.wav")
                        _sox(["-n", "-r", rate, "-c", "1", "-b", "16", p] +
                             (_tone(instrument, note if note != "x" else "C4", ring)) +
                             ["pad", "0", f"{max(0.0, span - ring):.3f}", "trim", "0", f"{span:.3f}"],
                             f"{path}: {name} {note}")
                        cache[key] = p
                    files.append(cache[key])
                lp = os.path.join(td, f"v{vi}_{lane}.wav")
                _concat(files, lp, td, path)
                pan = (vi % 3 - 1) * 0.25
                lanes.append((lp, gain, pan))
        total = sum(b for _n, b in next(iter(notes.values()))) * beat
        mixed = os.path.join(td, "mix.wav")
        ins = []
        for lp, gain, pan in lanes:
            st = lp[:-4] + "_st.wav"
            left, right = 10 ** (gain / 20) * (1 - pan), 10 ** (gain / 20) * (1 + pan)
            _sox([lp, "-c", "2", st, "remix", f"1v{left:.4f}", f"1v{right:.4f}"], f"{path}: pan")
            ins.append(st)
        _sox((["-m"] if len(ins) > 1 else []) + ins + [mixed] + post, f"{path}: mix")
        # Fold what rings past the loop point over the start.
        main, tail, loop = (os.path.join(td, x) for x in ("main.wav", "tail.wav", "loop.wav"))
        _sox([mixed, main, "trim", "0", f"{total:.3f}"], f"{path}: loop")
        _sox([mixed, tail, "trim", f"{total:.3f}"], f"{path}: loop")
        if _seconds(tail) > 0.01:
            _sox(["-m", "-v", "1", main, "-v", "1", tail, loop, "trim", "0", f"{total:.3f}"], f"{path}: loop")
        else:
            os.replace(main, loop)
        rms, peak = level(loop)
        gain = min(TARGET_RMS_DB - rms, -1.0 - peak)
        _sox([loop, dst_wav, "gain", f"{gain:.2f}"], f"{path}: level")
        rms2, peak2 = level(dst_wav)
        return total, rms2, peak2


def _silence(td, cache, seconds, rate):
    key = ("silence", round(seconds, 3))
    if key not in cache:
        p = os.path.join(td, f"s{len(cache)}.wav")
        _sox(["-n", "-r", rate, "-c", "1", "-b", "16", p, "trim", "0", f"{seconds:.3f}"], "silence")
        cache[key] = p
    return cache[key]


def _concat(files, out, td, what):
    # sox opens every input at once; keep the batches well under the open-file limit.
    while len(files) > 200:
        batch = os.path.join(td, f"b{len(os.listdir(td))}.wav")
        _sox(files[:200] + [batch], f"{what}: join")
        files = [batch] + files[200:]
    _sox(files + [out] if len(files) > 1 else [files[0], out], f"{what}: join")


def _seconds(p):
    r = subprocess.run(["soxi", "-D", p], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        return float(r.stdout.decode().strip())
    except ValueError:
        return 0.0


def level(p):
    """(RMS dB, peak dB) of a sound file."""
    out = _sox([p, "-n", "stats"], f"{p}: level")
    rms = re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", out)
    peak = re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", out)
    to = lambda m: -120.0 if not m or m.group(1) == "-inf" else float(m.group(1))  # noqa: E731
    return to(rms), to(peak)
