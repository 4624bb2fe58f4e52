#pragma once
// Loads asset packages by name from one folder, keeps them loaded, unloads on request.
#include <map>
#include <memory>
#include <string>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Object.h"
#include "game/core/IManager.h"

enum class DataPathType { PersistentDataPath = 0, StreamingAssetsPath = 1, DataPath = 2 };

class ABManager : public yl::Component, public IManager {
 public:
  static constexpr const char* ABCatalogue = "assetbundle";
  static constexpr const char* word = "word";
  static constexpr const char* dialogdubbing = "dialogdubbing";
  static constexpr const char* tip = "tip";
  static constexpr const char* achievement = "achievement";

  // Scene settings.
  std::string abEncryptKey;
  DataPathType datapathType = DataPathType::StreamingAssetsPath;

  static const std::string& ABDataPath();

  void Init() override;
  // The package, loaded on first request; null when it cannot be loaded (that result is kept
  // until the name is unloaded).
  yl::AssetPackage* LoadABSync(const std::string& abRelativePathName);
  // The package leaves the cache. Assets are copied out when read, so nothing taken from it
  // dangles whatever unloadAllObjs says.
  void UnloadAB(const std::string& abName, bool unloadAllObjs);
  bool IsLoaded(const std::string& abName) const { return dictAb.count(abName) != 0; }

  void ReadSettings(yl::SettingsReader& r) override;

 private:
  std::map<std::string, std::unique_ptr<yl::AssetPackage>> dictAb;
};
