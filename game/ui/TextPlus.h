#pragma once
// Typing, vertical layout, offsets and mirroring for a text label. The label lays its text out as
// one quad per visible character; TextPlus rewrites those quads each time the label is drawn.
// It also sets the label's text so that no line begins with punctuation: the last ordinary
// character of the line before comes down with it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Text.h"
#include "game/ui/HermiteCurve.h"

namespace textplus {
// Unicode punctuation (general category P).
bool IsPunctuation(char32_t c);
// `text` (UTF-8) with a line break put before the last ordinary character ahead of every line
// start (code point indices of `text`, as the layout gives them) that falls on punctuation.
// `isMark` says what counts as punctuation.
std::string BreakBeforePunctuation(const std::string& text, const std::vector<int>& lineStarts,
                                   const std::function<bool(char32_t)>& isMark = IsPunctuation);

// The treatments, on quads in screen pixels (y down). `scale` turns canvas units into pixels.
void LineOffset(std::vector<yl::GlyphQuad>& quads, float lineOffsetX, float wordSpace, float scale = 1);
void Vertical(std::vector<yl::GlyphQuad>& quads, float rectHeight, float wordGap, float lineGap, bool centre,
              float scale = 1);
void Mirror(std::vector<yl::GlyphQuad>& quads);
// Opacity of character i of n at reveal progress p.
float FadeOpacity(int i, int n, float p, const HermiteCurve& curve);
// Replaces every vertex alpha by the character's opacity (in 1/255 steps) times `groupAlpha`.
void Fade(std::vector<yl::GlyphQuad>& quads, float p, const HermiteCurve& curve, float groupAlpha = 1);
}  // namespace textplus

class TextPlus : public yl::Component {
 public:
  bool alignmentRight = false;
  bool isVirtical = false;
  bool virticalToAlignmentCenter = false;
  float word_virticalSpace = 14;
  float line_virticalSpace = 14;
  bool isOffset = false;
  float wordSpace = 0;
  float lineOffsetX = 0;
  bool isFadeTyper = false;
  float typerPercentageValue = 1;
  HermiteCurve curve = HermiteCurve::TypingDefault();
  // "\\p{P}" is any Unicode punctuation; any other text is the set of characters that count.
  std::string strRegex = "\\p{P}";
  bool isSkipingPoint = false;

  int RealTextCharCount() const { return realTextCharCount_; }
  yl::Text* Text();
  yl::RectTransform* RectTrans();

  // Types `str` at `percentage` seconds per visible character (the label reveals it one
  // character after another); `OnComplete` gets the finished tween.
  void DoTextAuto(const std::string& str, float percentage = 0.05f,
                  std::function<void(yl::TweenPtr)> OnComplete = nullptr);
  void StopTweener();
  void SetTextSkipPoint(const std::string& textStr);
  bool IsTyping() const { return tw_ && tw_->IsActive(); }

  // The label's redraw hook.
  void ModifyMesh(std::vector<yl::GlyphQuad>& quads);

  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  yl::Routine Typing(std::string str, float percentage, std::function<void(yl::TweenPtr)> done);
  bool IsMark(char32_t c) const;
  yl::Ref<yl::Text> text_;
  int realTextCharCount_ = 0;
  yl::TweenPtr tw_;
  yl::RoutineId typing_ = 0;
};
