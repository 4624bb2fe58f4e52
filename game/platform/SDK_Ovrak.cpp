/*
 * Passes the game's requests to the SDK facade and turns the answers into events or log lines.
 * Requests return nothing; their outcome arrives in the on... handlers once Init has registered
 * this object as the listener. Login, logout, role and archive results reach subscribers as
 * events, while ad, real-name, user centre and progress results are only logged. The needDownload
 * setting is used twice, in the download request and again when its answer arrives. A hook that
 * clears the live save data is also installed here during static initialisation.
 */
#include "game/platform/SDK_Ovrak.h"

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/platform/OvrakSDK.h"
#include "game/save/GameDataManager.h"

YL_REGISTER_COMPONENT(SDK_Ovrak);

namespace {
// The core's SDKManager clears the live save record through this on logout.
void CleanLiveSaveRecord() {
  // The data manager held by GameManager comes first; the standalone instance is the fallback when
  // there is no GameManager or it holds none.
  auto* gm = GameManager::Ins();
  GameDataManager* dm = gm ? gm->DataManager() : nullptr;
  if (!dm) dm = GameDataManager::Ins();
  if (dm) dm->CleanData();
  else LLog::LogError("SDKManager: 没有存档管理器, 无法清空数据");
}
// The bool is there only so that its initialiser runs and installs the hook; nothing here calls
// CleanLiveSaveRecord directly.
const bool kCleanRegistered = [] {
  SDKManager::CleanSaveData = &CleanLiveSaveRecord;
  return true;
}();

ovraksdk::OvrakSDK& Sdk() { return ovraksdk::OvrakSDK::getInstance(); }
}  // namespace

void SDK_Ovrak::ReadSettings(yl::SettingsReader& r) {
  r.Read("needDownload", needDownload);
  r.Read("backKey", backKey);
}

// The root object is handed over rather than this one, so the component may sit on a child object.
void SDK_Ovrak::Awake() {
  // The SDK knows this object by name for the whole run.
  yl::DontDestroyOnLoad(transform()->root()->gameObject());
}

void SDK_Ovrak::Update() {
  // Acts on release, so holding the key down does not repeat the request. Exit only asks; the game
  // stops when the answer reaches onExitGame.
  if (yl::Input::GetKeyUp(backKey)) Exit();
}

void SDK_Ovrak::Init() { Sdk().setListener(this); }
void SDK_Ovrak::Login() { Sdk().login(); }
void SDK_Ovrak::Logout() { Sdk().logout(); }
void SDK_Ovrak::Exit() { Sdk().exit(); }
void SDK_Ovrak::OpenUserCenter() { Sdk().openUserCenter(); }

void SDK_Ovrak::submitRoleInfo(const std::string& scene, const std::string& roleID) {
  // Only the scene and role id are real values; the other nine fields are filled with "1". The
  // list is matched by position, so adding or moving a field in RoleInfo changes what each entry
  // sets.
  ovraksdk::RoleInfo r{scene, roleID, "1", "1", "1", "1", "1", "1", "1", "1", "1"};
  Sdk().submitRoleInfo(&r);
}

void SDK_Ovrak::uploadArchivesFile(const std::string& filePath, const std::string& fileName) {
  // An empty name means no name was given: "" becomes nullopt, while "a.data" is passed on as it
  // is.
  Sdk().uploadArchivesFile(filePath, fileName.empty() ? std::nullopt : std::optional<std::string>(fileName));
}

void SDK_Ovrak::downloadArchivesFile(const std::string& filePath) { Sdk().downloadArchivesFile(needDownload, filePath); }
void SDK_Ovrak::closeRightAgeFloatView() { Sdk().closeRightAgeFloatView(); }
void SDK_Ovrak::setAccountChangeClose() { Sdk().setAccountChangeClose(false); }
void SDK_Ovrak::submitGameProgressPoint(const std::string& point, const std::string& extra) {
  Sdk().submitGameProgressPoint(point, extra);
}

void SDK_Ovrak::onInitSuccess() { LLog::Log("[OVRAKSDK] 初始化成功"); }
void SDK_Ovrak::onInitFailure(const ovraksdk::ErrorInfo& e) { LLog::LogError("[OVRAKSDK] 初始化失败 " + e.msg); }
void SDK_Ovrak::onAdInitFailure(const ovraksdk::ErrorInfo& e) { LLog::Log(e.msg); }

void SDK_Ovrak::onLoginSuccess(const ovraksdk::UserInfo& u) {
  // Stored before the event is raised, so a subscriber can already read UserID.
  UserID = u.userId;
  OnLoginSuccess.Invoke(u);
}
void SDK_Ovrak::onLoginFailure(const ovraksdk::ErrorInfo& e) { LLog::LogError("[OVRAK] 登录失败 " + e.msg); }

void SDK_Ovrak::onLogoutSuccess() { OnLoginOut.Invoke(true); }
void SDK_Ovrak::onLogoutFailure(const ovraksdk::ErrorInfo& e) {
  LLog::LogError("注销失败:" + e.msg);
  // Raised on failure too, so whoever waits for the logout gets an answer either way.
  OnLoginOut.Invoke(false);
}

void SDK_Ovrak::onExitGame() {
  // Leaving goes through GameManager when there is one; the engine is stopped directly only
  // without it.
  if (auto* gm = GameManager::Ins()) gm->QuitGame();
  else yl::Engine::Get().Quit();
}

void SDK_Ovrak::onSubmitRoleInfoSuccess() { OnSubmitRoleInfoSuccess.Invoke(); }
void SDK_Ovrak::onSubmitRoleInfoFailure(const ovraksdk::ErrorInfo& e) { LLog::Log(e.msg); }
void SDK_Ovrak::onOpenUserCenterSuccess() { LLog::Log("个人中心打开成功"); }
void SDK_Ovrak::onOpenUserCenterFailure(const ovraksdk::ErrorInfo& e) { LLog::Log(e.msg); }

void SDK_Ovrak::onRewardedAdStartPlay(const ovraksdk::AdInfo&) { LLog::Log("激励广告开始播放"); }
void SDK_Ovrak::onRewardedAdEndPlay(const ovraksdk::AdInfo&) { LLog::Log("激励广告结束播放"); }
void SDK_Ovrak::onRewardedAdPlayFailure(const ovraksdk::AdInfo& a) {
  LLog::Log("激励广告播放失败");
  LLog::Log(a.msg);
  if (a.isDisconnected) LLog::Log("设备未联网");
}
void SDK_Ovrak::onRewardedAdClicked(const ovraksdk::AdInfo&) { LLog::Log("激励广告被点击了"); }
void SDK_Ovrak::onRewardedAdReward(const ovraksdk::AdInfo&) { LLog::Log("激励广告激励回调"); }
void SDK_Ovrak::onRewardedAdClosed(const ovraksdk::AdInfo&) { LLog::Log("激励广告被关闭了"); }
void SDK_Ovrak::onInterstitialAdStardPlay(const ovraksdk::AdInfo&) { LLog::Log("插屏广告开始播放"); }
void SDK_Ovrak::onInterstitialAdEndPlay(const ovraksdk::AdInfo&) { LLog::Log("插屏广告结束播放"); }
void SDK_Ovrak::onInterstitialAdPlayFailure(const ovraksdk::AdInfo& a) {
  LLog::Log("插屏广告播放失败");
  LLog::Log(a.msg);
  if (a.isDisconnected) LLog::Log("设备未联网");
}
void SDK_Ovrak::onInterstitialAdShow(const ovraksdk::AdInfo&) { LLog::Log("插屏广告被展示了"); }
void SDK_Ovrak::onInterstitialAdShowFailure(const ovraksdk::AdInfo& a) {
  LLog::Log("插屏广告展示失败");
  LLog::Log(a.msg);
}
void SDK_Ovrak::onInterstitialAdClicked(const ovraksdk::AdInfo&) { LLog::Log("插屏广告被点击了"); }
void SDK_Ovrak::onInterstitialAdClosed(const ovraksdk::AdInfo&) { LLog::Log("插屏广告被关闭了"); }

void SDK_Ovrak::onGetRealNameStatusSuccess(const ovraksdk::RealNameStatusInfo& s) {
  LLog::Log("GameDemo onGetRealNameStatusSuccess -- 1");
  // Age and adulthood are reported only for a user whose real name is verified.
  if (s.isReal) {
    LLog::Log("用户已实名认证");
    LLog::Log(s.isAdult ? "用户已成年" : "用户未成年");
    LLog::Log("用户年龄：" + std::to_string(s.age));
  } else {
    LLog::Log("用户未实名认证");
  }
  LLog::Log("GameDemo onGetRealNameStatusSuccess -- 2");
}
void SDK_Ovrak::onGetRealNameStatusFailure(const ovraksdk::ErrorInfo& e) { LLog::Log(e.msg); }

void SDK_Ovrak::onUploadArchivesFileSuccess() {
  LLog::Log("游戏存档文件上传成功");
  OnUpLoadFile.Invoke(true);
}
void SDK_Ovrak::onUploadArchivesFileFailure(const ovraksdk::ErrorInfo& e) {
  LLog::LogError("游戏存档文件上传失败:" + e.msg);
  OnUpLoadFile.Invoke(false);
}

void SDK_Ovrak::onDownloadArchivesFileSuccess(const ovraksdk::ArchivesInfo& a) {
  // The file is inspected only when a download was wanted. The field is read now, not remembered
  // from the request, so changing it in between changes how the answer is handled.
  if (needDownload) {
    // Counted in characters, as the archive is text: fewer than two means no real record.
    auto text = yl::Files::ReadText(a.filePath);
    // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "{}"
    // gives 2 and passes; a lone "数" takes three bytes but gives 1 and is refused.
    size_t chars = 0;
    if (text)
      for (unsigned char c : *text)
        if ((c & 0xC0) != 0x80) ++chars;
    // An unreadable file is treated like an empty one. The return keeps the success event below
    // from following the failure event.
    if (!text || chars < 2) {
      LLog::Log("数据为null,重新生产");
      OnDownloadFile.Invoke(false, "数据为null");
      return;
    }
  }
  // With needDownload off, the path is passed on without opening the file.
  OnDownloadFile.Invoke(true, a.filePath);
}
// Subscribers get the message in the same argument that carries the path on success, so they must
// test the bool first.
void SDK_Ovrak::onDownloadArchivesFileFailure(const ovraksdk::ErrorInfo& e) { OnDownloadFile.Invoke(false, e.msg); }

void SDK_Ovrak::onSubmitGameProgressPointSuccess() { LLog::Log("游戏进度打点上报成功"); }
void SDK_Ovrak::onSubmitGameProgressPointFailure(const ovraksdk::ErrorInfo& e) {
  LLog::Log("游戏进度打点上报失败");
  LLog::Log(e.msg);
}
