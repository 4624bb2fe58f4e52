#pragma once
// The centre of the panel: one open character in a grid box. A quick stroke across a diagonal
// splits it into its two components; a glyph dropped on the box fuses with it.
#include <array>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/chars/UIStrokeEffects.h"
#include "game/chars/WordInfo.h"

class CharsManager;

class CharsManager_Center : public yl::Component,
                            public yl::IBeginDragHandler,
                            public yl::IDragHandler,
                            public yl::IEndDragHandler,
                            public yl::IDropHandler,
                            public yl::IDriverQueryable {
 public:
  static constexpr const char* kSlowStrokeHint = "划得再快一些，才能把字拆开";
  // True while a centre is open.
  static inline bool IsShow = false;

  yl::Event<> OnClickToHideChar;
  yl::Event<const WordInfo*> OnCutCharEndEvent;  // a split starts, with the character split
  yl::Event<const WordInfo*> OnDropFuse;         // after a fusion, with the fused character

  yl::Ref<yl::Image> charImg;
  yl::Ref<yl::CanvasGroup> cg_PlaneContainer, cg_TianContainer;
  yl::Ref<yl::Button> btn_hide;
  yl::Ref<UITrail> trailRenderer;
  yl::Ref<UIParticles> particleEffectCut;
  yl::Ref<yl::AudioSource> audioSource;
  std::shared_ptr<yl::AudioClip> clipCut, clipFuse, clipNegate;
  std::array<yl::Ref<yl::CanvasGroup>, 2> cutCgs;
  std::array<yl::Ref<yl::Image>, 2> cutCharImg;
  yl::Ref<CharsManager> charMgr;
  yl::Ref<yl::RectTransform> trailTrctTrans;
  std::array<yl::Vec2, 2> cutline1{}, cutline2{};  // screen pixels
  std::array<yl::Ref<yl::RectTransform>, 2> cutRectTrans;
  float cutSqrDeltaDis = 2000;
  std::string lastCantCutWord;
  yl::Vec2 lastMousePos{0, 0};

  const WordInfo* CurrentWord() const { return currentWord_; }
  void SetCurrentWord(const WordInfo* w) { currentWord_ = w; }
  bool CanCutChar() const { return canCutChar_; }
  void SetCanCutChar(bool on) { canCutChar_ = on; }
  bool IsCutting() const { return isCutting_; }
  void SetIsCutting(bool on) { isCutting_ = on; }
  bool CanClickToHide() const { return canClickToHide_; }
  void SetCanClickToHide(bool on) { canClickToHide_ = on; }

  void SetCharInfo(const WordInfo* charinfo);
  void Show();
  void Hide(float fadeDuration);
  void HideToBottom();
  void OnCutChar();
  void SetCutEventNull() { OnCutCharEndEvent.Clear(); }
  // Takes the box's corners on screen as the two split lines.
  void ComputeCutLines();

  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnDrag(yl::PointerEventData& e) override;
  void OnEndDrag(yl::PointerEventData& e) override;
  void OnDrop(yl::PointerEventData& e) override;

  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Subscription hideSub_;
  void PlaceTrail(yl::Vec2 screen);
  // The box shakes "no" once per stroke on a character that cannot be split, sound or not.
  void ShakeBox();
  bool OverBox(yl::GameObject* go) const;
  const WordInfo* currentWord_ = nullptr;
  bool canCutChar_ = true, isCutting_ = false, canClickToHide_ = true;
  yl::TweenPtr appearAlpha_;
  int cutCount_ = 0, fuseCount_ = 0, negateCount_ = 0, boxShakes_ = 0;
  bool strokeRefused_ = false, boxShaking_ = false;
  // A stroke across the box too slow to split: the player is told once an opening.
  yl::Vec2 strokeStart_{0, 0};
  bool strokeTried_ = false, slowHintShown_ = false;
  int slowHints_ = 0;
};
