#pragma once
// The SDK facade the game calls; forwards every request to the implementation layer.
#include <optional>
#include <string>

#include "game/platform/OvrakSDKListener.h"

namespace ovraksdk {

class OvrakSDK {
 public:
  static OvrakSDK& getInstance();

  void setListener(OvrakSDKListener* listener);
  void init();
  void login();
  void logout();
  void exit();
  // Null: nothing is sent (logged).
  void submitRoleInfo(const RoleInfo* roleInfo);
  void openUserCenter();
  // No fileName: the archive is named by the SDK.
  void uploadArchivesFile(const std::string& filePath, const std::optional<std::string>& fileName = std::nullopt);
  void downloadArchivesFile(bool needDownload, const std::string& filePath);
  void closeRightAgeFloatView();
  void setAccountChangeClose(bool isClose);
  void submitGameProgressPoint(const std::string& point, const std::string& extra);
  void playRewardedAd(const std::string& placementId);
  void playInsterstitialAd(const std::string& placementId);

 private:
  OvrakSDK() = default;
};

}  // namespace ovraksdk
