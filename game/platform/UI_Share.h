#pragma once
// The screenshot panel: captures the game screen without the corner buttons, shows it with a
// white flash, writes a framed copy to <persistent>/share.jpg, and shares that file or saves it
// to the photo album. On desktop the share goes to the phone simulator, which keeps the shared
// files under <persistent>/shared/<app>/ and answers like the phone's share sheet.
#include <string>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UI_PanelBase.h"

enum class PlatformType { WeChat = 0, QQ = 1, List = 2 };

// The system share facility. A phone build hands these to the native side.
struct NativeShare {
  static bool IsAppInstalled(const std::string& package);
  // `package` empty: the system share list. The answer ("Success", "Failed") comes later.
  static void ShareFile(const std::string& path, const std::string& package,
                        std::function<void(const std::string& result)> done);
};

class UI_Share : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  yl::Event<bool, const std::string&> OnSaveImgCallback;
  yl::Event<bool> OnSreenShotEvent;
  yl::Ref<yl::RectTransform> rect_tipSave;
  yl::Ref<yl::CanvasGroup> cg_sharePlane, img_eff;
  yl::Ref<yl::RawImage> rawimg_Shot;
  yl::Ref<yl::RectTransform> rect_Frame;  // the paper frame around the shot: the shared copy's bounds
  yl::Ref<yl::Button> btnHide, btnWeChat, btnQQ, btnMore, btnSave;
  yl::TexturePtr tex_Scene, tex_LocalShare;
  std::string shareTexPath;

  void ScreenShot();
  void SaveTextureToAlbum();
  void SharePicToPlatform(PlatformType platformType);

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;

  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void RaiseShot(bool on);
  void OnSaved(bool success, const std::string& path);
  void MakeFramedCopy(const yl::TexturePtr& frame);
  std::vector<yl::Subscription> subs_;
  std::shared_ptr<void> saveSequence_;
  std::string lastSaved_, lastShare_;
  bool wired_ = false;
};
