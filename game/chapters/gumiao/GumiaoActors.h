#pragma once
// The farming chapter's actors: the farmer who ploughs, rejoices and leaves, the woman who walks
// out of her house and carries the flour back in, and the wheat ears cut by the sickle's glyph.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/EventData.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MyAudioSource;
namespace yl {
class BoxCollider2D;
class SpriteRenderer;
}

// Fades a puppet's mesh to `to` over `dur`.
void FadePuppet(yl::SkeletonAnimation* sk, float to, float dur);

class NPC_Gumiao_Nanren : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  static constexpr float kFade = 0.3f;
  yl::Event<> OnNanrenHide;
  yl::Ref<Interactable_DropObject> Interactable_DropObject_Nanren, interactable_DropObject_Tian;
  yl::Ref<MyAudioSource> audioGD;
  yl::Ref<yl::BoxCollider2D> boxCollider2d;
  std::vector<std::string> StateAnima{"idle", "talk", "gengdi", "happy", "happy_talk"};
  yl::Vec3 ploughLocal{27.05f, -1.23f, 0};
  float ploughScale = 0.35f;

  // Out of sight, to the far end of the field, ploughing there.
  void StartGengdi();
  // Ploughing done: happy, and his hands free for what the hero brings.
  void Happy();
  void Disappear();

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  bool gone_ = false, ploughing_ = false;
};

class NPC_GuMiao_Nvren : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  static constexpr float kOutSpeed = 0.8f;
  static constexpr float kInSpeed = 0.7f;
  static constexpr float kHideFade = 0.3f;
  static constexpr int kOutLine = 10803001;
  static constexpr int kWaitLine = 10804001;
  yl::Event<> OnNvrenHideEvent;
  std::vector<yl::Ref<yl::Transform>> points;
  yl::Ref<Interactable_Object> inter_mianfen;
  std::vector<std::string> AnimaState{"idle", "talk", "walk", "walk2"};
  yl::Vec3 carryLocal{-0.307f, 1.656f, 0};
  float carryScale = 0.4f;

  void ComeOut();
  void GoIndoor();
  // Length of the polyline through `pts`: the walk's time is that over the speed.
  static float PathLength(const std::vector<yl::Vec3>& pts);

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  std::vector<yl::Vec3> Points(bool reversed) const;
  void Walk(bool reversed, float speed, std::function<void()> done);
  std::string phase_ = "indoors";
};

// One wheat ear: cut when the pointer passes over it carrying the sickle's glyph.
class AI_Gumiao_MaiItem : public yl::Component, public yl::IPointerEnterHandler, public yl::IDriverQueryable {
 public:
  static constexpr const char* kSickle = "镰";
  bool isHide = false;
  std::shared_ptr<yl::AudioClip> clip;
  yl::Event<> OnMaiziHide;

  // Whether a glyph of this name, lifted in a drag, cuts the ear.
  static bool Cuts(const std::string& glyph, bool lifted) { return lifted && glyph == kSickle; }
  void Cut();

  void OnPointerEnter(yl::PointerEventData& e) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};
