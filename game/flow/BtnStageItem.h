#pragma once
// One chapter button of the stage list: its picture, the lock over a locked chapter, the
// appear/disappear effect and the unlock animation. Taps on a locked button do nothing.
//
// The picture's material carries "lightValue" (brightness) and "effectIntensity" (1 shown,
// -0.25 gone); each frame they become the tint and the dissolve the renderer draws.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "game/ui/ButtonPlus.h"

class BtnStageItem : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* lightValue = "lightValue";
  static constexpr const char* effectIntensity = "effectIntensity";

  yl::Event<> OnClick;
  yl::Ref<ButtonPlus> btn;
  yl::Ref<yl::Image> imgLock;
  std::shared_ptr<yl::AudioClip> audioClip;
  bool isLocked = false;

  void Init();
  void SetImgSprite(const yl::Sprite& sprite);
  void SetLocked(bool locked);
  void DoEffect(bool isShow, float fadeDuartion, std::function<void()> callback = nullptr);
  void DoUnlock();

  // The picture (the button's graphic) and the two materials of this button.
  yl::Image* Picture() const;
  const yl::MaterialPtr& PictureMaterial() const { return picMat_; }
  const yl::MaterialPtr& LockMaterial() const { return lockMat_; }
  bool Unlocking() const { return unlocking_; }

  void LateUpdate() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void ApplyMaterial();
  yl::MaterialPtr picMat_, lockMat_;
  bool inited_ = false, unlocking_ = false;
  int clickListener_ = -1;
};
