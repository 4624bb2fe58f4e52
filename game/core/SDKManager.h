#pragma once
// The publisher SDK front. On desktop the cloud archive is a folder under the persistent folder
// ("cloud/"); an upload copies the file there.
#include <string>

#include "engine/core/Object.h"
#include "game/core/IManager.h"

class SDKManager : public yl::Component, public IManager {
 public:
  void Init() override;
  // Uploads the file as the user's archive (fileName empty: the file's own name). The outcome
  // is only logged; callers never wait for it.
  void uploadArchivesFile(const std::string& filePath, const std::string& fileName = "");
  // Where desktop uploads land.
  static std::string CloudFolder();
};
