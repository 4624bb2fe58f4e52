#pragma once
// World objects the player uses: one that holds a character (a long press takes it, dragging its
// glyph back puts the object where it is released), a drop target that accepts certain
// characters, a long-press target without a character, and a child collider that forwards its
// presses to the object above it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "game/chars/CharPanelHooks.h"
#include "game/chars/GlyphDrop.h"
#include "game/fx/RendererGroups.h"

class AI_Base;
class AudioManager;
class CharsManager;
class FX_PickUp;
class SceneUniversalMgr;

// The press test: does any collider under the pointer belong to `self` (the object itself or a
// direct child)?
bool PointerOnObject(const yl::GameObject* self);

class Interactable_Object : public CharHolder,
                            public yl::IPointerDownHandler,
                            public yl::IPointerUpHandler {
 public:
  using InteractableHandle = yl::Event<Interactable_Object*>;
  static constexpr float kHideOnTake = 0.5f;
  static constexpr float kShowTime = 0.5f;
  static constexpr float kGlideTime = 0.2f;
  static constexpr float kLiftAboveGround = 0.2f;

  InteractableHandle OnSuccessGetEvent, OnBeginDragByUIEvent, OnDropByUIEvent, OnDragByUIEvent,
      OnEndDragByUIEvent, OnCantBeInterableEvent;
  yl::Event<Interactable_Object*, yl::GameObject*> OnDragByUIHasAreaEvent;

  // Scene settings (charStr, IsActive and linkSingleChar live in CharHolder).
  bool useRigidGravity = true;
  bool CanInteractable = true;
  bool MustOnGround = true;
  bool isAutoMoveAreaPos = false;
  std::vector<yl::Ref<yl::Transform>> charAreaTrans;
  std::vector<yl::Ref<yl::SpriteRenderer>> otherFadeSps;
  std::vector<yl::Ref<yl::Light2D>> childLights;
  float longClickTimer = 0.6f;
  yl::MyBindableEvent<> OnShow, OnSuccessGet, OnSuccessDropOnArea, OnHide;
  // Raised with OnEndDragByUIEvent: put back into the world from the strip.
  yl::MyBindableEvent<> OnEndDragByUI;

  // Found at creation.
  yl::Ref<SpriteRendererGroup> srGroup;
  yl::Ref<ColliderGroup> colliderGroup;
  yl::Ref<yl::Rigidbody2D> Rigidbody2d;
  yl::Ref<yl::SkeletonAnimation> skelMeshRenderer;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;
  yl::Ref<CharsManager> charactorManager;
  yl::Ref<AI_Base> ai_Base;
  yl::Ref<FX_PickUp> fX_PickUp;

  // Running state.
  bool isDraging = false;
  yl::Ref<yl::GameObject> currentAreaGo;
  yl::TweenPtr showTweener, hideTweener;
  std::vector<float> baseChildLightIntensity;
  yl::RoutineId longClickCor = 0;
  int successGetCount = 0;  // presses that completed, for the driver
  int cantInteractCount = 0;

  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;

  void Show(bool isRigidSimulated) override;
  void Hide(float duration) override;
  void OnBeginDragFromUI() override;
  void OnDragFromUI(yl::Vec3 worldPos) override;
  bool IsOnCheckArea() override;
  void OnEndDragFromUI() override;
  void OnDropFromUI() override { OnDropByUIEvent.Invoke(this); }

  void SetInteractAble(bool b);
  void SetRigidbody(bool isSimulated);
  void SetGravityScale0();
  void SetUnLinkChar();

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::Routine LongClick();
  void EndPress(bool resumeAi);
  void SetColliders(bool on);
  void LetFall();
  bool PressRunning() const;
};

class Interactable_DropObject : public yl::Component,
                                public IGlyphDropTarget,
                                public yl::IDropHandler,
                                public yl::IPointerEnterHandler,
                                public yl::IPointerExitHandler {
 public:
  using DropWordEndEventHandler = yl::Event<Interactable_DropObject*, const std::string&>;
  static constexpr float kSuccessDelay = 0.15f;

  DropWordEndEventHandler OnSuccessDropEvent, OnCantDropWordEvent;
  bool useEnterExit = false;
  bool canBeDrop = true;
  std::vector<std::string> dropStrs;
  bool isDropEndHideGo = true;
  bool isAddAudios = false;
  std::vector<std::shared_ptr<yl::AudioClip>> dropAudioClips;
  bool isDestoryTip = false;
  yl::Ref<yl::GameObject> goTip;
  // OnSuccessDrop comes at once with the dropped character; OnSuccessDropWord with
  // OnSuccessDropEvent (0.15 s later, or at ForceSuccessDrop) and OnCantDropWord with
  // OnCantDropWordEvent, each with the character, so a bound step can filter on it ("when").
  yl::MyBindableEvent<std::string> OnSuccessDrop, OnSuccessDropWord, OnCantDropWord;
  yl::MyBindableEvent<> OnSuccessEnter, OnSuccessExit;

  // For the driver.
  int successDropCount = 0, cantDropCount = 0;
  std::string lastDropStr;

  SingleCharController* CurrentDragChar() const { return currentDragChar_.Get(); }
  CharHolder* CurrentDragInterGo() const;
  yl::Collider2D* Collider2d();
  void SetCanDrop(bool b) { canBeDrop = b; }
  void ForceSuccessDrop(const std::string& s);
  // The index of `s` in dropStrs, or none.
  std::optional<size_t> MatchIndex(const std::string& s) const;

  // The drop path asks and tells it (GlyphDrop).
  DropAnswer Accepts(const std::string& ch) const override;
  bool HidesDroppedObject() const override { return isDropEndHideGo; }
  void OnGlyphDropped(SingleCharController& glyph, const std::string& ch, DropOutcome outcome) override;

  void OnDrop(yl::PointerEventData& e) override;
  void OnPointerEnter(yl::PointerEventData& e) override;
  void OnPointerExit(yl::PointerEventData& e) override;
  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void RaiseSuccess(const std::string& ch);
  yl::Ref<SingleCharController> currentDragChar_;
  yl::Ref<yl::Collider2D> collider2d_;
};

class Interactable_PickUp : public yl::Component,
                            public yl::IPointerDownHandler,
                            public yl::IPointerUpHandler {
 public:
  yl::Event<Interactable_PickUp*> OnSuccessGetEvent;
  bool CanInteractable = true;  // kept for scripts; the press does not read it
  yl::RoutineId longClickCor = 0;
  yl::Ref<FX_PickUp> fX_PickUp;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;
  float longClickTimer = 0.6f;
  int successGetCount = 0;

  void DeclareFields(yl::Fields& f) override;
  void Start() override { OnStartPickUp(); }
  void OnPointerDown(yl::PointerEventData& e) override { PointerDown(e); }
  void OnPointerUp(yl::PointerEventData& e) override { PointerUp(e); }

 protected:
  // A creature that can be picked up extends these.
  virtual void OnStartPickUp();
  virtual void PointerDown(yl::PointerEventData& e);
  virtual void PointerUp(yl::PointerEventData& e);

 private:
  yl::Routine LongClick();
};

class Interactable_SubOnlyClick : public yl::Component, public yl::IPointerDownHandler, public yl::IPointerUpHandler {
 public:
  Interactable_Object* Interactable_obj();
  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  void DeclareFields(yl::Fields& f) override;

 private:
  yl::Ref<Interactable_Object> interactable_obj_;
};
