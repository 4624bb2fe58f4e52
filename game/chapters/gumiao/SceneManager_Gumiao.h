#pragma once
// The farming chapter: seedlings and water for the field, the sickle's glyph over the wheat, the
// wheat into the mill and the flour to the farmer; the woman carries it home and the water wheel
// opens the way. The field's stages, the harvest count and the well's rope are this script's own.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class AI_Gumiao_MaiItem;
class Interactable_DropObject;
class Interactable_Object;
class NPC_GuMiao_Nvren;
class NPC_Gumiao_Nanren;
class TriggerEvent;

class SceneManager_Gumiao : public SceneManagerBase {
 public:
  static constexpr float kPloughDelay = 0.7f;
  static constexpr float kRipeDelay = 1.f;
  static constexpr float kWellUp = 3.f, kWellDone = 4.6f;
  static constexpr float kMillTime = 2.3f;
  static constexpr float kMeetDelay = 0.7f;
  static constexpr float kEndDelay = 1.f;
  static constexpr int kHarvestTip = 108003;
  enum class Field { Seedling, Water, Done };

  yl::Ref<Interactable_Object> inter_Water, inter_Mai, inter_Mian;
  yl::Ref<Interactable_DropObject> interactable_DropObject_Tian, interactable_DropObject_Tong, interactable_DropObject_Jing,
      interactable_DropObject_Mo;
  yl::Ref<yl::SpriteRenderer> spShengzi;
  yl::Ref<TriggerEvent> trigger_Success;
  yl::Ref<NPC_Gumiao_Nanren> npc_nanren;
  yl::Ref<NPC_GuMiao_Nvren> npc_nvren;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;
  yl::Ref<yl::Transform> talkPos, end1Pos, maiziTrans, miaoziTrans, maiganTrans, lunzi;
  yl::Ref<yl::Animator> animator_Shuijing;
  yl::Ref<yl::GameObject> obstacleGo;
  std::shared_ptr<yl::AudioClip> audioClipMiao, audioClipWater, audioClipTong, audioclipMo, audioclipDown;
  yl::Ref<yl::AudioSource> audioshuiche;
  std::vector<yl::Ref<AI_Gumiao_MaiItem>> maiziItems;
  bool isTongHaveSheng = false;
  // Where the bucket comes back to when the well has no rope to lower it on.
  yl::Vec3 tongHome{17.94f, -2.81f, 0};

  // The field takes "苗" first, then only "水".
  static bool FieldTakes(Field stage, const std::string& ch);
  // The bucket can go down when a rope is tied on it or hangs in the well.
  static bool CanDrawWater(bool tongHasSheng, float wellRopeAlpha) { return tongHasSheng || wellRopeAlpha >= 0.9f; }

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void OnField(const std::string& ch);
  void OnTong(const std::string& ch);
  void OnJing(const std::string& ch);
  void OnMo(const std::string& ch);
  void OnMaiHidden();
  void OnNanrenHide();
  void OnNvrenHide();
  void OnSuccess();

  void ReadSettings(yl::SettingsReader& r) override;
  // Besides the base's: field, harvested, ears, water, milled, wheel, ending.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Plant();
  void WaterField();
  void DrawWater();
  void BucketBack();
  void Grow(yl::Transform* parent);
  Field field_ = Field::Seedling;
  int hidden_ = 0;
  bool harvested_ = false, drawing_ = false, water_ = false, milled_ = false, wheel_ = false, ending_ = false;
};
