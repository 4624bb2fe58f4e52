/*
 * Drives an SDK_Ovrak component in both directions. JSON callbacks go in through HandleMessage and
 * must come out as game events and log lines; calls made on the component must come out as Java
 * method names with their arguments in order. The fixture turns each event it subscribes to into a
 * string in one shared list, so table tests empty that list before each row. The request tests
 * swap in an activity through OvrakSupportAndroid::ResetInstance before they call the component.
 */
#include <gtest/gtest.h>

#include "game/platform/OvrakSDK.h"

#include "tests/game/platform/SdkFixture.h"

namespace {

using yl::LogType;
using Lines = std::vector<std::pair<LogType, std::string>>;

// SDK_Ovrak on its own, with every event written down.
class ControllerTest : public SdkTest {
 protected:
  // Events in the order they fired, payload included. It only grows, so a loop has to clear it
  // before each callback or earlier rows leak into the comparison.
  std::vector<std::string> events;
  void SetUp() override {
    SdkTest::SetUp();
    sdk = yl::GameObject::Create("SDK_Ovrak")->AddComponent<SDK_Ovrak>();
    // The handlers capture the fixture, so the component must not raise events once the fixture is
    // gone.
    sdk->OnLoginSuccess += [this](const ovraksdk::UserInfo& u) { events.push_back("OnLoginSuccess " + u.userId); };
    sdk->OnLoginOut += [this](bool ok) { events.push_back(ok ? "OnLoginOut true" : "OnLoginOut false"); };
    sdk->OnSubmitRoleInfoSuccess += [this] { events.push_back("OnSubmitRoleInfoSuccess"); };
    sdk->OnUpLoadFile += [this](bool ok) { events.push_back(ok ? "OnUpLoadFile true" : "OnUpLoadFile false"); };
    sdk->OnDownloadFile += [this](bool ok, const std::string& msg) {
      events.push_back(std::string(ok ? "OnDownloadFile true " : "OnDownloadFile false ") + msg);
    };
  }
  // The log lines the callback wrote (the SDK's tags and the game's own texts).
  Lines Handle(const std::string& callback, const std::string& json) {
    // A fresh capture per call keeps the returned lines to this one callback.
    LogCapture log;
    // A misspelled callback name fails here; otherwise a row that expects no lines and no events
    // would pass without testing anything.
    EXPECT_TRUE(sdk->HandleMessage(callback, json));
    return log.lines;
  }
};

// Both lists are compared whole: an empty one demands silence, and order, severity and text of the
// log lines all count.
struct HandlerCase {
  const char* callback;
  const char* json;
  Lines lines;
  std::vector<std::string> events;
};

// onExitGame and onDownloadArchivesFileSuccess have tests of their own, since one quits the engine
// and the other reads a file.
TEST_F(ControllerTest, CallbacksBecomeGameEventsAndLogLines) {
  // Rows that share a callback pin its branches. With isReal false, the adult flag and the age 30
  // in the JSON are ignored, leaving one status line between the two markers. isDisconnected true
  // adds a third line to both play failures, but onInterstitialAdShowFailure stays at two lines
  // even with the flag set.
  const HandlerCase cases[] = {
      {"onInitSuccess", "{}", {{LogType::Log, "[OVRAKSDK] 初始化成功"}}, {}},
      {"onInitFailure", R"({"msg":"e1"})", {{LogType::Error, "[OVRAKSDK] 初始化失败 e1"}}, {}},
      {"onLoginSuccess", R"({"userId":"u9","userName":"n"})", {}, {"OnLoginSuccess u9"}},
      {"onLoginFailure", R"({"msg":"e2"})", {{LogType::Error, "[OVRAK] 登录失败 e2"}}, {}},
      {"onAdInitSuccess", "{}", {}, {}},
      {"onAdInitFailure", R"({"msg":"e3"})", {{LogType::Log, "e3"}}, {}},
      {"onGetRealNameStatusFailure", R"({"msg":"e4"})", {{LogType::Log, "e4"}}, {}},
      {"onOpenUserCenterFailure", R"({"msg":"e5"})", {{LogType::Log, "e5"}}, {}},
      {"onSubmitRoleInfoFailure", R"({"msg":"e6"})", {{LogType::Log, "e6"}}, {}},
      {"onLogoutSuccess", "{}", {}, {"OnLoginOut true"}},
      {"onLogoutFailure", R"({"msg":"e7"})", {{LogType::Error, "注销失败:e7"}}, {"OnLoginOut false"}},
      {"onContinueGame", "{}", {}, {}},
      {"onCloseUserCenter", "{}", {}, {}},
      {"onGetRealNameStatusSuccess", R"({"isReal":true,"isAdult":true,"age":30})",
       {{LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 1"}, {LogType::Log, "用户已实名认证"},
        {LogType::Log, "用户已成年"}, {LogType::Log, "用户年龄：30"}, {LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 2"}},
       {}},
      {"onGetRealNameStatusSuccess", R"({"isReal":true,"isAdult":false,"age":12})",
       {{LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 1"}, {LogType::Log, "用户已实名认证"},
        {LogType::Log, "用户未成年"}, {LogType::Log, "用户年龄：12"}, {LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 2"}},
       {}},
      {"onGetRealNameStatusSuccess", R"({"isReal":false,"isAdult":true,"age":30})",
       {{LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 1"}, {LogType::Log, "用户未实名认证"},
        {LogType::Log, "GameDemo onGetRealNameStatusSuccess -- 2"}},
       {}},
      {"onOpenUserCenterSuccess", "{}", {{LogType::Log, "个人中心打开成功"}}, {}},
      {"onSubmitRoleInfoSuccess", "{}", {}, {"OnSubmitRoleInfoSuccess"}},
      {"onUploadArchivesFileSuccess", "{}", {{LogType::Log, "游戏存档文件上传成功"}}, {"OnUpLoadFile true"}},
      {"onUploadArchivesFileFailure", R"({"msg":"e8"})", {{LogType::Error, "游戏存档文件上传失败:e8"}},
       {"OnUpLoadFile false"}},
      {"onDownloadArchivesFileFailure", R"({"msg":"网络错误 code = 100000"})", {},
       {"OnDownloadFile false 网络错误 code = 100000"}},
      {"onSubmitGameProgressPointSuccess", "{}", {{LogType::Log, "游戏进度打点上报成功"}}, {}},
      {"onSubmitGameProgressPointFailure", R"({"msg":"e9"})",
       {{LogType::Log, "游戏进度打点上报失败"}, {LogType::Log, "e9"}}, {}},
      {"onRewardedAdStartPlay", "{}", {{LogType::Log, "激励广告开始播放"}}, {}},
      {"onRewardedAdEndPlay", "{}", {{LogType::Log, "激励广告结束播放"}}, {}},
      {"onRewardedAdPlayFailure", R"({"msg":"m","isDisconnected":true})",
       {{LogType::Log, "激励广告播放失败"}, {LogType::Log, "m"}, {LogType::Log, "设备未联网"}}, {}},
      {"onRewardedAdPlayFailure", R"({"msg":"m","isDisconnected":false})",
       {{LogType::Log, "激励广告播放失败"}, {LogType::Log, "m"}}, {}},
      {"onRewardedAdReward", "{}", {{LogType::Log, "激励广告激励回调"}}, {}},
      {"onRewardedAdClicked", "{}", {{LogType::Log, "激励广告被点击了"}}, {}},
      {"onRewardedAdClosed", "{}", {{LogType::Log, "激励广告被关闭了"}}, {}},
      {"onInterstitialAdStardPlay", "{}", {{LogType::Log, "插屏广告开始播放"}}, {}},
      {"onInterstitialAdEndPlay", "{}", {{LogType::Log, "插屏广告结束播放"}}, {}},
      {"onInterstitialAdPlayFailure", R"({"msg":"m2","isDisconnected":true})",
       {{LogType::Log, "插屏广告播放失败"}, {LogType::Log, "m2"}, {LogType::Log, "设备未联网"}}, {}},
      {"onInterstitialAdShow", "{}", {{LogType::Log, "插屏广告被展示了"}}, {}},
      {"onInterstitialAdShowFailure", R"({"msg":"m3","isDisconnected":true})",
       {{LogType::Log, "插屏广告展示失败"}, {LogType::Log, "m3"}}, {}},
      {"onInterstitialAdClicked", "{}", {{LogType::Log, "插屏广告被点击了"}}, {}},
      {"onInterstitialAdClosed", "{}", {{LogType::Log, "插屏广告被关闭了"}}, {}},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(std::string(c.callback) + " " + c.json);
    events.clear();
    EXPECT_EQ(Handle(c.callback, c.json), c.lines);
    EXPECT_EQ(events, c.events);
  }
  // The id from the onLoginSuccess row outlives the later rows, so neither logout callback clears
  // UserID.
  EXPECT_EQ(sdk->UserID, "u9");
}

// The limit lies between one and two characters: "x" is refused, "ab" accepted. Refusal turns the
// SDK's success callback into a failed download event, which is how the login learns that the user
// is new.
TEST_F(ControllerTest, DownloadedArchiveMustHoldARecord) {
  Write("save/one.data", "x");
  Write("save/empty.data", "");
  Write("save/two.data", "ab");
  // The explicit length 5 keeps the zero byte; built from the literal alone, the string would end
  // after three bytes. The row shows that content which is not readable text still counts as a
  // record.
  Write("save/cipher.data", std::string("\x8f\x01\xff\x00\x10", 5));
  auto path = [&](const char* f) { return (dir / "save" / f).string(); };
  // The event carries the file path on success and a fixed message on refusal.
  struct Row {
    bool needDownload;
    std::string file;
    std::string event;
    bool nullLine;
  } rows[] = {
      // One byte, nothing, or no file at all: the user counts as new.
      {true, path("one.data"), "OnDownloadFile false 数据为null", true},
      {true, path("empty.data"), "OnDownloadFile false 数据为null", true},
      {true, path("absent.data"), "OnDownloadFile false 数据为null", true},
      {true, path("two.data"), "OnDownloadFile true " + path("two.data"), false},
      {true, path("cipher.data"), "OnDownloadFile true " + path("cipher.data"), false},
      // Without a download the file is not looked at.
      {false, path("absent.data"), "OnDownloadFile true " + path("absent.data"), false},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.file);
    events.clear();
    // Has to be set before the callback arrives, because the handler decides by it whether to open
    // the file.
    sdk->needDownload = r.needDownload;
    // Building the JSON through the library escapes whatever the temporary path contains.
    nlohmann::json j = {{"downloadAddress", "https://cloud/x"}, {"filePath", r.file}};
    Lines lines = Handle("onDownloadArchivesFileSuccess", j.dump());
    EXPECT_EQ(events, std::vector<std::string>{r.event});
    const Lines nullLine = {{LogType::Log, "数据为null,重新生产"}};
    // For accepted rows this only rules out a log made up of exactly the null line; other output
    // would pass.
    EXPECT_EQ(lines == nullLine, r.nullLine);
  }
}

// onContinueGame goes first, while the quit flag is still unset; after onExitGame the flag could
// no longer show that continuing leaves the game running.
TEST_F(ControllerTest, ExitConfirmationQuitsTheGame) {
  Handle("onContinueGame", "{}");
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
  Handle("onExitGame", "{}");
  EXPECT_TRUE(yl::Engine::Get().QuitRequested());
}

// An activity that only writes its calls down.
class RecordingActivity : public ovraksdk::JavaActivity {
 public:
  // Method name and arguments of each call, in call order.
  std::vector<std::pair<std::string, std::vector<ovraksdk::JavaArg>>> calls;
  // When set, Call still records the request but answers false, as an activity that could not run
  // it.
  bool refuse = false;
  bool Call(const std::string& m, const std::vector<ovraksdk::JavaArg>& a) override {
    calls.emplace_back(m, a);
    return !refuse;
  }
};

TEST_F(ControllerTest, RequestsReachTheActivityWithTheJavaArgumentsInOrder) {
  using ovraksdk::JavaArg;
  // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It is
  // good only while this activity stays installed.
  auto owned = std::make_unique<RecordingActivity>();
  RecordingActivity* act = owned.get();
  ovraksdk::OvrakSupportAndroid::ResetInstance(std::move(owned));
  // submitRoleInfo takes two values from the caller; the nine remaining Java parameters are all
  // sent as "1", eleven strings in total.
  std::vector<std::string> one(9, "1");

  sdk->Init();
  sdk->Login();
  // Travels as the first argument of the download request below, ahead of the path.
  sdk->needDownload = false;
  sdk->downloadArchivesFile("/p/u.data");
  // An empty name must reach Java as a null string, not as ""; the next call shows that a real
  // name passes unchanged.
  sdk->uploadArchivesFile("/p/u.data", "");
  sdk->uploadArchivesFile("/p/u.data", "named");
  sdk->submitRoleInfo("create", "u7");
  sdk->OpenUserCenter();
  sdk->Exit();
  sdk->Logout();
  sdk->setAccountChangeClose();
  sdk->closeRightAgeFloatView();
  sdk->submitGameProgressPoint("p1", "e1");

  std::vector<JavaArg> role = {JavaArg::Str("create"), JavaArg::Str("u7")};
  for (auto& s : one) role.push_back(JavaArg::Str(s));
  // Same order as the calls above. Init registers the name of the game object, the address by
  // which SendMessage finds the component for callbacks. setAccountChangeClose takes no argument
  // here, yet sends false.
  std::vector<std::pair<std::string, std::vector<JavaArg>>> expected = {
      {"requestSdkSetListener", {JavaArg::Str("SDK_Ovrak")}},
      {"requestSdkLogin", {}},
      {"requestSdkDownloadArchivesFile", {JavaArg::Bool(false), JavaArg::Str("/p/u.data")}},
      {"requestSdkUploadArchivesFile", {JavaArg::Str("/p/u.data"), JavaArg::NullString()}},
      {"requestSdkUploadArchivesFile", {JavaArg::Str("/p/u.data"), JavaArg::Str("named")}},
      {"requestSdkSubmitRoleInfo", role},
      {"requestSdkUserCenter", {}},
      {"requestSdkExitGame", {}},
      {"requestSdkLogout", {}},
      {"requestSdkCloseAccountChange", {JavaArg::Bool(false)}},
      {"requestSdkCloseRightAgeFloatView", {}},
      {"requestSdkGameProgressPoint", {JavaArg::Str("p1"), JavaArg::Str("e1")}},
  };
  // Comparing the whole list also catches an extra, missing or reordered request.
  EXPECT_EQ(act->calls, expected);

  // A call the activity refuses is logged.
  LogCapture log;
  // Set only after the comparison, as the refused Login is recorded too and would lengthen the
  // list.
  act->refuse = true;
  sdk->Login();
  EXPECT_TRUE(log.Has(LogType::Error, "[OVRAKSDK] 调用失败: requestSdkLogin"));
}

TEST_F(ControllerTest, NothingIsSentWithoutListenerRecordOrActivity) {
  auto owned = std::make_unique<RecordingActivity>();
  RecordingActivity* act = owned.get();
  ovraksdk::OvrakSupportAndroid::ResetInstance(std::move(owned));
  {
    // The inner scope ends this capture before the second half, which counts errors afresh.
    LogCapture log;
    // Called on OvrakSDK directly to hand it null pointers, which the component's own methods give
    // no way to pass.
    ovraksdk::OvrakSDK::getInstance().setListener(nullptr);
    ovraksdk::OvrakSDK::getInstance().submitRoleInfo(nullptr);
    EXPECT_EQ(log.Of(LogType::Error), (std::vector<std::string>{"set OvrakSDKListener error, listener is null",
                                                                "call submitRoleInfo error, roleInfo is null"}));
    EXPECT_TRUE(act->calls.empty());
  }
  // No activity (a desktop build): the registration says so, other requests are dropped.
  ovraksdk::OvrakSupportAndroid::ResetInstance(nullptr);
  // From here on act must not be used, since its activity has been replaced.
  LogCapture log;
  sdk->Init();
  sdk->Login();
  sdk->Exit();
  // Exactly one error for three calls: Init reports the absent activity, while Login and Exit stay
  // silent.
  EXPECT_EQ(log.Of(LogType::Error), std::vector<std::string>{"set OvrakSDKListener error, current activity is null"});
}

}  // namespace
