/*
 * Declares the middle layer between the facade and the bridge: one shared object without fields,
 * whose methods mirror the facade's one for one.
 */
#pragma once
// The SDK's implementation layer: forwards every request to the bridge.
#include <optional>
#include <string>

#include "game/platform/OvrakSDKListener.h"

namespace ovraksdk {

class OvrakSDKImp {
 public:
  static OvrakSDKImp& getInstance();

  void setListener(OvrakSDKListener* listener);
  void init();
  void login();
  void logout();
  void exit();
  void submitRoleInfo(const RoleInfo* roleInfo);
  void openUserCenter();
  // Unlike the facade's version, fileName has no default here, so the facade has to hand on its
  // nullopt explicitly.
  void uploadArchivesFile(const std::string& filePath, const std::optional<std::string>& fileName);
  void downloadArchivesFile(bool needDownload, const std::string& filePath);
  void closeRightAgeFloatView();
  void setAccountChangeClose(bool isClose);
  void submitGameProgressPoint(const std::string& point, const std::string& extra);
  void playRewardedAd(const std::string& placementId);
  void playInsterstitialAd(const std::string& placementId);

 private:
  OvrakSDKImp() = default;
};

}  // namespace ovraksdk
