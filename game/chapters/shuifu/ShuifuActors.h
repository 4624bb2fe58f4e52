#pragma once
// The river chapter's actors: the ferryman who boards and poles off, his boat whose deck follows
// the hull's bone (a BoneFollower on its first child), the cow that moos when tapped (a shell over
// TapReaction) and the rice field that passes its touches on to the grain.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "game/world/RoleTalkBase.h"

class Interactable_Object;
class TapReaction;

// `rider` goes where the boat goes: held by its RideCarrier, or made its child when it has none.
void RideAlong(yl::GameObject* boat, yl::GameObject* rider);

class AI_Shuifu_Boat : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr float kSpeed = 2.5f;
  static constexpr float kCallbackAt = 0.95f;
  yl::Vec3 endLocal{70.49f, 0.05f, 0};

  // Sails to endLocal; `callback` runs once when 95 % of the course is behind.
  void Sail(std::function<void()> callback);
  // The fraction at which the callback is due: true exactly once, the first time `t` reaches it.
  static bool Due(float t, bool& fired) {
    if (fired || t < kCallbackAt) return false;
    return fired = true;
  }

  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  bool sailing_ = false, fired_ = false;
  float progress_ = 0;
};

class NPC_Shuifu_Chuanfu : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  static constexpr float kWalkSpeed = 2;
  static constexpr float kPoleAngle = -4.046f;

  yl::Event<> OnTipSongfanEvent;
  yl::Ref<AI_Shuifu_Boat> boat;
  yl::Ref<yl::Transform> ganzi;  // the pole
  yl::Ref<yl::Transform> boatEndPos;
  std::shared_ptr<yl::AudioClip> audioClipKaichuan, audioClipWalk;
  std::vector<std::string> AnimaState{"idle", "huachuan", "talk", "walk"};
  bool isGunziOk = false;

  void Kaichuan();
  // Waits for the pole, then rows the boat off; `callback` when the crossing is nearly done.
  void IEWaitSail(std::function<void()> callback);
  void Sail(std::function<void()> callback) { IEWaitSail(std::move(callback)); }

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  bool castingOff_ = false, waiting_ = false;
  std::function<void()> sailCallback_;
  void TrySail();
};

// A shell over TapReaction ("idle2" once, then "idle"; one of two moos at a slightly random pitch).
class AI_Shuifu_Cow : public yl::Component, public yl::IDriverQueryable {
 public:
  int animaState() const;  // 0 "idle", 1 "idle2"
  void Start() override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Ref<TapReaction> tap_;
};

class AI_Shuifu_RiceField : public yl::Component,
                            public yl::IPointerDownHandler,
                            public yl::IPointerUpHandler,
                            public yl::IDriverQueryable {
 public:
  static constexpr float kPressScale = 0.9f;
  yl::Ref<Interactable_Object> Interactable_Object_He;

  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  bool GrainShown() const;
  std::vector<yl::Subscription> subs_;
};
