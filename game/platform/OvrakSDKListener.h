#pragma once
// The SDK's answers. Each callback arrives as a message to this object's entry of the callback's
// name with one JSON text; the entry reads it into a typed record and calls the typed operation
// of the same name, which the game's controller (SDK_Ovrak) overrides.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ovraksdk {

struct RoleInfo {
  std::string scene, roleId, roleName, roleLevel, serverId, serverName, vipLevel, power, createTime, balance,
      currency;
  bool operator==(const RoleInfo&) const = default;
};

struct UserInfo {
  std::string userId, userName, vsign, time;
  bool operator==(const UserInfo&) const = default;
};

struct ErrorInfo {
  std::string msg;
  bool operator==(const ErrorInfo&) const = default;
};

struct ArchivesInfo {
  std::string downloadAddress, filePath;
  bool operator==(const ArchivesInfo&) const = default;
};

struct RealNameStatusInfo {
  bool isReal = false;
  bool isAdult = false;
  std::int32_t age = 0;
  bool operator==(const RealNameStatusInfo&) const = default;
};

struct AdInfo {
  std::string msg, placementId;
  bool isDisconnected = false;
  bool operator==(const AdInfo&) const = default;
};

// The small JSON reader of the callbacks. A key that is missing, or a text that is not a JSON
// object, reads as "" / false / 0. Strings also accept numbers and booleans (as their text);
// booleans accept true/false, "true"/"false" and 1/0; integers accept numbers and numeric text.
class CallbackJson {
 public:
  explicit CallbackJson(const std::string& text);
  bool Valid() const { return j_.is_object(); }
  std::string GetString(const char* key) const;
  bool GetBool(const char* key) const;
  std::int32_t GetInt(const char* key) const;

 private:
  const nlohmann::json* Find(const char* key) const;
  nlohmann::json j_;
};

RoleInfo ParseRoleInfo(const std::string& json);
UserInfo ParseUserInfo(const std::string& json);
ErrorInfo ParseErrorInfo(const std::string& json);
ArchivesInfo ParseArchivesInfo(const std::string& json);
RealNameStatusInfo ParseRealNameStatusInfo(const std::string& json);
AdInfo ParseAdInfo(const std::string& json);

class OvrakSDKListener : public yl::Component {
 public:
  // Typed operations (slot order). The defaults do nothing.
  virtual void onInitSuccess() {}
  virtual void onInitFailure(const ErrorInfo&) {}
  virtual void onAdInitSuccess() {}
  virtual void onAdInitFailure(const ErrorInfo&) {}
  virtual void onLoginSuccess(const UserInfo&) {}
  virtual void onLoginFailure(const ErrorInfo&) {}
  virtual void onLogoutSuccess() {}
  virtual void onLogoutFailure(const ErrorInfo&) {}
  virtual void onExitGame() {}
  virtual void onContinueGame() {}
  virtual void onSubmitRoleInfoSuccess() {}
  virtual void onSubmitRoleInfoFailure(const ErrorInfo&) {}
  virtual void onOpenUserCenterSuccess() {}
  virtual void onOpenUserCenterFailure(const ErrorInfo&) {}
  virtual void onCloseUserCenter() {}
  virtual void onRewardedAdStartPlay(const AdInfo&) {}
  virtual void onRewardedAdEndPlay(const AdInfo&) {}
  virtual void onRewardedAdPlayFailure(const AdInfo&) {}
  virtual void onRewardedAdClicked(const AdInfo&) {}
  virtual void onRewardedAdReward(const AdInfo&) {}
  virtual void onRewardedAdClosed(const AdInfo&) {}
  virtual void onInterstitialAdStardPlay(const AdInfo&) {}
  virtual void onInterstitialAdEndPlay(const AdInfo&) {}
  virtual void onInterstitialAdPlayFailure(const AdInfo&) {}
  virtual void onInterstitialAdShow(const AdInfo&) {}
  virtual void onInterstitialAdShowFailure(const AdInfo&) {}
  virtual void onInterstitialAdClicked(const AdInfo&) {}
  virtual void onInterstitialAdClosed(const AdInfo&) {}
  virtual void onGetRealNameStatusSuccess(const RealNameStatusInfo&) {}
  virtual void onGetRealNameStatusFailure(const ErrorInfo&) {}
  virtual void onUploadArchivesFileSuccess() {}
  virtual void onUploadArchivesFileFailure(const ErrorInfo&) {}
  virtual void onDownloadArchivesFileSuccess(const ArchivesInfo&) {}
  virtual void onDownloadArchivesFileFailure(const ErrorInfo&) {}
  virtual void onSubmitGameProgressPointSuccess() {}
  virtual void onSubmitGameProgressPointFailure(const ErrorInfo&) {}

  // The entries the SDK calls, one per typed operation, each with the callback's JSON text.
  void onInitSuccess(const std::string& json);
  void onInitFailure(const std::string& json);
  void onAdInitSuccess(const std::string& json);
  void onAdInitFailure(const std::string& json);
  void onLoginSuccess(const std::string& json);
  void onLoginFailure(const std::string& json);
  void onLogoutSuccess(const std::string& json);
  void onLogoutFailure(const std::string& json);
  void onExitGame(const std::string& json);
  void onContinueGame(const std::string& json);
  void onSubmitRoleInfoSuccess(const std::string& json);
  void onSubmitRoleInfoFailure(const std::string& json);
  void onOpenUserCenterSuccess(const std::string& json);
  void onOpenUserCenterFailure(const std::string& json);
  void onCloseUserCenter(const std::string& json);
  void onRewardedAdStartPlay(const std::string& json);
  void onRewardedAdEndPlay(const std::string& json);
  void onRewardedAdPlayFailure(const std::string& json);
  void onRewardedAdClicked(const std::string& json);
  void onRewardedAdReward(const std::string& json);
  void onRewardedAdClosed(const std::string& json);
  void onInterstitialAdStardPlay(const std::string& json);
  void onInterstitialAdEndPlay(const std::string& json);
  void onInterstitialAdPlayFailure(const std::string& json);
  void onInterstitialAdShow(const std::string& json);
  void onInterstitialAdShowFailure(const std::string& json);
  void onInterstitialAdClicked(const std::string& json);
  void onInterstitialAdClosed(const std::string& json);
  void onGetRealNameStatusSuccess(const std::string& json);
  void onGetRealNameStatusFailure(const std::string& json);
  void onUploadArchivesFileSuccess(const std::string& json);
  void onUploadArchivesFileFailure(const std::string& json);
  void onDownloadArchivesFileSuccess(const std::string& json);
  void onDownloadArchivesFileFailure(const std::string& json);
  void onSubmitGameProgressPointSuccess(const std::string& json);
  void onSubmitGameProgressPointFailure(const std::string& json);

  // A message by callback name, as the SDK sends it. False (and logged) for an unknown name.
  bool HandleMessage(const std::string& method, const std::string& json);
  // Every callback name, in slot order.
  static const std::vector<std::string>& CallbackNames();
  // Scene-wired and bridge messages arrive as actions with the JSON text as their one argument.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

}  // namespace ovraksdk
