#pragma once
// The login scene "00_2GameLogin": logo, login (the publisher SDK on phones, simulated on
// desktops), the user's save made the current cloud archive, the publisher's notice picture when
// it is new, and the start button that leads to `nextScene`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace ovraksdk {
struct UserInfo;
}

// How the downloaded notice picture compares with the cached one.
enum class NoticeCompare { Same, DifferentBytes, DifferentLength, NoCache };
NoticeCompare CompareNoticeCache(const std::string& cachePath, const std::vector<uint8_t>& bytes);

class GameLogin : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* ConfigPath = "/other/OVRAKGameConfig.json";
  static constexpr const char* NoticeFileName = "/notice.data";

  // Scene settings.
  std::string nextScene;
  float fadeDuration = 2;
  // The publisher's download server; the configuration lives at base + ConfigPath.
  std::string configBaseUrl;
  // Seconds between configuration attempts (the download is retried without end).
  float configRetryDelay = 2;
  yl::Ref<yl::Image> img_Mask;
  yl::Ref<yl::Animator> logoAnima;
  std::string logoState = "logo";
  yl::Ref<yl::CanvasGroup> cg_AfterLogo;
  yl::Ref<yl::AudioSource> bgmSource;
  yl::Ref<yl::Button> btn_Start;
  yl::Ref<yl::CanvasGroup> cg_Start;
  yl::Ref<yl::Button> btn_Notice;
  yl::Ref<yl::CanvasGroup> cg_NoticePanel;
  yl::Ref<yl::Button> btn_NoticeClose;
  yl::Ref<yl::RawImage> img_Notice;
  yl::Ref<yl::GameObject> go_NoticeEmpty;  // stands where the picture would when none came
  yl::Ref<yl::Button> btn_Age;
  yl::Ref<yl::CanvasGroup> cg_AgePanel;
  yl::Ref<yl::Button> btn_AgeClose;
  yl::Ref<yl::GameObject> img_Age;
  yl::Ref<yl::Image> img_LegalNotice;
  yl::Sprite sp_LegalNotice, sp_LegalNoticeIOS;
  std::string globalUITemplate;
  yl::Ref<yl::Button> btn_PCStart, btn_PCQuit, btn_PCSetting;
  yl::Ref<yl::CanvasGroup> cg_Dialog;
  yl::Ref<yl::Text> txt_Dialog;
  yl::Ref<yl::Button> btn_Dialog;

  // True between a new user's "create" role submission and its success.
  bool isCreateRole = false;

  void Login();
  void LoginEnd();
  void StartGame();
  yl::Routine ShowNotice();
  void ShowDialog(const std::string& content, std::function<void()> callback);

  void SDK_Ovrak_OnLoginSuccess(const ovraksdk::UserInfo& userinfo);
  void SDK_Ovrak_OnDownloadFile(bool result, const std::string& msg);
  void SDK_Ovrak_OnSubmitRoleInfoSuccess();

  static std::string NoticeCachePath();
  std::string ConfigUrl() const { return configBaseUrl + ConfigPath; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Routine DownloadConfig();
  yl::Routine PlayLogo();
  void ShowNoticePanel(bool show);
  void ShowAgePanel(bool show);
  void LoadAndEnter();
  bool loginEnded_ = false, started_ = false, noticeShown_ = false;
  std::vector<yl::Subscription> subs_;
  yl::Subscription dialogSub_;
  int configAttempts_ = 0;
  // Where the notice got to: waiting, failed, same, shown.
  std::string noticeState_ = "waiting";
  yl::TweenPtr pulse_;
};
