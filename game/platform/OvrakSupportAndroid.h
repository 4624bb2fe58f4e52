#pragma once
// The bridge: turns each SDK request into a call of the activity's Java method, with the
// arguments in the order the publisher's activity declares them (bools boxed as Booleans), and
// hands each answer back to the listener object by name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/JavaActivity.h"
#include "game/platform/OvrakSDKListener.h"

namespace ovraksdk {

// The activity of this build: the JNI one on Android, the publisher simulator with
// --platform phone, none on desktop builds (requests are then ignored).
std::unique_ptr<JavaActivity> CreateCurrentActivity();

class OvrakSupportAndroid {
 public:
  // Java methods of the activity.
  static constexpr const char* kSetListener = "requestSdkSetListener";
  static constexpr const char* kInit = "requestSdkInit";
  static constexpr const char* kLogin = "requestSdkLogin";
  static constexpr const char* kLogout = "requestSdkLogout";
  static constexpr const char* kExit = "requestSdkExitGame";
  static constexpr const char* kSubmitRoleInfo = "requestSdkSubmitRoleInfo";
  static constexpr const char* kUserCenter = "requestSdkUserCenter";
  static constexpr const char* kUpload = "requestSdkUploadArchivesFile";
  static constexpr const char* kDownload = "requestSdkDownloadArchivesFile";
  static constexpr const char* kCloseRightAgeFloatView = "requestSdkCloseRightAgeFloatView";
  static constexpr const char* kCloseAccountChange = "requestSdkCloseAccountChange";
  static constexpr const char* kGameProgressPoint = "requestSdkGameProgressPoint";
  static constexpr const char* kRewardAd = "requestSdkRewardAd";
  static constexpr const char* kInterstitialAd = "requestSdkInterstitialAd";

  // The single bridge; the activity is fetched when it is first created.
  static OvrakSupportAndroid& getInstance();
  // Starts over with the given activity (null: none). For tests and a fresh run.
  static void ResetInstance(std::unique_ptr<JavaActivity> activity);
  JavaActivity* currentActivity() const { return activity_.get(); }

  void setListener(OvrakSDKListener* listener);
  void init();
  void login();
  void logout();
  void exit();
  void submitRoleInfo(const RoleInfo* roleInfo);
  void openUserCenter();
  void uploadArchivesFile(const std::string& filePath, const std::optional<std::string>& fileName);
  void downloadArchivesFile(bool needDownload, const std::string& filePath);
  void closeRightAgeFloatView();
  void setAccountChangeClose(bool isClose);
  void submitGameProgressPoint(const std::string& point, const std::string& extra);
  void playRewardedAd(const std::string& placementId);
  void playInsterstitialAd(const std::string& placementId);

  // Delivers one SDK answer to the listener on the object named `objectName`. Main thread only.
  // False (and logged) when there is no such object or it does not know the callback.
  static bool SendMessage(const std::string& objectName, const std::string& method, const std::string& json);

 private:
  explicit OvrakSupportAndroid(std::unique_ptr<JavaActivity> activity) : activity_(std::move(activity)) {}
  void Call(const char* method, const std::vector<JavaArg>& args);
  std::unique_ptr<JavaActivity> activity_;
};

}  // namespace ovraksdk
