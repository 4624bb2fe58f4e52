/*
 * Changes how a neighbouring text is laid out and shown. Awake hooks ModifyMesh into the text,
 * where the enabled effects move, flip or fade its glyph quads. Typing animates
 * typerPercentageValue with a tween, and the fade reads that value whenever the quads are
 * modified, so the reveal shows only with isFadeTyper on. Line breaking is separate:
 * SetTextSkipPoint lays the string out, then sets it again with extra breaks so that lines do not
 * start with punctuation.
 */
#include "game/ui/TextPlus.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UGUIExtension.h"

namespace textplus {

bool IsPunctuation(char32_t c) {
  if (c < 0x80) {
    // ASCII punctuation without the symbols ($ + < = > ^ ` | ~).
    switch (c) {
      case '!': case '"': case '#': case '%': case '&': case '\'': case '(': case ')': case '*':
      case ',': case '-': case '.': case '/': case ':': case ';': case '?': case '@': case '[':
      case '\\': case ']': case '_': case '{': case '}':
        return true;
      default:
        return false;
    }
  }
  switch (c) {
    case 0xA1: case 0xA7: case 0xAB: case 0xB6: case 0xB7: case 0xBB: case 0xBF:
    case 0x30FB: case 0xFE63: case 0xFE68: case 0xFE6A: case 0xFE6B:
      return true;
    default:
      break;
  }
  auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  // The gaps between ranges leave out symbols, as the ASCII part does: 0xFF04 (fullwidth $) and
  // 0xFF0B (fullwidth +) are not punctuation here.
  return in(0x2010, 0x2027) || in(0x2030, 0x2043) || in(0x2045, 0x2051) || in(0x2053, 0x205E) ||
         in(0x3001, 0x3003) || in(0x3008, 0x3011) || in(0x3014, 0x301F) || c == 0x3030 || c == 0x303D ||
         in(0xFE10, 0xFE19) || in(0xFE30, 0xFE52) || in(0xFE54, 0xFE61) || in(0xFF01, 0xFF03) ||
         in(0xFF05, 0xFF0A) || in(0xFF0C, 0xFF0F) || in(0xFF1A, 0xFF1B) || in(0xFF1F, 0xFF20) ||
         in(0xFF3B, 0xFF3D) || c == 0xFF3F || c == 0xFF5B || c == 0xFF5D || in(0xFF5F, 0xFF65);
}

// Moves the last ordinary character before a line-leading mark down with it: "abcd,ef" with line
// starts 0 and 4 becomes "abc\nd,ef". Positions index the UTF-32 string, and text that is not
// valid UTF-8 comes back unchanged.
std::string BreakBeforePunctuation(const std::string& text, const std::vector<int>& lineStarts,
                                   const std::function<bool(char32_t)>& isMark) {
  std::u32string s;
  try {
    s = utf8::utf8to32(text);
  } catch (const std::exception& e) {
    yl::LogError("出错了{}", e.what());
    return text;
  }
  int shift = 0;
  int prevStart = lineStarts.empty() ? 0 : lineStarts[0];
  for (size_t k = 1; k < lineStarts.size(); ++k) {
    // Line starts refer to the text before any insertion; shift counts the breaks already added in
    // front of them.
    int start = lineStarts[k] + shift;
    int prev = prevStart + shift;
    prevStart = lineStarts[k];
    try {
      if (start < 0 || start >= int(s.size())) continue;
      if (!isMark(s.at(size_t(start)))) continue;
      int i = start - 1;
      while (i > 0 && isMark(s.at(size_t(i)))) --i;
      // A line made of punctuation alone cannot be mended by breaking inside it.
      if (i <= prev) continue;
      s.insert(size_t(i), 1, U'\n');
      ++shift;
    } catch (const std::exception& e) {
      yl::LogError("出错了{}", e.what());
    }
  }
  return utf8::utf32to8(s);
}

void LineOffset(std::vector<yl::GlyphQuad>& quads, float lineOffsetX, float wordSpace, float scale) {
  int line = -1, j = 0;
  for (auto& q : quads) {
    if (q.line != line) {
      line = q.line;
      j = 0;
    }
    float dx = (float(q.line) * lineOffsetX + float(j) * wordSpace) * scale;
    for (auto& p : q.pos) p.x += dx;
    ++j;
  }
}

// Chains each glyph below the one before it, starting from the first. Corners run top-left,
// top-right, bottom-right, bottom-left, with y growing downwards.
void Vertical(std::vector<yl::GlyphQuad>& quads, float rectHeight, float wordGap, float lineGap, bool centre,
              float scale) {
  if (quads.empty()) return;
  const float gap = wordGap * scale, shiftRight = lineGap * scale;
  const float top = quads[0].pos[0].y;
  float W = 0;
  if (centre)
    for (auto& q : quads) W = std::max(W, q.Width());
  // The first glyph is centred in the widest glyph's width; the rest take their centre from their
  // predecessor.
  if (centre) {
    float dx = (W - quads[0].Width()) / 2;
    for (auto& p : quads[0].pos) p.x += dx;
  }
  for (size_t i = 1; i < quads.size(); ++i) {
    yl::GlyphQuad& q = quads[i];
    const yl::GlyphQuad& prev = quads[i - 1];
    float w = q.Width(), h = q.Height();
    yl::Vec2 tl;
    if (centre) tl = {(prev.pos[3].x + prev.pos[2].x) / 2 - w / 2, prev.pos[3].y + gap};
    else tl = {prev.pos[3].x, prev.pos[3].y + gap};
    q.pos[0] = tl;
    q.pos[1] = {tl.x + w, tl.y};
    q.pos[2] = {tl.x + w, tl.y + h};
    q.pos[3] = {tl.x, tl.y + h};
    // A glyph whose bottom passes the height starts a new column at the top, and later glyphs
    // follow it there. With height 100 and 30-high glyphs without gaps, the fourth would end at
    // 120 and moves up by 90. The shift is taken from the previous column's position, so lineGap
    // has to cover the glyph width too.
    if (std::fabs(q.pos[2].y - top) > rectHeight) {
      float dy = top - q.pos[0].y;
      for (auto& p : q.pos) p += yl::Vec2{shiftRight, dy};
    }
  }
}

void Mirror(std::vector<yl::GlyphQuad>& quads) {
  // Only the left and right corner positions trade places, so each glyph flips where it stands and
  // keeps its place in the line.
  for (auto& q : quads) {
    std::swap(q.pos[0], q.pos[1]);
    std::swap(q.pos[3], q.pos[2]);
  }
}

float FadeOpacity(int i, int n, float p, const HermiteCurve& curve) {
  if (n <= 0) return 0;
  if (n == 1) return std::clamp(p, 0.f, 1.f);
  float x = float(i) / float(n - 1);
  // Returning early at p near 0 also avoids 0 / 0 for the first glyph.
  if (uiutil::Approximately(p, 0) || x > p) return 0;
  return std::clamp(curve.Evaluate(x / p), 0.f, 1.f);
}

void Fade(std::vector<yl::GlyphQuad>& quads, float p, const HermiteCurve& curve, float groupAlpha) {
  int n = int(quads.size());
  for (int i = 0; i < n; ++i) {
    // Rounds to 8-bit steps. The result overwrites the glyph's alpha, so the group's alpha has to
    // be multiplied in here.
    float a = float(uiutil::RoundToEven(FadeOpacity(i, n, p, curve) * 255.f)) / 255.f * groupAlpha;
    for (auto& c : quads[size_t(i)].color) c.a = a;
  }
}

}  // namespace textplus

yl::Text* TextPlus::Text() {
  if (!text_) text_ = yl::Ref<yl::Text>(GetComponent<yl::Text>());
  return text_.Get();
}

yl::RectTransform* TextPlus::RectTrans() { return GetComponent<yl::RectTransform>(); }

void TextPlus::Awake() {
  if (auto* t = Text()) {
    yl::Ref<TextPlus> self(this);
    t->modifyQuads = [self](std::vector<yl::GlyphQuad>& q) {
      if (self) self->ModifyMesh(q);
    };
  }
}

void TextPlus::OnDestroy() {
  if (auto* t = text_.Get()) t->modifyQuads = nullptr;
  if (tw_) tw_->Kill();
}

bool TextPlus::IsMark(char32_t c) const {
  // Despite its name, strRegex is not run as a pattern: apart from this exact string it is a plain
  // set of characters, so ",." matches a comma or a full stop.
  if (strRegex == "\\p{P}") return textplus::IsPunctuation(c);
  std::u32string set;
  try {
    set = utf8::utf8to32(strRegex);
  } catch (const std::exception&) {
    return textplus::IsPunctuation(c);
  }
  return set.find(c) != std::u32string::npos;
}

void TextPlus::SetTextSkipPoint(const std::string& textStr) {
  yl::Text* t = Text();
  if (!t) return;
  // The plain string must be set first, because the layout read next supplies the line starts that
  // decide where breaks go.
  t->SetText(textStr);
  const yl::TextLayoutResult& lay = t->Layout();
  std::vector<int> starts;
  for (auto& l : lay.lines) starts.push_back(l.startChar);
  t->SetText(textplus::BreakBeforePunctuation(textStr, starts, [this](char32_t c) { return IsMark(c); }));
}

void TextPlus::ModifyMesh(std::vector<yl::GlyphQuad>& quads) {
  if (quads.empty() || !gameObject()->activeInHierarchy()) return;
  realTextCharCount_ = int(quads.size());
  yl::RectTransform* rt = RectTrans();
  float k = 1;
  if (rt) {
    yl::Affine m = rt->LocalToScreenMatrix();
    // The square root of the determinant is the transform's overall scale, unaffected by rotation:
    // a uniform scale of 2 has determinant 4 and gives 2. It converts the spacing settings, and a
    // collapsed transform falls back to 1.
    k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (k < 1e-4f) k = 1;
  }
  if (isOffset) textplus::LineOffset(quads, lineOffsetX, wordSpace, k);
  if (isVirtical) textplus::Vertical(quads, rt ? rt->rect().h * k : 0, word_virticalSpace, line_virticalSpace,
                                     virticalToAlignmentCenter, k);
  // Mirroring must follow Vertical, which rewrites the corners in unflipped order and would undo
  // it.
  if (alignmentRight) textplus::Mirror(quads);
  if (isFadeTyper) textplus::Fade(quads, typerPercentageValue, curve, yl::GroupState::For(gameObject()).alpha);
}

void TextPlus::StopTweener() {
  if (tw_ && tw_->IsActive()) tw_->Kill();
}

void TextPlus::DoTextAuto(const std::string& str, float percentage, std::function<void(yl::TweenPtr)> OnComplete) {
  // Stops a run still waiting for its frame, which would otherwise start a second tween on the
  // same value.
  if (typing_) yl::StopRoutine(typing_);
  typing_ = yl::StartRoutine(this, Typing(str, percentage, std::move(OnComplete)));
}

yl::Routine TextPlus::Typing(std::string str, float percentage, std::function<void(yl::TweenPtr)> done) {
  // Zero hides the new text under the fade, and killing the old tween first keeps it from raising
  // the value again.
  typerPercentageValue = 0;
  if (tw_) tw_->Kill();
  tw_.reset();
  SetTextSkipPoint(str);
  co_await yl::NextFrame();
  // The count the redraw saw; the layout gives the same when nothing was drawn (no window).
  if (yl::Text* t = Text()) realTextCharCount_ = int(t->Layout().quads.size());
  yl::Ref<TextPlus> self(this);
  // The target is percentage times the glyph count, not a fraction: ten glyphs at percentage 1 run
  // to 10. There the last glyph reads the curve at 0.1, which 1 - t^3 turns into 0.999, or full
  // alpha after rounding.
  tw_ = yl::Tweens::To([self] { return self ? self->typerPercentageValue : 0.f; },
                       [self](float v) {
                         if (self) self->typerPercentageValue = v;
                       },
                       1.7f, percentage * float(realTextCharCount_));
  tw_->SetEase(yl::Ease::Linear)->SetTarget(this);
  if (done) {
    // A shared pointer here would make the tween own itself through its own callback.
    std::weak_ptr<yl::Tween> w = tw_;
    tw_->OnComplete([done, w] { done(w.lock()); });
  }
}

void TextPlus::ReadSettings(yl::SettingsReader& r) {
  r.Read("alignmentRight", alignmentRight);
  r.Read("isVirtical", isVirtical);
  r.Read("virticalToAlignmentCenter", virticalToAlignmentCenter);
  r.Read("word_virticalSpace", word_virticalSpace);
  r.Read("line_virticalSpace", line_virticalSpace);
  r.Read("isOffset", isOffset);
  r.Read("wordSpace", wordSpace);
  r.Read("lineOffsetX", lineOffsetX);
  r.Read("isFadeTyper", isFadeTyper);
  r.Read("typerPercentageValue", typerPercentageValue);
  // A curve that fails to parse leaves the earlier one in use.
  if (r.Has("curve") && !curve.Read(r.Raw("curve"))) yl::LogError("TextPlus: curve 不是曲线关键帧列表");
  r.Read("strRegex", strRegex);
  r.Read("isSkipingPoint", isSkipingPoint);
}

YL_REGISTER_COMPONENT(TextPlus);
