#include "game/core/SDKManager.h"

#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "game/core/DeviceUtility.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(SDKManager);

void SDKManager::Init() {
  IsInitDown = true;
  LLog::Log("SDKManager初始化完毕", ColorType::Lime);
}

std::string SDKManager::CloudFolder() { return DeviceUtility::PersistentDataPath() + "/cloud"; }

void SDKManager::uploadArchivesFile(const std::string& filePath, const std::string& fileName) {
  std::string name = fileName.empty() ? filePath.substr(filePath.find_last_of('/') + 1) : fileName;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    LLog::LogError("[OVRAKSDK] 上传存档失败, 文件名无效: " + name);
    return;
  }
  auto bytes = yl::Files::ReadText(filePath);
  if (!bytes) {
    LLog::LogError("[OVRAKSDK] 上传存档失败, 无法读取: " + filePath);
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
