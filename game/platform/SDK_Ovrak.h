/*
 * Joins two roles in one component: ISDK is the side the game calls, and OvrakSDKListener is the
 * side the SDK answers. A request such as Login leaves through the first, and its result comes
 * back through the second as a typed handler, which may raise one of the events. Code that needs a
 * result therefore subscribes to the event before making the request. Init comes before the other
 * requests, because it names this object as the receiver of the answers.
 */
#pragma once
// The game's SDK controller: sends the game's requests through the SDK facade and turns the
// SDK's callbacks into game events. Held by SDKManager (boot scene) and kept across scene loads,
// since the SDK addresses its callbacks to this object's name.
#include <string>

#include "engine/core/Event.h"
#include "game/core/SDKManager.h"
#include "game/platform/OvrakSDKListener.h"

// With two base classes, the ISDK and listener pointers to one object may hold different
// addresses, so convert between them with C++ casts that know the types.
class SDK_Ovrak : public ovraksdk::OvrakSDKListener, public ISDK {
 public:
  // Raised only on success; a failed login is logged and raises nothing.
  yl::Event<const ovraksdk::UserInfo&> OnLoginSuccess;
  // true when the logout succeeded.
  yl::Event<bool> OnLoginOut;
  // Carries no data and has no failure form; a refused submission is only logged.
  yl::Event<> OnSubmitRoleInfoSuccess;
  // true when the upload succeeded, false when it failed.
  yl::Event<bool> OnUpLoadFile;
  // (true, the archive's path) or (false, why: "数据为null" for an empty archive, else the SDK's msg).
  yl::Event<bool, const std::string&> OnDownloadFile;

  // Empty until the first successful login, then set just before OnLoginSuccess is raised.
  std::string UserID;
  // Scene settings: passed with every archive download; the key that asks to leave the game
  // (an SDL key name).
  bool needDownload = true;
  // Checked every Update, on the release of the key.
  std::string backKey = "Escape";

  // Registers this object as the SDK's listener.
  void Init() override;
  // Answered by onLoginSuccess or onLoginFailure.
  void Login() override;
  // Either outcome ends in OnLoginOut.
  void Logout() override;
  // A request, not the exit itself: onExitGame ends the game, and onContinueGame leaves it
  // running.
  void Exit() override;
  void OpenUserCenter() override;
  // The remaining role fields are sent with a fixed placeholder value.
  void submitRoleInfo(const std::string& scene, const std::string& roleID) override;
  // An empty fileName is sent as no name at all.
  void uploadArchivesFile(const std::string& filePath, const std::string& fileName) override;
  // The result comes through OnDownloadFile, and can be false even after the SDK reports success,
  // when the file holds no usable text.
  void downloadArchivesFile(const std::string& filePath) override;
  void closeRightAgeFloatView();
  // Takes no choice from the caller: the value sent is always false.
  void setAccountChangeClose();
  void submitGameProgressPoint(const std::string& point, const std::string& extra);

  void Awake() override;
  // Watches backKey only; SDK answers are not polled here.
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;

  // The JSON entries of the listener stay callable beside the handlers below.
  using OvrakSDKListener::onAdInitFailure;
  using OvrakSDKListener::onAdInitSuccess;
  using OvrakSDKListener::onCloseUserCenter;
  using OvrakSDKListener::onContinueGame;
  using OvrakSDKListener::onDownloadArchivesFileFailure;
  using OvrakSDKListener::onDownloadArchivesFileSuccess;
  using OvrakSDKListener::onExitGame;
  using OvrakSDKListener::onGetRealNameStatusFailure;
  using OvrakSDKListener::onGetRealNameStatusSuccess;
  using OvrakSDKListener::onInitFailure;
  using OvrakSDKListener::onInitSuccess;
  using OvrakSDKListener::onInterstitialAdClicked;
  using OvrakSDKListener::onInterstitialAdClosed;
  using OvrakSDKListener::onInterstitialAdEndPlay;
  using OvrakSDKListener::onInterstitialAdPlayFailure;
  using OvrakSDKListener::onInterstitialAdShow;
  using OvrakSDKListener::onInterstitialAdShowFailure;
  using OvrakSDKListener::onInterstitialAdStardPlay;
  using OvrakSDKListener::onLoginFailure;
  using OvrakSDKListener::onLoginSuccess;
  using OvrakSDKListener::onLogoutFailure;
  using OvrakSDKListener::onLogoutSuccess;
  using OvrakSDKListener::onOpenUserCenterFailure;
  using OvrakSDKListener::onOpenUserCenterSuccess;
  using OvrakSDKListener::onRewardedAdClicked;
  using OvrakSDKListener::onRewardedAdClosed;
  using OvrakSDKListener::onRewardedAdEndPlay;
  using OvrakSDKListener::onRewardedAdPlayFailure;
  using OvrakSDKListener::onRewardedAdReward;
  using OvrakSDKListener::onRewardedAdStartPlay;
  using OvrakSDKListener::onSubmitGameProgressPointFailure;
  using OvrakSDKListener::onSubmitGameProgressPointSuccess;
  using OvrakSDKListener::onSubmitRoleInfoFailure;
  using OvrakSDKListener::onSubmitRoleInfoSuccess;
  using OvrakSDKListener::onUploadArchivesFileFailure;
  using OvrakSDKListener::onUploadArchivesFileSuccess;

  // Handlers with parsed arguments. Declaring them hides the base overloads of the same name,
  // which is why each name needs its using line above; a new callback needs both.
  void onInitSuccess() override;
  void onInitFailure(const ovraksdk::ErrorInfo& e) override;
  void onAdInitSuccess() override {}
  void onAdInitFailure(const ovraksdk::ErrorInfo& e) override;
  void onLoginSuccess(const ovraksdk::UserInfo& u) override;
  void onLoginFailure(const ovraksdk::ErrorInfo& e) override;
  void onLogoutSuccess() override;
  void onLogoutFailure(const ovraksdk::ErrorInfo& e) override;
  void onExitGame() override;
  // Nothing to undo, since Exit changes no game state before the answer comes.
  void onContinueGame() override {}
  void onSubmitRoleInfoSuccess() override;
  void onSubmitRoleInfoFailure(const ovraksdk::ErrorInfo& e) override;
  void onOpenUserCenterSuccess() override;
  void onOpenUserCenterFailure(const ovraksdk::ErrorInfo& e) override;
  void onCloseUserCenter() override {}
  // The ad handlers only write to the log, the reward one included, so no game state changes here.
  void onRewardedAdStartPlay(const ovraksdk::AdInfo& a) override;
  void onRewardedAdEndPlay(const ovraksdk::AdInfo& a) override;
  void onRewardedAdPlayFailure(const ovraksdk::AdInfo& a) override;
  void onRewardedAdClicked(const ovraksdk::AdInfo& a) override;
  void onRewardedAdReward(const ovraksdk::AdInfo& a) override;
  void onRewardedAdClosed(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdStardPlay(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdEndPlay(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdPlayFailure(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdShow(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdShowFailure(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdClicked(const ovraksdk::AdInfo& a) override;
  void onInterstitialAdClosed(const ovraksdk::AdInfo& a) override;
  // Logs the verification state, and the age when the user is verified.
  void onGetRealNameStatusSuccess(const ovraksdk::RealNameStatusInfo& s) override;
  void onGetRealNameStatusFailure(const ovraksdk::ErrorInfo& e) override;
  void onUploadArchivesFileSuccess() override;
  void onUploadArchivesFileFailure(const ovraksdk::ErrorInfo& e) override;
  // Checks the file's content before announcing success if needDownload is set.
  void onDownloadArchivesFileSuccess(const ovraksdk::ArchivesInfo& a) override;
  void onDownloadArchivesFileFailure(const ovraksdk::ErrorInfo& e) override;
  void onSubmitGameProgressPointSuccess() override;
  void onSubmitGameProgressPointFailure(const ovraksdk::ErrorInfo& e) override;
};
