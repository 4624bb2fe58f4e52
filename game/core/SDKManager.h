#pragma once
// The publisher SDK front. The controller (SDK_Ovrak, in game/platform) is set in the boot scene
// and reached here through ISDK, so the core knows nothing of the SDK's layers.
//
// On desktop builds the SDK is not used: an archive upload copies the file into the local cloud
// folder ("cloud/" under the persistent folder). With --platform phone (and on Android) every
// request goes to the controller.
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "game/core/IManager.h"

namespace yl {
class SettingsReader;
}
class SDK_Ovrak;

// What the game asks of the SDK controller.
class ISDK {
 public:
  virtual ~ISDK() = default;
  virtual void Init() = 0;
  virtual void Login() = 0;
  virtual void Logout() = 0;
  virtual void Exit() = 0;
  virtual void OpenUserCenter() = 0;
  virtual void submitRoleInfo(const std::string& scene, const std::string& roleID) = 0;
  // fileName empty: no name (the SDK names the archive after the user).
  virtual void uploadArchivesFile(const std::string& filePath, const std::string& fileName) = 0;
  virtual void downloadArchivesFile(const std::string& filePath) = 0;
};

// The publisher's game configuration (downloaded by the login scene).
struct OVRAKGameConfig {
  std::string AndroidNoticeUrl;
  std::string IOSNoticeUrl;
  // Absent keys stay empty; a text that is not a JSON object yields nothing (and is logged).
  static std::optional<OVRAKGameConfig> FromJson(const std::string& text);
};

class SDKManager : public yl::Component, public IManager {
 public:
  static constexpr const char* LoginScene = "00_2GameLogin";

  // True once an SDK login succeeded in this run; cleared by a logout.
  bool IsLogin = false;
  std::optional<OVRAKGameConfig> ovrakGameConfig;

  // The controller set in the boot scene ("SDK_Ovrak": the object holding it); T is complete
  // where this is called.
  template <class T = ::SDK_Ovrak> T* SDK_Ovrak() const { return dynamic_cast<T*>(sdk_.Get()); }
  ISDK* SDK() const { return dynamic_cast<ISDK*>(sdk_.Get()); }
  void SetSDK(yl::Component* controller) { sdk_ = controller; }

  void Init() override;
  void ReadSettings(yl::SettingsReader& r) override;

  // Uploads the file as the user's archive (fileName empty: no name). The outcome is only
  // logged; callers never wait for it.
  void uploadArchivesFile(const std::string& filePath, const std::string& fileName = "");
  // Handler of SDK_Ovrak.OnLoginOut: a successful logout clears the login and the live save
  // record and returns to the login scene.
  void OnLoginOut(bool islogOut);

  // True when requests go to the SDK (phone builds and --platform phone).
  static bool UsesSDK();
  // Where desktop uploads land (and the phone simulator keeps its archives).
  static std::string CloudFolder();
  // Copies the live save record from its template; set by the save module's side at start-up,
  // which the core cannot reach itself.
  static inline void (*CleanSaveData)() = nullptr;

 private:
  void CopyToCloudFolder(const std::string& filePath, const std::string& fileName);
  yl::Ref<yl::Component> sdk_;
};
