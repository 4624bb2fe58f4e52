/*
 * Connects the game to a publisher SDK controller found through scene settings. ReadSettings
 * stores the controller, Init starts it where the SDK is in use, and uploads go either to it or to
 * a local folder copy. Failures are logged and not returned to the caller.
 */
#include "game/core/SDKManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/web/WebRequest.h"
#include "game/core/DeviceUtility.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(SDKManager);

std::optional<OVRAKGameConfig> OVRAKGameConfig::FromJson(const std::string& text) {
  // With exceptions turned off, malformed text gives a discarded value, which the object check
  // below rejects along with arrays and plain values.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    LLog::LogError("OVRAKGameConfig 格式错误: " + yl::ForLog(text));
    return std::nullopt;
  }
  OVRAKGameConfig c;
  // A key holding something other than a string is treated like an absent one.
  auto str = [&](const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  str("AndroidNoticeUrl", c.AndroidNoticeUrl);
  str("IOSNoticeUrl", c.IOSNoticeUrl);
  return c;
}

void SDKManager::ReadSettings(yl::SettingsReader& r) {
  // A missing or null setting isn't reported here; Init logs it, but only where the SDK is used.
  if (!r.Has("SDK_Ovrak") || r.Raw("SDK_Ovrak").is_null()) return;
  yl::GameObject* go = r.ResolveObject(r.Raw("SDK_Ovrak"));
  if (!go) {
    r.Error("SDK_Ovrak", "reference " + r.Raw("SDK_Ovrak").dump() + " does not resolve");
    return;
  }
  // The first component implementing ISDK wins. It is kept as a plain component and cast back on
  // access.
  for (auto& c : go->components())
    if (dynamic_cast<ISDK*>(c.get())) {
      sdk_ = c.get();
      return;
    }
  LLog::LogError("SDKManager: 对象 " + go->name() + " 没有 SDK_Ovrak 组件");
}

bool SDKManager::UsesSDK() { return DeviceUtility::IsMobile || yl::Engine::Get().Options().platform == "phone"; }

void SDKManager::Init() {
  // Desktop builds leave the SDK alone (the login is simulated there).
  if (UsesSDK()) {
    if (ISDK* sdk = SDK()) sdk->Init();
    else LLog::LogError("SDKManager: 没有设置 SDK_Ovrak, 无法使用SDK");
  }
  // Set even when no controller was found, so initialisation still counts as finished.
  IsInitDown = true;
  LLog::Log("SDKManager初始化完毕", ColorType::Lime);
}

void SDKManager::OnLoginOut(bool islogOut) {
  if (!islogOut) return;
  LLog::Log("退出登录");
  IsLogin = false;
  // The save record is reset before the login scene is loaded.
  if (CleanSaveData) CleanSaveData();
  else LLog::LogError("SDKManager: 没有存档管理器, 无法清空数据");
  if (auto* gm = GameManager::Ins()) gm->LoadScene(LoginScene);
  else GameUtility::LoadScene(LoginScene);
}

std::string SDKManager::CloudFolder() { return DeviceUtility::PersistentDataPath() + "/cloud"; }

void SDKManager::uploadArchivesFile(const std::string& filePath, const std::string& fileName) {
  if (!UsesSDK()) {
    CopyToCloudFolder(filePath, fileName);
    return;
  }
  if (ISDK* sdk = SDK()) sdk->uploadArchivesFile(filePath, fileName);
  else LLog::LogError("[OVRAKSDK] 上传存档失败, 没有SDK_Ovrak: " + filePath);
}

void SDKManager::CopyToCloudFolder(const std::string& filePath, const std::string& fileName) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name; "a/b/save.json" gives
  // "save.json".
  std::string name = fileName.empty() ? filePath.substr(filePath.find_last_of('/') + 1) : fileName;
  // The name must be a single path component, so the copy lands directly in the cloud folder. A
  // path ending in a slash fails here as empty.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    LLog::LogError("[OVRAKSDK] 上传存档失败, 文件名无效: " + name);
    return;
  }
  std::string why;
  auto bytes = yl::Files::ReadText(filePath, &why);
  if (!bytes) {
    LLog::LogError("[OVRAKSDK] 上传存档失败, 无法读取: " + why);
    return;
  }
  std::string to = CloudFolder() + "/" + name;
  std::string err;
  if (!yl::Files::MakeDirs(CloudFolder()) || !yl::Files::WriteAtomic(to, *bytes, &err)) {
    LLog::LogError("[OVRAKSDK] 上传存档失败: " + to + " " + err);
    return;
  }
  LLog::Log("[OVRAKSDK] 上传存档成功: " + to);
}
