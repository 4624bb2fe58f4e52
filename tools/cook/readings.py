"""What a voiced line says: lexicon words, the tone changes of 一 and 不, and who says it."""
import bz2
import glob
import os
import re

import tables

LEXICON_COLUMNS = ["Word", "PY"]
VOICE_COLUMNS = ["RoleName", "Variant", "Pitch", "Speed"]
DEFAULT_VOICE = ("", 45, 150)

_TONES = {c: (base, n) for base, marks in (("a", "āáǎà"), ("e", "ēéěè"), ("i", "īíǐì"), ("o", "ōóǒò"),
                                             ("u", "ūúǔù"), ("ü", "ǖǘǚǜ"))
          for n, c in enumerate(marks, 1)}
_HAN = re.compile(r"[\u3400-\u9fff\uf900-\ufaff\U00020000-\U0003134f]")


def numbered(syl):
    """ "fú" -> "fu2", "lǜ" -> "lv4", "de" -> "de5": one syllable as the pinyin voice takes it."""
    tone, plain = 5, ""
    for ch in syl:
        if ch in _TONES:
            base, tone = _TONES[ch]
            ch = base
        plain += ch
    return plain.replace("ü", "v") + str(tone)


def tone_of(numbered_syl):
    return int(numbered_syl[-1])


def load_lexicon(path):
    """{word: [numbered syllables]}; one syllable per character of the word."""
    if not os.path.exists(path):
        return {}
    out = {}
    for r in tables.load_tsv(path, LEXICON_COLUMNS):
        word, syls = r["Word"], r["PY"].split()
        if not word or not syls:
            raise tables.CookError(f"{path}:{r.line}: a word and its reading are both needed")
        if len(syls) != len(word):
            raise tables.CookError(f"{path}:{r.line}: {word} has {len(word)} characters, {len(syls)} syllables")
        if word in out:
            raise tables.CookError(f"{path}:{r.line}: {word} is listed twice")
        out[word] = [numbered(s) for s in syls]
    return out


def load_voices(path):
    """{RoleName: (variant, pitch, speed)}; speakers not listed keep the default voice."""
    if not os.path.exists(path):
        return {}
    out = {}
    for r in tables.load_tsv(path, VOICE_COLUMNS):
        try:
            pitch, speed = int(r["Pitch"]), int(r["Speed"])
        except ValueError:
            raise tables.CookError(f"{path}:{r.line}: Pitch and Speed are whole numbers")
        if not (0 <= pitch <= 99 and 80 <= speed <= 450):
            raise tables.CookError(f"{path}:{r.line}: pitch 0-99 and speed 80-450 words a minute")
        if r["Variant"] and not re.fullmatch(r"[A-Za-z0-9_-]+", r["Variant"]):
            raise tables.CookError(f"{path}:{r.line}: bad voice variant {r['Variant']!r}")
        out[r["RoleName"]] = (r["Variant"], pitch, speed)
    return out


def unihan_readings():
    """{character: numbered syllable}, the most frequent reading Unihan knows (empty without Unihan)."""
    out, fallback = {}, {}
    for p in glob.glob("/usr/share/unicode/Unihan_Readings.txt*"):
        opener = bz2.open if p.endswith(".bz2") else open
        with opener(p, "rt", encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) < 3:
                    continue
                if parts[1] == "kHanyuPinlu":
                    out[chr(int(parts[0][2:], 16))] = numbered(parts[2].split()[0].split("(")[0])
                elif parts[1] == "kMandarin":
                    fallback[chr(int(parts[0][2:], 16))] = numbered(parts[2].split()[0])
        break
    fallback.update(out)
    return fallback


class Reader:
    def __init__(self, lexicon, chars):
        self.lexicon = lexicon
        self.chars = chars  # {character: numbered syllable}
        self.longest = max((len(w) for w in lexicon), default=0)

    def syllables(self, text):
        """[(character, numbered syllable or None, from the lexicon)] for every Han character of text."""
        out, i = [], 0
        while i < len(text):
            for n in range(min(self.longest, len(text) - i), 0, -1):
                syls = self.lexicon.get(text[i:i + n])
                if syls:
                    out += [(c, s, True) for c, s in zip(text[i:i + n], syls)]
                    i += n
                    break
            else:
                c = text[i]
                if _HAN.match(c):
                    out.append((c, self.chars.get(c), False))
                else:
                    out.append((c, None, False))
                i += 1
        # 一 and 不 change tone before another syllable (the lexicon says where they don't).
        for k, (c, s, lex) in enumerate(out):
            if lex or c not in "一不":
                continue
            nxt = out[k + 1][1] if k + 1 < len(out) else None
            if c == "一":
                s = "yi1" if nxt is None else "yi2" if tone_of(nxt) in (4, 5) else "yi4"
            else:
                s = "bu2" if nxt is not None and tone_of(nxt) == 4 else "bu4"
            out[k] = (c, s, True)
        return out

    def unreadable(self, text):
        return [c for c, s, _ in self.syllables(text) if _HAN.match(c) and s is None]

    def spoken(self, text):
        """The text the voice gets: what the lexicon and tone changes settle as pinyin, the rest as written."""
        parts = []
        for c, s, fixed in self.syllables(text):
            parts.append(f" {s} " if fixed else c)
        return re.sub(r" +", " ", "".join(parts)).strip()
