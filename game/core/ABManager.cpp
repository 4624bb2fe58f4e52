/*
 * Opens asset packages by name from the folder chosen in the settings and caches the result under
 * that name. ReadSettings has to come before Init, which fixes the folder, and Init before
 * LoadABSync, which builds its paths from it.
 */
#include "game/core/ABManager.h"

#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "game/core/DeviceUtility.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(ABManager);

namespace {
// Shared by all instances and empty until Init fills it; ends with a slash, so names are appended
// directly.
std::string gDataPath;
}

const std::string& ABManager::ABDataPath() { return gDataPath; }

void ABManager::ReadSettings(yl::SettingsReader& r) {
  r.Read("abEncryptKey", abEncryptKey);
  r.Read("datapathType", datapathType);
  // Init's switch has no default, so a number outside 0 to 2 would leave the folder unset.
  if (static_cast<int>(datapathType) < 0 || static_cast<int>(datapathType) > 2) {
    LLog::LogError("ABManager: datapathType " + std::to_string(static_cast<int>(datapathType)) +
                   " 无效, 使用 StreamingAssetsPath");
    datapathType = DataPathType::StreamingAssetsPath;
  }
}

void ABManager::Init() {
  // The key is set on the AssetPackage class, not on one package, so it goes in before the first
  // Open.
  if (!abEncryptKey.empty()) yl::AssetPackage::SetDecryptionKey(abEncryptKey);
  switch (datapathType) {
    case DataPathType::PersistentDataPath:
      gDataPath = DeviceUtility::PersistentDataPath() + "/";
      if (!yl::Files::MakeDirs(DeviceUtility::PersistentDataPath()))
        LLog::LogError("ABManager: 无法创建目录 " + DeviceUtility::PersistentDataPath());
      break;
    case DataPathType::StreamingAssetsPath: gDataPath = DeviceUtility::StreamingAssetsPath() + "/"; break;
    case DataPathType::DataPath: gDataPath = DeviceUtility::DataPath() + "/"; break;
  }
  IsInitDown = true;
  LLog::Log("ABManager初始化完毕", ColorType::Lime);
}

yl::AssetPackage* ABManager::LoadABSync(const std::string& name) {
  std::string path = gDataPath + ABCatalogue + "/" + name;
  if (datapathType == DataPathType::PersistentDataPath && !yl::Files::Exists(path))
    LLog::LogError("该路径不存在改AB资源:" + path);
  auto it = dictAb.find(name);
  // A stored null counts as found, so a failed package is not opened again.
  if (it != dictAb.end()) return it->second.get();
  // Package names come from code; refuse anything that would leave the package folder.
  std::unique_ptr<yl::AssetPackage> p;
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    LLog::LogError("ABManager: 非法的包名 " + name);
  else if (datapathType != DataPathType::PersistentDataPath || yl::Files::Exists(path))
    p = yl::AssetPackage::Open(path);  // logs its own line on failure
  // Taken before the move, which leaves p empty.
  auto* raw = p.get();
  dictAb[name] = std::move(p);
  return raw;
}

// Erasing destroys the package, so pointers LoadABSync returned for it must not be used
// afterwards.
void ABManager::UnloadAB(const std::string& abName, bool /*unloadAllObjs*/) { dictAb.erase(abName); }
