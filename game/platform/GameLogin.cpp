/*
 * Takes the player from the logo through login to the loading of the next scene. Start wires the
 * buttons and SDK events and launches DownloadConfig, which retries until a configuration parses,
 * and PlayLogo, which ends in Login. Without the SDK, Login goes straight to LoadAndEnter; with
 * it, a first login passes through the callbacks for login, archive download and role submission
 * before getting there. LoadAndEnter ends in LoginEnd, which reveals the start controls and runs
 * ShowNotice, which waits for the configuration DownloadConfig leaves on the SDK manager.
 * StartGame then fades out and loads nextScene.
 */
#include "game/platform/GameLogin.h"

#include "game/ui/DialogWindow.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Texture.h"
#include "engine/web/Web.h"
#include "game/core/DeviceUtility.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/platform/GlobalUIAccess.h"
#include "game/platform/SDK_Ovrak.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(GameLogin);

// Tells ShowNotice whether the downloaded notice is new. Same is the one answer that keeps the
// panel from opening by itself.
NoticeCompare CompareNoticeCache(const std::string& cachePath, const std::vector<uint8_t>& bytes) {
  if (!yl::Files::Exists(cachePath)) return NoticeCompare::NoCache;
  auto cached = yl::Files::ReadBytes(cachePath);
  // An unreadable cache is as good as none, but it is not "no cache": the panel opens either way.
  if (!cached || cached->size() != bytes.size()) return NoticeCompare::DifferentLength;
  // The equal sizes checked above are a precondition here: std::equal gets no end for the second
  // range and would otherwise read past it.
  return std::equal(cached->begin(), cached->end(), bytes.begin()) ? NoticeCompare::Same
                                                                    : NoticeCompare::DifferentBytes;
}

namespace {
SDKManager* Sdk() {
  auto* gm = GameManager::Ins();
  return gm ? gm->SDKManager() : nullptr;
}
// Falls back to the data manager's own instance when the game manager has none to give. The result
// can still be null, so callers check it.
GameDataManager* Data() {
  auto* gm = GameManager::Ins();
  GameDataManager* dm = gm ? gm->DataManager() : nullptr;
  return dm ? dm : GameDataManager::Ins();
}
// Alpha and the input flags are set together, since a group that is merely transparent could still
// catch touches.
void SetGroup(yl::CanvasGroup* cg, float alpha, bool on) {
  if (!cg) return;
  cg->alpha = alpha;
  cg->interactable = on;
  cg->blocksRaycasts = on;
}
// Starts from the current alpha and first kills an earlier fade on the same group. Closing a panel
// while it is still opening therefore turns back from where it is, instead of two tweens writing
// the same value. SetTarget is what lets the next Kill find this one.
yl::TweenPtr FadeGroup(yl::CanvasGroup* cg, float to, float dur) {
  yl::Tweens::Kill(cg);
  return yl::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, dur)->SetTarget(cg);
}
void SetShown(yl::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void Quit() {
  if (auto* gm = GameManager::Ins()) gm->QuitGame();
  else yl::Engine::Get().Quit();
}
}  // namespace

// The two parts are joined as they are, so the separator has to come from one of them.
std::string GameLogin::NoticeCachePath() { return DeviceUtility::PersistentDataPath() + NoticeFileName; }

void GameLogin::ReadSettings(yl::SettingsReader& r) {
  r.Read("nextScene", nextScene);
  r.Read("fadeDuration", fadeDuration);
  r.Read("configBaseUrl", configBaseUrl);
  r.Read("configRetryDelay", configRetryDelay);
  r.ReadRef("img_Mask", img_Mask);
  r.ReadRef("logoAnima", logoAnima);
  r.Read("logoState", logoState);
  r.ReadRef("cg_AfterLogo", cg_AfterLogo);
  r.ReadRef("bgmSource", bgmSource);
  r.ReadRef("btn_Start", btn_Start);
  r.ReadRef("cg_Start", cg_Start);
  r.ReadRef("btn_Notice", btn_Notice);
  r.ReadRef("cg_NoticePanel", cg_NoticePanel);
  r.ReadRef("btn_NoticeClose", btn_NoticeClose);
  r.ReadRef("img_Notice", img_Notice);
  r.ReadRef("go_NoticeEmpty", go_NoticeEmpty);
  r.ReadRef("btn_Age", btn_Age);
  r.ReadRef("cg_AgePanel", cg_AgePanel);
  r.ReadRef("btn_AgeClose", btn_AgeClose);
  r.ReadRef("img_Age", img_Age);
  r.ReadRef("img_LegalNotice", img_LegalNotice);
  std::string pic;
  // A missing or empty picture name leaves the sprite untouched; Start checks that the other
  // sprite is valid before it swaps it in.
  if (r.Read("sp_LegalNotice", pic) && !pic.empty()) sp_LegalNotice = yl::Sprite::Whole(yl::Textures::Load(pic));
  if (r.Read("sp_LegalNoticeIOS", pic) && !pic.empty())
    sp_LegalNoticeIOS = yl::Sprite::Whole(yl::Textures::Load(pic));
  r.Read("globalUITemplate", globalUITemplate);
  r.ReadRef("btn_PCStart", btn_PCStart);
  r.ReadRef("btn_PCQuit", btn_PCQuit);
  r.ReadRef("btn_PCSetting", btn_PCSetting);
  r.ReadRef("cg_Dialog", cg_Dialog);
  r.ReadRef("txt_Dialog", txt_Dialog);
  r.ReadRef("btn_Dialog", btn_Dialog);
}

// The old UI is removed from the root of each holder, because a holder may sit deep inside its
// hierarchy, and this is requested before the new template is created.
void GameLogin::Awake() {
  // Every visit to the login renews the application-wide UI.
  for (yl::Component* holder : globalui::Holders()) yl::Destroy(holder->gameObject()->transform()->root()->gameObject());
  if (!globalUITemplate.empty() && !yl::SceneLoader::InstantiateTemplate(globalUITemplate))
    LLog::LogError("GameLogin: 无法创建全局UI: " + globalUITemplate);
  // Without the global UI the scene's buttons still need something to deliver touches.
  if (!yl::FindObjectOfType<yl::EventSystem>(true)) {
    yl::GameObject* es = yl::GameObject::Create("EventSystem");
    es->AddComponent<yl::EventSystem>();
    // Kept across scene loads, so a later visit finds this one and does not create another.
    yl::DontDestroyOnLoad(es);
  }
}

void GameLogin::Start() {
  SetGroup(cg_Dialog.Get(), 0, false);
  SetGroup(cg_AfterLogo.Get(), 0, false);
  SetGroup(cg_Start.Get(), 0, false);
  SetGroup(cg_NoticePanel.Get(), 0, false);
  SetGroup(cg_AgePanel.Get(), 0, false);
  globalui::SetInput(true);

  const bool phone = SDKManager::UsesSDK();
  if (phone) {
    if (img_LegalNotice && sp_LegalNoticeIOS.valid() && DeviceUtility::Platform() == RuntimePlatform::OSXPlayer &&
        DeviceUtility::IsMobile)
      img_LegalNotice->sprite = sp_LegalNoticeIOS;
    SDKManager* mgr = Sdk();
    SDK_Ovrak* sdk = mgr ? mgr->SDK_Ovrak() : nullptr;
    if (sdk) {
      // These listeners capture this, so they go into subs_, which OnDestroy clears.
      subs_.push_back(sdk->OnLoginSuccess.Listen([this](const ovraksdk::UserInfo& u) { SDK_Ovrak_OnLoginSuccess(u); }));
      subs_.push_back(
          sdk->OnDownloadFile.Listen([this](bool ok, const std::string& msg) { SDK_Ovrak_OnDownloadFile(ok, msg); }));
      subs_.push_back(sdk->OnSubmitRoleInfoSuccess.Listen([this] { SDK_Ovrak_OnSubmitRoleInfoSuccess(); }));
      // Kept for the whole run (a logout anywhere brings the player back here), and one of it
      // however often the login scene comes back.
      yl::Ref<SDKManager> keep(mgr);
      static yl::Subscription loginOut;
      // Captures the manager and not this component, because the listener outlives the login
      // scene.
      loginOut = sdk->OnLoginOut.Listen([keep](bool out) {
        if (keep) keep->OnLoginOut(out);
      });
    } else {
      LLog::LogError("GameLogin: 没有SDK_Ovrak, 无法登录");
    }
    if (btn_Notice) subs_.push_back(btn_Notice->onClick.Listen([this] { ShowNoticePanel(true); }));
    if (btn_Age) subs_.push_back(btn_Age->onClick.Listen([this] { ShowAgePanel(true); }));
  } else {
    // Without the SDK the age and notice buttons and the common start button give way to the
    // desktop set.
    SetShown(btn_Age.Get(), false);
    SetShown(btn_Notice.Get(), false);
    if (img_Age) img_Age->SetActive(false);
    SetShown(btn_Start.Get(), false);
    SetShown(btn_PCStart.Get(), true);
    SetShown(btn_PCQuit.Get(), true);
    SetShown(btn_PCSetting.Get(), true);
  }
  // The notice needs the publisher configuration on every build, so it is fetched on desktops too.
  if (!configBaseUrl.empty()) StartRoutine(this, DownloadConfig());
  else LLog::LogWarning("GameLogin: 没有设置配置地址, 不下载公告");

  if (btn_NoticeClose) subs_.push_back(btn_NoticeClose->onClick.Listen([this] { ShowNoticePanel(false); }));
  if (btn_AgeClose) subs_.push_back(btn_AgeClose->onClick.Listen([this] { ShowAgePanel(false); }));
  if (btn_Start) subs_.push_back(btn_Start->onClick.Listen([this] { StartGame(); }));
  if (btn_PCStart) subs_.push_back(btn_PCStart->onClick.Listen([this] { StartGame(); }));
  if (btn_PCQuit)
    subs_.push_back(btn_PCQuit->onClick.Listen([] {
      // The dialog asks for confirmation; without one the game quits at once.
      if (auto* dw = DialogWindow::Ins()) dw->AskQuit();
      else Quit();
    }));
  if (btn_PCSetting)
    subs_.push_back(btn_PCSetting->onClick.Listen([] {
      if (UI_Manager* ui = UI_Manager::Current()) ui->Button_volume_OnClick();
      else LLog::LogWarning("GameLogin: 没有UI_Manager, 无法打开设置");
    }));

  // Started after the wiring, since PlayLogo leads to Login, and the SDK's answers to that need
  // the listeners above.
  StartRoutine(this, PlayLogo());
}

void GameLogin::OnDestroy() { subs_.clear(); }

yl::Routine GameLogin::PlayLogo() {
  if (yl::Image* mask = img_Mask.Get()) {
    mask->gameObject()->SetActive(true);
    yl::Ref<yl::Image> m(mask);
    yl::Tweens::To([m] { return m ? m->color.a : 0.f; }, [m](float a) { if (m) m->color.a = a; }, 0.f, fadeDuration)
        ->SetEase(yl::Ease::InSine)
        ->SetTarget(mask)
        ->OnComplete([m] { if (m) m->gameObject()->SetActive(false); });
  }
  if (bgmSource) bgmSource->Play();
  // The logo begins while the mask is still clearing: with a fadeDuration of 2 the wait is 1.5
  // seconds.
  co_await yl::Seconds(fadeDuration * 0.75f);
  yl::Animator* anim = logoAnima.Get();
  // With no animator or no such state there is nothing to wait for, so login goes ahead at once
  // and is not held up by a missing logo.
  if (!anim || !anim->Play(logoState)) {
    if (anim) LLog::LogWarning("GameLogin: 标志动画没有状态 " + logoState);
    Login();
    co_return;
  }
  // An animator destroyed during the wait counts as finished, otherwise the routine would never
  // reach Login.
  auto logoDone = [a = logoAnima] { return !a || a->IsComplete(); };  // named: see Routine.h
  co_await yl::Until(logoDone);
  Login();
}

// The one way out of the loop is a response that parses. One that arrives but does not parse waits
// and retries just like a failed request, and a negative configRetryDelay is treated as zero.
yl::Routine GameLogin::DownloadConfig() {
  const std::string url = ConfigUrl();
  while (true) {
    ++configAttempts_;
    auto req = yl::Web::Get(url);
    co_await yl::Web::Wait(req);
    if (req->Succeeded()) {
      if (auto cfg = OVRAKGameConfig::FromJson(req->Text())) {
        LLog::Log("下载OVRAKGameConfig成功");
        if (SDKManager* mgr = Sdk()) mgr->ovrakGameConfig = *cfg;
        co_return;
      }
    } else {
      LLog::LogWarning("下载OVRAKGameConfig失败,code:" + std::to_string(req->ResponseCode()) + " error:" +
                       yl::ForLog(req->Error()) + " 重试");
    }
    // Spaced so a server that is down is not hammered; never given up on.
    co_await yl::Seconds(std::max(configRetryDelay, 0.f));
  }
}

// Three cases: without the SDK a fixed ID is set, an SDK session that is not logged in starts a
// login, and one that already is skips that step.
void GameLogin::Login() {
  SDKManager* mgr = Sdk();
  GameDataManager* dm = Data();
  if (!SDKManager::UsesSDK()) {
    LLog::Log("PC模拟登录成功");
    if (dm) dm->SetID("yl123");
  } else if (!mgr || !mgr->IsLogin) {
    if (SDK_Ovrak* sdk = mgr ? mgr->SDK_Ovrak() : nullptr) sdk->Login();
    else LLog::LogError("GameLogin: 没有SDK_Ovrak, 无法登录");
    // Nothing can be loaded yet: the way on leads through SDK_Ovrak_OnLoginSuccess.
    return;
  } else {
    LLog::Log("已经登录了,不再重复登录");
  }
  LoadAndEnter();
}

// The order matters: the record is loaded before the UI initializes, and the start controls appear
// last. A missing manager is logged, and LoginEnd is still reached.
void GameLogin::LoadAndEnter() {
  if (GameDataManager* dm = Data()) dm->LoadData();
  else LLog::LogError("GameLogin: 没有存档管理器");
  if (UI_Manager* ui = UI_Manager::Current()) ui->Init();
  else LLog::LogWarning("GameLogin: 没有UI_Manager, 跳过界面初始化");
  LoginEnd();
}

void GameLogin::SDK_Ovrak_OnLoginSuccess(const ovraksdk::UserInfo& userinfo) {
  LLog::Log("[OVRAK] 登录成功 userid:" + userinfo.userId + " username:" + userinfo.userName);
  GameDataManager* dm = Data();
  // The ID has to be accepted before DataPath is used as the download target, so a refused one
  // ends the login here.
  if (!dm || !dm->SetID(userinfo.userId)) {
    LLog::LogError("GameLogin: 用户ID无效, 不能下载存档: " + userinfo.userId);
    return;
  }
  SDKManager* mgr = Sdk();
  if (SDK_Ovrak* sdk = mgr ? mgr->SDK_Ovrak() : nullptr) sdk->downloadArchivesFile(dm->DataPath());
  // Lets Login skip the SDK when the player comes back to this scene in the same run.
  if (mgr) mgr->IsLogin = true;
}

// Sorts the answer into a returning player, a network failure or a new player. The failure must
// not pass for a missing archive, because the last branch leads to a fresh record being saved.
void GameLogin::SDK_Ovrak_OnDownloadFile(bool result, const std::string& msg) {
  GameDataManager* dm = Data();
  SDKManager* mgr = Sdk();
  SDK_Ovrak* sdk = mgr ? mgr->SDK_Ovrak() : nullptr;
  const std::string user = dm ? dm->UserID() : std::string();
  if (result) {
    LLog::Log("[OVRAK] 老玩家,角色登录:" + user);
    if (sdk) sdk->submitRoleInfo("login", user);
  } else if (msg.find("code = 100000") != std::string::npos) {
    ShowDialog("网络故障,获取用户信息失败,请退出游戏重试", [] { Quit(); });
  } else {
    LLog::Log("[OVRAK] 没有用户存档信息,新玩家,创建角色:" + user);
    // The fresh record is about to be written over whatever this device holds for the user.
    if (dm) dm->KeepLocalRecord();
    // Set before the submission, because the answer to "create" and the answer to "login" arrive
    // at the same handler and this flag tells them apart.
    isCreateRole = true;
    if (sdk) sdk->submitRoleInfo("create", user);
  }
}

// Runs twice for a new player. The first answer finds isCreateRole true, saves the default record
// and submits "login"; the second finds it false and loads. A returning player gets just the
// second part.
void GameLogin::SDK_Ovrak_OnSubmitRoleInfoSuccess() {
  GameDataManager* dm = Data();
  if (isCreateRole) {
    LLog::Log("[OVRAK] 创建角色成功,创建默认数据,开始角色登录");
    if (dm) dm->SaveData();
    // Cleared before the next submission, so that even an immediate answer takes the loading path.
    isCreateRole = false;
    SDKManager* mgr = Sdk();
    if (SDK_Ovrak* sdk = mgr ? mgr->SDK_Ovrak() : nullptr) sdk->submitRoleInfo("login", dm ? dm->UserID() : "");
    return;
  }
  LLog::Log("[OVRAK SDK] 角色登录成功,加载数据,可以进行游戏");
  LoadAndEnter();
}

void GameLogin::LoginEnd() {
  if (loginEnded_) return;  // a second role answer must not pulse twice or fetch twice
  loginEnded_ = true;
  StartRoutine(this, ShowNotice());
  if (yl::CanvasGroup* cg = cg_AfterLogo.Get()) {
    // Input is open from the start of the fade, so the player need not wait the 0.4 seconds.
    cg->interactable = true;
    cg->blocksRaycasts = true;
    FadeGroup(cg, 1, 0.4f)->SetEase(yl::Ease::Linear);
  }
  if (yl::CanvasGroup* cg = cg_Start.Get()) {
    SetGroup(cg, 1, true);
    // Swings between alpha 1 and 0.1 without end, 1.6 seconds each way, so a full pulse takes 3.2
    // seconds. The handle is kept for StartGame to stop it.
    pulse_ = FadeGroup(cg, 0.1f, 1.6f)->SetLoops(-1, yl::LoopType::Yoyo);
  }
}

yl::Routine GameLogin::ShowNotice() {
  // The notice address comes with the publisher configuration; wait for it however long it takes.
  co_await yl::Until([] {
    SDKManager* m = Sdk();
    return m && m->ovrakGameConfig.has_value();
  });
  const OVRAKGameConfig& cfg = *Sdk()->ovrakGameConfig;
  // The address is copied, so the download below does not depend on the configuration staying in
  // place.
  const std::string url = SDKManager::UsesSDK() ? cfg.AndroidNoticeUrl : cfg.IOSNoticeUrl;
  // The address comes from a server: it may only name a web address, never a file here.
  if (!yl::IsWebAddress(url)) {
    LLog::LogError("下载公告错误, 不是网络地址: " + yl::ForLog(url));
    noticeState_ = "failed";
    co_return;
  }
  auto req = yl::Web::GetPicture(url);
  co_await yl::Web::Wait(req);
  if (!req->Succeeded()) {
    LLog::LogError("下载公告错误,code:" + std::to_string(req->ResponseCode()) + " error:" + yl::ForLog(req->Error()));
    noticeState_ = "failed";
    co_return;
  }
  // The picture is placed before the comparison, so the notice button can show it even when the
  // cache matches and the panel stays closed.
  if (yl::RawImage* slot = img_Notice.Get()) {
    if (SDL_Surface* s = req->TakePicture()) slot->texture = yl::Texture::FromSurface(s, "notice");
  }
  const std::string cache = NoticeCachePath();
  switch (CompareNoticeCache(cache, req->Bytes())) {
    case NoticeCompare::Same:
      noticeState_ = "same";
      co_return;
    case NoticeCompare::DifferentBytes:
      LLog::Log("公告图片数据不一致,新公告");
      break;
    case NoticeCompare::DifferentLength:
      LLog::Log("公告图片数据长度不同,新公告");
      break;
    case NoticeCompare::NoCache:
      break;
  }
  LLog::Log("新公告自动弹出");
  ShowNoticePanel(true);
  noticeState_ = "shown";
  std::string err;
  const auto& bytes = req->Bytes();
  // Written after the panel was opened, so a full disk does not hide the notice. If the write
  // fails, no matching cache exists and the same notice opens again on the next visit.
  if (!yl::Files::WriteAtomic(cache, bytes.data(), bytes.size(), &err))
    LLog::LogError("GameLogin: 无法写入公告缓存 " + cache + ": " + err);
}

void GameLogin::ShowNoticePanel(bool show) {
  // Records the wanted state at once, without waiting for the fade; the driver reads it as
  // noticeShown.
  noticeShown_ = show;
  // Without a picture the empty slot would be a blank white box.
  if (show) {
    // Decided on opening alone, so the content does not change while the panel fades out. A notice
    // that arrives later is picked up the next time this runs with true.
    bool picture = img_Notice && img_Notice->texture;
    if (img_Notice) img_Notice->gameObject()->SetActive(picture);
    if (go_NoticeEmpty) go_NoticeEmpty->SetActive(!picture);
  }
  if (yl::CanvasGroup* cg = cg_NoticePanel.Get()) {
    cg->interactable = show;
    cg->blocksRaycasts = show;
    FadeGroup(cg, show ? 1.f : 0.f, 0.2f)->SetEase(yl::Ease::Linear);
  }
}

// Input follows the request immediately while the alpha takes 0.2 seconds, so a closing panel no
// longer takes presses.
void GameLogin::ShowAgePanel(bool show) {
  if (yl::CanvasGroup* cg = cg_AgePanel.Get()) {
    cg->interactable = show;
    cg->blocksRaycasts = show;
    FadeGroup(cg, show ? 1.f : 0.f, 0.2f)->SetEase(yl::Ease::Linear);
  }
}

void GameLogin::StartGame() {
  if (started_) return;  // a second tap during the fade would load the next scene twice
  started_ = true;
  if (yl::CanvasGroup* cg = cg_AfterLogo.Get()) cg->interactable = false;
  // The pulse loops without end, so it has to be stopped explicitly.
  if (pulse_) pulse_->Kill();
  pulse_.reset();
  if (yl::AudioSource* bgm = bgmSource.Get()) {
    yl::Ref<yl::AudioSource> b(bgm);
    // The music is silent after 1 second, before the mask's 1.3 second fade ends and the scene
    // changes.
    yl::Tweens::Float(1, 0, 1, [b](float v) { if (b) b->SetVolume(v); })->SetEase(yl::Ease::Linear)->SetTarget(bgm);
  }
  // Holds its own copy of the scene name, so it does not need this component when the fade
  // completes.
  auto load = [scene = nextScene] { yl::World::Get().LoadScene(scene); };
  yl::Image* mask = img_Mask.Get();
  if (!mask) {
    load();
    return;
  }
  mask->gameObject()->SetActive(true);
  // If the opening fade is still running, its completion would switch the mask off again. The new
  // fade starts from whatever alpha the mask has reached.
  yl::Tweens::Kill(mask);
  yl::Ref<yl::Image> m(mask);
  yl::Tweens::To([m] { return m ? m->color.a : 1.f; }, [m](float a) { if (m) m->color.a = a; }, 1.f, 1.3f)
      ->SetTarget(mask)
      ->OnComplete(load);
}

void GameLogin::ShowDialog(const std::string& content, std::function<void()> callback) {
  yl::CanvasGroup* cg = cg_Dialog.Get();
  if (!cg) {
    LLog::LogError("GameLogin: 没有对话框: " + content);
    return;
  }
  yl::Ref<yl::CanvasGroup> g(cg);
  // The button accepts presses once the dialog is fully visible, after 0.1 seconds.
  FadeGroup(cg, 1, 0.1f)->OnComplete([g] {
    if (g) g->interactable = g->blocksRaycasts = true;
  });
  if (txt_Dialog) txt_Dialog->SetText(content);
  if (yl::Button* b = btn_Dialog.Get()) {
    // Assigning to the single dialogSub_ replaces the listener of an earlier dialog, so a press
    // runs just the latest callback.
    dialogSub_ = b->onClick.Listen([g, callback] {
      if (!g) return;
      // Input is closed before the fade and the callback, so a second press cannot run the
      // callback again.
      g->interactable = false;
      g->blocksRaycasts = false;
      FadeGroup(g.Get(), 0, 0.1f);
      if (callback) callback();
    });
  }
}

// Gives tests a view of the login's progress. An unknown name returns false and leaves out
// unchanged.
bool GameLogin::DriverGet(const std::string& name, std::string& out) const {
  auto b = [&](bool v) { out = v ? "true" : "false"; return true; };
  if (name == "loginEnded") return b(loginEnded_);
  if (name == "started") return b(started_);
  if (name == "noticeShown") return b(noticeShown_);
  if (name == "isCreateRole") return b(isCreateRole);
  if (name == "configReady") {
    SDKManager* m = Sdk();
    return b(m && m->ovrakGameConfig.has_value());
  }
  if (name == "notice") {
    // Reads "same", "shown" or "failed" once ShowNotice has come to a result.
    out = noticeState_;
    return true;
  }
  if (name == "configAttempts") {
    out = std::to_string(configAttempts_);
    return true;
  }
  return false;
}
