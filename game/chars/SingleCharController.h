#pragma once
// The glyph of one held character. It rests in its strip slot; a drag lifts it (onto the centre to
// fuse, onto a drop target, or back into the world as its object) whichever way it starts, except
// that a sideways drag scrolls the strip while the strip has more slots than it shows.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/driver/Driver.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/chars/CharPanelHooks.h"
#include "game/chars/WordInfo.h"

class CharContainer;
class CharsManager;

class SingleCharController : public yl::Component,
                             public yl::IBeginDragHandler,
                             public yl::IDragHandler,
                             public yl::IEndDragHandler {
 public:
  // Turn point: how far above its resting place (canvas units) the glyph becomes its object.
  static constexpr float kTurnHeight = 105;
  // Drags starting within this many degrees of horizontal scroll the strip when it can scroll.
  static constexpr float kScrollAngle = 10;
  // A glyph let go clear of the strip and not taken shakes in its slot once it is back.
  static constexpr float kShakeTime = 0.35f, kShakeWidth = 14;

  yl::MyBindableEvent<std::string> OnAttachedToObjectEvent;  // raised with the glyph's character
  yl::MyBindableEvent<std::string> OnTransInerObjEvent;
  // Code listeners of the same two moments, with the glyph.
  yl::Event<SingleCharController*> onAttachedToObject, onTransInerObj;

  yl::Ref<CharHolder> linkInterableGo;
  yl::Ref<CharContainer> charContainer;
  std::shared_ptr<yl::AudioClip> audioAttached, audioTwist;
  std::shared_ptr<yl::AudioClip> audioRefused;  // let go clear of the strip, and nothing took it
  yl::Ref<yl::Image> img;
  yl::Ref<yl::RectTransform> selfRectTrans, parentRectTrans;
  yl::Ref<CharsManager> charactorMgr;
  yl::Ref<yl::ScrollRect> scrollRect;
  bool isAttachedGo = false;
  bool isDraging = false;
  bool isShow = false;

  const WordInfo* GetWordInfo() const { return wordInfo_; }
  void SetWordInfo(const WordInfo* w) { wordInfo_ = w; }
  bool CanTransInterObj() const { return canTransInterObj_; }
  void SetCanTransInterObj(bool on) { canTransInterObj_ = on; }
  bool CanDarg() const { return canDarg_; }
  void SetCanDarg(bool on) { canDarg_ = on; }
  bool CanInteractable() const { return img && img->raycastTarget; }
  void SetCanInteractable(bool on) {
    if (img) img->raycastTarget = on;
  }
  // The character's name, empty without one.
  std::string Name() const { return wordInfo_ ? wordInfo_->Name : std::string(); }

  void InitChar(const WordInfo* wordInfo, yl::ScrollRect* scroll, CharHolder* interObj);
  void Show();
  void Hide();
  void BackToBottom();
  void AttachedToTarget();
  void FuseToTarget();
  // The two ends of a release that no target took (GlyphDrop decides which): become the linked
  // object where the glyph was let go, or go back into the slot.
  void TurnIntoObject();
  void ReturnToSlot();
  // Let go above the strip (on a target that would not take it, on a piece of UI, in the open air
  // with no object to become): it was refused, not put back.
  bool LetGoClearOfStrip() const;
  // The refusal sound now, a shake once the glyph is back in its slot.
  void Refuse();
  // Above the turn height with the centre closed, the linked object over an allowed area, and the
  // pointer not over a piece of UI that takes hits (a button, a panel): nothing lands behind those.
  bool TurnPointHolds() const;
  bool OverBlockingUI() const;
  void SetLinkGo(CharHolder* linkGo);

  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnDrag(yl::PointerEventData& e) override;
  void OnEndDrag(yl::PointerEventData& e) override;

  // Signed angle in degrees of a screen movement (y down) from the right-pointing axis: positive
  // upwards or level, negative downwards, 0 for no movement.
  static float DragAngle(yl::Vec2 screenDelta);
  // Whether a drag starting with this movement scrolls the strip rather than lifting the glyph.
  static bool ScrollsStrip(yl::Vec2 screenDelta, bool stripCanScroll);

  void Awake() override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for isDraging, scrolling, char, shaking and refusals.
  void DeclareFields(yl::Fields& f) override;

 private:
  void HideSlot(bool immediate);
  void Shake();
  const WordInfo* wordInfo_ = nullptr;
  bool canTransInterObj_ = true;
  bool canDarg_ = true;
  bool scrolling_ = false;
  bool refused_ = false;  // shake when back in the slot
  bool shaking_ = false;
  int refusals_ = 0;
  yl::Vec2 pointer_{-1, -1};  // screen position of the drag's pointer
};
