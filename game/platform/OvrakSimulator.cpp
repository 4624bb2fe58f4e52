/*
 * Plays the publisher's SDK on desktops, so the game's login, archive, role and ad flows can run
 * without a phone. Call checks a request against the Java signatures, reloads the settings and
 * dispatches it; the outcome is posted back by Answer some frames later as a JSON message through
 * OvrakSupportAndroid::SendMessage. A listener has to be registered before answers can arrive, and
 * a login has to succeed before archives, roles or the user center work. The logged-in user_ is
 * the state those requests share, and each user's archive is one file in the cloud folder.
 */
#include "game/platform/OvrakSimulator.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "game/core/DeviceUtility.h"
#include "game/core/LLog.h"
#include "game/core/SDKManager.h"
#include "game/platform/OvrakSupportAndroid.h"

namespace ovraksdk {

#if !defined(__ANDROID__)
// Null tells the caller there is no activity, which is the case when the platform does not use the
// SDK.
std::unique_ptr<JavaActivity> CreateCurrentActivity() {
  if (SDKManager::UsesSDK()) return std::make_unique<OvrakSimulator>();
  return nullptr;
}
#endif

namespace {
constexpr const char* kNetworkFailure = "网络连接失败, code = 100000";

// Unset and empty both give "", so an empty variable does not override a setting read through this
// helper.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Replaces the set instead of adding to it. The text " login, ,network" gives login and network;
// blanks around items and empty items are dropped.
void ReadList(const std::string& csv, std::set<std::string>& out) {
  out.clear();
  size_t start = 0;
  while (start <= csv.size()) {
    size_t end = csv.find(',', start);
    if (end == std::string::npos) end = csv.size();
    std::string item = csv.substr(start, end - start);
    // For an item of blanks only, find_first_not_of returns npos and the whole item is erased; the
    // next line then gets npos + 1, which is 0, and is harmless on the empty string.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty()) out.insert(item);
    start = end + 1;
  }
}

// Java method signatures of the activity: 'S' a String (null allowed, as in Java), 'B' a Boolean.
const std::map<std::string, std::string>& Signatures() {
  static const std::map<std::string, std::string> sigs = {
      {OvrakSupportAndroid::kSetListener, "S"},
      {OvrakSupportAndroid::kInit, ""},
      {OvrakSupportAndroid::kLogin, ""},
      {OvrakSupportAndroid::kLogout, ""},
      {OvrakSupportAndroid::kExit, ""},
      {OvrakSupportAndroid::kSubmitRoleInfo, "SSSSSSSSSSS"},
      {OvrakSupportAndroid::kUserCenter, ""},
      {OvrakSupportAndroid::kUpload, "SS"},
      {OvrakSupportAndroid::kDownload, "BS"},
      {OvrakSupportAndroid::kCloseRightAgeFloatView, ""},
      {OvrakSupportAndroid::kCloseAccountChange, "B"},
      {OvrakSupportAndroid::kGameProgressPoint, "SS"},
      {OvrakSupportAndroid::kRewardAd, "S"},
      {OvrakSupportAndroid::kInterstitialAd, "S"},
  };
  return sigs;
}

// A null string matches 'S', since only Boolean is told apart. Once this passes, Call and its
// helpers may index args up to the signature's length.
bool Matches(const std::string& sig, const std::vector<JavaArg>& args) {
  if (sig.size() != args.size()) return false;
  for (size_t i = 0; i < sig.size(); ++i)
    if ((sig[i] == 'B') != (args[i].kind == JavaArg::Kind::Boolean)) return false;
  return true;
}

// Sends after `frames` frames; the callback goes to the listener named at sending time.
void PostAfter(int frames, std::function<void()> fn) {
  if (frames <= 1) {
    yl::Engine::Get().Post(std::move(fn));
    return;
  }
  // Each step posts the next with one frame less: 3 posts 2, 2 posts 1, and 1 posts fn itself. The
  // lambda is mutable so that fn can be moved along the chain and not copied.
  yl::Engine::Get().Post([frames, fn = std::move(fn)]() mutable { PostAfter(frames - 1, std::move(fn)); });
}
}  // namespace

std::string SimulatorSettings::FilePath() { return DeviceUtility::PersistentDataPath() + "/sdk_sim.json"; }

// Later sources win: defaults, then the file, then the environment. A value of the wrong type in
// the file is skipped and leaves the earlier one standing.
SimulatorSettings SimulatorSettings::Load() {
  SimulatorSettings s;
  std::string why;
  // A missing file leaves why empty, so running without a configuration is not logged as an error.
  auto text = yl::Files::Exists(FilePath()) ? yl::Files::ReadText(FilePath(), &why) : std::nullopt;
  if (!text && !why.empty()) LLog::LogError("[OVRAKSDK] 模拟器配置无法读取, 使用默认配置: " + why);
  if (text) {
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
      LLog::LogError("[OVRAKSDK] 模拟器配置格式错误: " + FilePath());
    } else {
      auto str = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
      };
      str("userId", s.userId);
      str("userName", s.userName);
      str("exitAnswer", s.exitAnswer);
      str("userCenter", s.userCenter);
      if (auto it = j.find("delayFrames"); it != j.end() && it->is_number_integer()) s.delayFrames = it->get<int>();
      if (auto it = j.find("fail"); it != j.end() && it->is_array())
        for (auto& f : *it)
          if (f.is_string()) s.fail.insert(f.get<std::string>());
      if (auto it = j.find("apps"); it != j.end() && it->is_array()) {
        // The file's list replaces the default apps, so an empty array means none; the fail list
        // above is added to instead.
        s.apps.clear();
        for (auto& a : *it)
          if (a.is_string()) s.apps.insert(a.get<std::string>());
      }
    }
  }
  if (auto v = Env("YENLO_SDK_SIM_USER"); !v.empty()) s.userId = v;
  if (auto v = Env("YENLO_SDK_SIM_NAME"); !v.empty()) s.userName = v;
  if (auto v = Env("YENLO_SDK_SIM_EXIT"); !v.empty()) s.exitAnswer = v;
  if (auto v = Env("YENLO_SDK_SIM_USERCENTER"); !v.empty()) s.userCenter = v;
  if (auto v = Env("YENLO_SDK_SIM_DELAY"); !v.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Text that is not entirely a number, such as "10x", is ignored and the delay keeps its
    // earlier value.
    if (ec == std::errc() && end == v.data() + v.size()) s.delayFrames = n;
  }
  // Reads the variable directly because set-but-empty has a meaning here: it clears the failures
  // listed in the file.
  if (const char* v = std::getenv("YENLO_SDK_SIM_FAIL")) ReadList(v, s.fail);
  // Done last so that it covers both file and environment: 0 becomes 1 and 5000 becomes 600.
  s.delayFrames = std::clamp(s.delayFrames, 1, 600);
  return s;
}

// The id goes into the path as it is; Login puts an id into user_ only after IsSafeUserId has
// accepted it.
std::string OvrakSimulator::ArchivePath(const std::string& userId) {
  return SDKManager::CloudFolder() + "/" + userId + ".data";
}

// The id must work as a single file name. Separators are refused, so "a/b" fails and "user.1"
// passes; since dots are allowed, "." and ".." need their own test.
bool OvrakSimulator::IsSafeUserId(const std::string& id) {
  if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

void OvrakSimulator::Answer(const std::string& callback, const nlohmann::json& body) {
  // The listener's name is copied now, so registering another one later does not redirect an
  // answer already waiting.
  std::string to = listener_;
  std::string text = body.dump();
  if (to.empty()) {
    LLog::LogWarning("[OVRAKSDK] 模拟器: 没有注册监听, 丢弃回调 " + callback);
    return;
  }
  PostAfter(settings_.delayFrames, [to, callback, text] { OvrakSupportAndroid::SendMessage(to, callback, text); });
}

// False means the call could not be made at all. A simulated failure still returns true and
// reaches the game as a failure callback.
bool OvrakSimulator::Call(const std::string& method, const std::vector<JavaArg>& args) {
  auto sig = Signatures().find(method);
  if (sig == Signatures().end() || !Matches(sig->second, args)) return false;  // NoSuchMethodError
  requests_.push_back({method, args});
  // Reloaded on every accepted request, so edits to the settings file take effect without a
  // restart.
  settings_ = SimulatorSettings::Load();
  auto text = [&](size_t i) { return args[i].text; };

  if (method == OvrakSupportAndroid::kSetListener) {
    if (args[0].kind == JavaArg::Kind::Null || text(0).empty()) return false;
    listener_ = text(0);
    // Registering reports init success just as kInit does, so a game that makes both requests
    // hears it twice.
    Answer("onInitSuccess");
  } else if (method == OvrakSupportAndroid::kInit) {
    Answer("onInitSuccess");
  } else if (method == OvrakSupportAndroid::kLogin) {
    Login();
  } else if (method == OvrakSupportAndroid::kLogout) {
    if (settings_.Fails("logout")) {
      Answer("onLogoutFailure", {{"msg", "模拟注销失败"}});
    } else {
      // The user is forgotten at once, not when the answer arrives; a failed logout keeps the user
      // logged in.
      user_.clear();
      Answer("onLogoutSuccess");
    }
  } else if (method == OvrakSupportAndroid::kExit) {
    // Any setting other than "continue" counts as leaving the game.
    Answer(settings_.exitAnswer == "continue" ? "onContinueGame" : "onExitGame");
  } else if (method == OvrakSupportAndroid::kSubmitRoleInfo) {
    SubmitRole(args);
  } else if (method == OvrakSupportAndroid::kUserCenter) {
    if (settings_.Fails("userCenter")) {
      Answer("onOpenUserCenterFailure", {{"msg", "模拟个人中心打开失败"}});
    } else if (user_.empty()) {
      Answer("onOpenUserCenterFailure", {{"msg", "未登录"}});
    } else {
      Answer("onOpenUserCenterSuccess");
      // With "logout" the answers are queued as opened, logged out, closed, as if the user had
      // logged out inside the center.
      if (settings_.userCenter == "logout") {
        user_.clear();
        Answer("onLogoutSuccess");
      }
      Answer("onCloseUserCenter");
    }
  } else if (method == OvrakSupportAndroid::kUpload) {
    // The archive name in the second argument is not used, because the file is stored under the
    // user's id.
    Upload(args[0].kind == JavaArg::Kind::Null ? std::string() : text(0));
  } else if (method == OvrakSupportAndroid::kDownload) {
    Download(args[0].flag, args[1].kind == JavaArg::Kind::Null ? std::string() : text(1));
  } else if (method == OvrakSupportAndroid::kGameProgressPoint) {
    Answer("onSubmitGameProgressPointSuccess");
  } else if (method == OvrakSupportAndroid::kRewardAd) {
    nlohmann::json ad = {{"placementId", text(0)}};
    for (const char* cb : {"onRewardedAdStartPlay", "onRewardedAdEndPlay", "onRewardedAdReward", "onRewardedAdClosed"})
      Answer(cb, ad);
  } else if (method == OvrakSupportAndroid::kInterstitialAd) {
    nlohmann::json ad = {{"placementId", text(0)}};
    for (const char* cb : {"onInterstitialAdShow", "onInterstitialAdStardPlay", "onInterstitialAdEndPlay",
                           "onInterstitialAdClosed"})
      Answer(cb, ad);
  }
  // The age float view and the account-change switch answer nothing.
  return true;
}

void OvrakSimulator::Login() {
  if (settings_.Fails("login")) {
    Answer("onLoginFailure", {{"msg", "模拟登录失败"}});
    return;
  }
  if (!IsSafeUserId(settings_.userId)) {
    Answer("onLoginFailure", {{"msg", "模拟器用户ID无效: " + settings_.userId}});
    return;
  }
  // Set before the answer is delivered, so a request made in between already runs as this user.
  // The failure paths above leave a previous user in place.
  user_ = settings_.userId;
  std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
  // Padded to 16 hex digits and dependent on the time, so it changes between logins at different
  // seconds. std::hash may give other values on another standard library.
  std::string vsign = fmt::format("{:016x}", std::hash<std::string>{}(user_ + ":" + time));
  Answer("onLoginSuccess", {{"userId", user_}, {"userName", settings_.userName}, {"vsign", vsign}, {"time", time}});
}

void OvrakSimulator::Download(bool needDownload, const std::string& filePath) {
  if (user_.empty()) {
    Answer("onDownloadArchivesFileFailure", {{"msg", "未登录, code = 100401"}});
    return;
  }
  if (settings_.Fails("network")) {
    Answer("onDownloadArchivesFileFailure", {{"msg", kNetworkFailure}});
    return;
  }
  std::string archive = ArchivePath(user_);
  std::string why;
  // The forced missingArchive failure skips the read, and the next test as well, so it ends as "no
  // archive" even when the file exists.
  auto bytes = settings_.Fails("missingArchive") ? std::nullopt : yl::Files::ReadText(archive, &why);
  if (!bytes && !settings_.Fails("missingArchive") && yl::Files::Exists(archive)) {
    // There is an archive, only it cannot be read: that is a fault, not a new user.
    LLog::LogError("[OVRAKSDK] 模拟器: 存档无法读取 " + why);
    Answer("onDownloadArchivesFileFailure", {{"msg", kNetworkFailure}});
    return;
  }
  if (!bytes) {
    Answer("onDownloadArchivesFileFailure", {{"msg", "用户没有存档, code = 100404"}});
    return;
  }
  // Without needDownload nothing is written: the answer only confirms that the archive exists and
  // can be read.
  if (needDownload) {
    std::string err;
    if (filePath.empty() || !yl::Files::WriteAtomic(filePath, *bytes, &err)) {
      // Reported as a network fault: the game must not take an unwritten archive for a new user
      // and upload a fresh record over the real one.
      LLog::LogError("[OVRAKSDK] 模拟器: 存档写入失败 " + filePath + " " + err);
      Answer("onDownloadArchivesFileFailure", {{"msg", kNetworkFailure}});
      return;
    }
  }
  Answer("onDownloadArchivesFileSuccess", {{"downloadAddress", "file://" + archive}, {"filePath", filePath}});
}

void OvrakSimulator::Upload(const std::string& filePath) {
  if (user_.empty()) {
    Answer("onUploadArchivesFileFailure", {{"msg", "未登录, code = 100401"}});
    return;
  }
  if (settings_.Fails("network")) {
    Answer("onUploadArchivesFileFailure", {{"msg", kNetworkFailure}});
    return;
  }
  if (settings_.Fails("upload")) {
    Answer("onUploadArchivesFileFailure", {{"msg", "模拟上传失败, code = 100500"}});
    return;
  }
  // This text is the answer for an empty path, where ReadText is not called.
  std::string why = "文件不存在: " + filePath;
  auto bytes = filePath.empty() ? std::nullopt : yl::Files::ReadText(filePath, &why);
  if (!bytes) {
    Answer("onUploadArchivesFileFailure", {{"msg", why}});
    return;
  }
  std::string err;
  // The folder is made first, and the write is tried only if that worked. A new upload replaces
  // the user's previous archive.
  if (!yl::Files::MakeDirs(SDKManager::CloudFolder()) || !yl::Files::WriteAtomic(ArchivePath(user_), *bytes, &err)) {
    Answer("onUploadArchivesFileFailure", {{"msg", "存档保存失败: " + err}});
    return;
  }
  Answer("onUploadArchivesFileSuccess");
}

void OvrakSimulator::SubmitRole(const std::vector<JavaArg>& a) {
  RoleInfo r{a[0].text, a[1].text, a[2].text, a[3].text, a[4].text,  a[5].text,
             a[6].text, a[7].text, a[8].text, a[9].text, a[10].text};
  if (settings_.Fails("role")) {
    Answer("onSubmitRoleInfoFailure", {{"msg", "模拟角色上报失败"}});
    return;
  }
  // The role id must equal the logged-in user id, so a submission before login is refused too.
  if (user_.empty() || r.roleId != user_) {
    Answer("onSubmitRoleInfoFailure", {{"msg", "角色ID与登录用户不符: " + r.roleId}});
    return;
  }
  if (r.scene != "create" && r.scene != "login" && r.scene != "levelup") {
    Answer("onSubmitRoleInfoFailure", {{"msg", "未知的上报场景: " + r.scene}});
    return;
  }
  // Only accepted roles are kept here, while requests_ also holds the refused submissions.
  roles_.push_back(r);
  Answer("onSubmitRoleInfoSuccess");
}

}  // namespace ovraksdk
