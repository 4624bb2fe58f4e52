/*
 * Checks the step that turns a callback name and its JSON text into a typed virtual call on
 * OvrakSDKListener. Recorder overrides the callbacks and writes each one down as its name plus its
 * record's fields, so a test compares plain strings. Messages enter by object name through
 * SendMessage, directly through HandleMessage, or as a scene action through InvokeAction, and all
 * three must end in the same typed calls. The recorded list is shared within a test and is cleared
 * before each new message.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/platform/OvrakSDKListener.h"
#include "game/platform/OvrakSupportAndroid.h"
#include "tests/game/core/GameFixture.h"

using namespace ovraksdk;

namespace {

// The Show overloads fix the text that the expected strings are written in. Bars separate the
// fields, so an empty one stays visible: a user with only an id reads "u1|||".
std::string Show(const ErrorInfo& e) { return "msg=" + e.msg; }
std::string Show(const UserInfo& u) { return fmt::format("{}|{}|{}|{}", u.userId, u.userName, u.vsign, u.time); }
std::string Show(const ArchivesInfo& a) { return a.downloadAddress + "|" + a.filePath; }
// fmt prints the flags as true and false, not as 1 and 0.
std::string Show(const RealNameStatusInfo& s) { return fmt::format("{}|{}|{}", s.isReal, s.isAdult, s.age); }
std::string Show(const AdInfo& a) { return fmt::format("{}|{}|{}", a.msg, a.placementId, a.isDisconnected); }

// Writes down the last typed call: its name and the record it got.
class Recorder : public OvrakSDKListener {
 public:
  // Grows until a test clears it. Comparing it with a one-element list therefore also catches a
  // callback delivered twice.
  std::vector<std::string> calls;
// The name is made from the macro argument itself, so the recorded text cannot drift from the
// method, and override stops the build if the listener has no such callback.
#define PLAIN(n) \
  void n() override { calls.push_back(#n); }
// The record type R selects the Show overload, so a callback listed with the wrong type does not
// compile as an override.
#define WITH(n, R) \
  void n(const R& r) override { calls.push_back(std::string(#n) + " " + Show(r)); }
  // A new callback needs an entry here as well as a row in the table of the first test.
  PLAIN(onInitSuccess)
  WITH(onInitFailure, ErrorInfo)
  PLAIN(onAdInitSuccess)
  WITH(onAdInitFailure, ErrorInfo)
  WITH(onLoginSuccess, UserInfo)
  WITH(onLoginFailure, ErrorInfo)
  PLAIN(onLogoutSuccess)
  WITH(onLogoutFailure, ErrorInfo)
  PLAIN(onExitGame)
  PLAIN(onContinueGame)
  PLAIN(onSubmitRoleInfoSuccess)
  WITH(onSubmitRoleInfoFailure, ErrorInfo)
  PLAIN(onOpenUserCenterSuccess)
  WITH(onOpenUserCenterFailure, ErrorInfo)
  PLAIN(onCloseUserCenter)
  WITH(onRewardedAdStartPlay, AdInfo)
  WITH(onRewardedAdEndPlay, AdInfo)
  WITH(onRewardedAdPlayFailure, AdInfo)
  WITH(onRewardedAdClicked, AdInfo)
  WITH(onRewardedAdReward, AdInfo)
  WITH(onRewardedAdClosed, AdInfo)
  WITH(onInterstitialAdStardPlay, AdInfo)
  WITH(onInterstitialAdEndPlay, AdInfo)
  WITH(onInterstitialAdPlayFailure, AdInfo)
  WITH(onInterstitialAdShow, AdInfo)
  WITH(onInterstitialAdShowFailure, AdInfo)
  WITH(onInterstitialAdClicked, AdInfo)
  WITH(onInterstitialAdClosed, AdInfo)
  WITH(onGetRealNameStatusSuccess, RealNameStatusInfo)
  WITH(onGetRealNameStatusFailure, ErrorInfo)
  PLAIN(onUploadArchivesFileSuccess)
  WITH(onUploadArchivesFileFailure, ErrorInfo)
  WITH(onDownloadArchivesFileSuccess, ArchivesInfo)
  WITH(onDownloadArchivesFileFailure, ErrorInfo)
  PLAIN(onSubmitGameProgressPointSuccess)
  WITH(onSubmitGameProgressPointFailure, ErrorInfo)
#undef PLAIN
#undef WITH
};

class ListenerTest : public GameTest {
 protected:
  // A plain pointer to the component on the "SDK_Listener" object.
  Recorder* rec = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    // Several tests expect error lines in a LogCapture, so logging is turned on here whatever
    // state it was left in.
    yl::Logger::SetEnabled(true);
    // The object's name is the address that SendMessage looks up, so it must match the one used in
    // the tests.
    rec = yl::GameObject::Create("SDK_Listener")->AddComponent<Recorder>();
  }
};

// expected is the callback name, followed by a space and the Show text if the callback carries a
// record.
struct Case {
  const char* callback;
  const char* json;
  const char* expected;  // the typed call the entry makes
};

// Goes the whole way from object name to typed method, once per callback.
TEST_F(ListenerTest, EveryCallbackReachesItsTypedOperationWithItsRecord) {
  // Shared by all the ad rows, which keep pointers into it through c_str(), so it has to outlive
  // the table. Each field holds a value other than its default, so a dropped or swapped field
  // shows up.
  const std::string ad = R"({"msg":"m","placementId":"p7","isDisconnected":true})";
  // Rows stand in the order of CallbackNames(), because the final check compares sequences. The
  // spelling "Stard" is part of the callback's name and must stay. onAdInitSuccess gets an empty
  // text, which is fine for a callback without a record.
  const Case cases[] = {
      {"onInitSuccess", "{}", "onInitSuccess"},
      {"onInitFailure", R"({"msg":"没有网络"})", "onInitFailure msg=没有网络"},
      {"onAdInitSuccess", "", "onAdInitSuccess"},
      {"onAdInitFailure", R"({"msg":"a"})", "onAdInitFailure msg=a"},
      {"onLoginSuccess", R"({"userId":"u42","userName":"小明","vsign":"v","time":"1700000000"})",
       "onLoginSuccess u42|小明|v|1700000000"},
      {"onLoginFailure", R"({"msg":"cancel"})", "onLoginFailure msg=cancel"},
      {"onLogoutSuccess", "{}", "onLogoutSuccess"},
      {"onLogoutFailure", R"({"msg":"x"})", "onLogoutFailure msg=x"},
      {"onExitGame", "{}", "onExitGame"},
      {"onContinueGame", "{}", "onContinueGame"},
      {"onSubmitRoleInfoSuccess", "{}", "onSubmitRoleInfoSuccess"},
      {"onSubmitRoleInfoFailure", R"({"msg":"r"})", "onSubmitRoleInfoFailure msg=r"},
      {"onOpenUserCenterSuccess", "{}", "onOpenUserCenterSuccess"},
      {"onOpenUserCenterFailure", R"({"msg":"c"})", "onOpenUserCenterFailure msg=c"},
      {"onCloseUserCenter", "{}", "onCloseUserCenter"},
      {"onRewardedAdStartPlay", ad.c_str(), "onRewardedAdStartPlay m|p7|true"},
      {"onRewardedAdEndPlay", ad.c_str(), "onRewardedAdEndPlay m|p7|true"},
      {"onRewardedAdPlayFailure", ad.c_str(), "onRewardedAdPlayFailure m|p7|true"},
      {"onRewardedAdClicked", ad.c_str(), "onRewardedAdClicked m|p7|true"},
      {"onRewardedAdReward", ad.c_str(), "onRewardedAdReward m|p7|true"},
      {"onRewardedAdClosed", ad.c_str(), "onRewardedAdClosed m|p7|true"},
      {"onInterstitialAdStardPlay", ad.c_str(), "onInterstitialAdStardPlay m|p7|true"},
      {"onInterstitialAdEndPlay", ad.c_str(), "onInterstitialAdEndPlay m|p7|true"},
      {"onInterstitialAdPlayFailure", ad.c_str(), "onInterstitialAdPlayFailure m|p7|true"},
      {"onInterstitialAdShow", ad.c_str(), "onInterstitialAdShow m|p7|true"},
      {"onInterstitialAdShowFailure", ad.c_str(), "onInterstitialAdShowFailure m|p7|true"},
      {"onInterstitialAdClicked", ad.c_str(), "onInterstitialAdClicked m|p7|true"},
      {"onInterstitialAdClosed", ad.c_str(), "onInterstitialAdClosed m|p7|true"},
      {"onGetRealNameStatusSuccess", R"({"isReal":true,"isAdult":false,"age":15})",
       "onGetRealNameStatusSuccess true|false|15"},
      {"onGetRealNameStatusFailure", R"({"msg":"n"})", "onGetRealNameStatusFailure msg=n"},
      {"onUploadArchivesFileSuccess", "{}", "onUploadArchivesFileSuccess"},
      {"onUploadArchivesFileFailure", R"({"msg":"code = 100000"})", "onUploadArchivesFileFailure msg=code = 100000"},
      {"onDownloadArchivesFileSuccess", R"({"downloadAddress":"https://d/x","filePath":"/p/yl123.data"})",
       "onDownloadArchivesFileSuccess https://d/x|/p/yl123.data"},
      {"onDownloadArchivesFileFailure", R"({"msg":"no archive"})", "onDownloadArchivesFileFailure msg=no archive"},
      {"onSubmitGameProgressPointSuccess", "{}", "onSubmitGameProgressPointSuccess"},
      {"onSubmitGameProgressPointFailure", R"({"msg":"g"})", "onSubmitGameProgressPointFailure msg=g"},
  };
  // Collects the callback names so that the table can be held against the listener's own list; a
  // callback added there fails this test until it has a row in the same place.
  std::vector<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    rec->calls.clear();
    // As the SDK sends it: by object name and callback name.
    ASSERT_TRUE(OvrakSupportAndroid::SendMessage("SDK_Listener", c.callback, c.json));
    EXPECT_EQ(rec->calls, std::vector<std::string>{c.expected});
    seen.push_back(c.callback);
  }
  // The table covers every callback the listener knows.
  EXPECT_EQ(seen, OvrakSDKListener::CallbackNames());
}

// Odd values must neither stop the callback nor change its type: each field falls back on its own,
// and the others keep what was sent.
TEST_F(ListenerTest, MissingKeysAndLooseTypesReadAsDefaultsOrTheirText) {
  // The age 99999999999 is beyond a 32-bit int, whose maximum is 2147483647, so it becomes 0 while
  // isReal in the same record stays true. "18" is read as a number, but "18岁" is not cut down to
  // 18. An explicit null counts like a missing key.
  const Case cases[] = {
      // Missing keys: empty strings, false, 0.
      {"onLoginSuccess", R"({"userId":"u1"})", "onLoginSuccess u1|||"},
      {"onGetRealNameStatusSuccess", "{}", "onGetRealNameStatusSuccess false|false|0"},
      // Numbers where text is expected keep their digits; text and 0/1 where flags are expected.
      {"onLoginSuccess", R"({"userId":10086,"time":1700000000})", "onLoginSuccess 10086|||1700000000"},
      {"onGetRealNameStatusSuccess", R"({"isReal":"true","isAdult":1,"age":"18"})",
       "onGetRealNameStatusSuccess true|true|18"},
      // An age that does not fit, or is not a number, reads as 0.
      {"onGetRealNameStatusSuccess", R"({"isReal":true,"age":99999999999})", "onGetRealNameStatusSuccess true|false|0"},
      {"onGetRealNameStatusSuccess", R"({"isReal":true,"age":"18岁"})", "onGetRealNameStatusSuccess true|false|0"},
      {"onRewardedAdPlayFailure", R"({"placementId":"p","isDisconnected":null})", "onRewardedAdPlayFailure |p|false"},
      {"onDownloadArchivesFileFailure", R"({"msg":null})", "onDownloadArchivesFileFailure msg="},
  };
  for (const Case& c : cases) {
    // Traces the JSON, as several rows share a callback.
    SCOPED_TRACE(c.json);
    rec->calls.clear();
    // Goes straight to the component, since finding the object by name plays no part here.
    ASSERT_TRUE(rec->HandleMessage(c.callback, c.json));
    EXPECT_EQ(rec->calls, std::vector<std::string>{c.expected});
  }
}

// Only the first text is broken JSON. The array and the quoted string parse, but they are not
// objects with keys, so they are treated the same way: an empty record is delivered and an error
// is logged.
TEST_F(ListenerTest, UnreadableTextStillReachesTheGameAndIsLogged) {
  // A flow waiting on the answer must go on; the text is kept in the log.
  for (const char* text : {"not json", "[1,2]", "\"msg\""}) {
    // One capture per text, so that an error from an earlier round cannot satisfy the check.
    LogCapture log;
    rec->calls.clear();
    // The result is true because the callback was known and delivered, whatever its text was.
    ASSERT_TRUE(rec->HandleMessage("onDownloadArchivesFileFailure", text));
    EXPECT_EQ(rec->calls, std::vector<std::string>{"onDownloadArchivesFileFailure msg="});
    EXPECT_TRUE(log.Has(yl::LogType::Error,
                        std::string("[OVRAKSDK] onDownloadArchivesFileFailure 回调数据无法解析: ") + text));
  }
  // Entries without keys do not read the text at all.
  LogCapture log;
  // Still holds the call from the last unreadable text.
  rec->calls.clear();
  ASSERT_TRUE(rec->HandleMessage("onExitGame", "garbage"));
  EXPECT_EQ(rec->calls, std::vector<std::string>{"onExitGame"});
  // An error here would mean that the text was parsed although onExitGame has no use for it.
  EXPECT_TRUE(log.Of(yl::LogType::Error).empty());
}

// Delivery can fail at two points, each with its own message: the object exists but does not know
// the callback, or no object has that name.
TEST_F(ListenerTest, UnknownCallbacksAndMissingObjectsAreLoggedNotDelivered) {
  LogCapture log;
  EXPECT_FALSE(OvrakSupportAndroid::SendMessage("SDK_Listener", "onSomethingNew", "{}"));
  EXPECT_FALSE(OvrakSupportAndroid::SendMessage("Nobody", "onLoginSuccess", R"({"userId":"u"})"));
  EXPECT_TRUE(rec->calls.empty());
  // This message keeps the JSON after the name, while the one for a missing object ends with the
  // callback.
  EXPECT_TRUE(log.Has(yl::LogType::Error, "[OVRAKSDK] 未知的回调: onSomethingNew {}"));
  EXPECT_TRUE(log.Has(yl::LogType::Error, "[OVRAKSDK] 回调对象不存在: Nobody onLoginSuccess"));
  // An inactive listener object still gets its answers (the SDK does not know about activity).
  rec->gameObject()->SetActive(false);
  // Nothing has been recorded so far, so the list must hold just this call.
  EXPECT_TRUE(OvrakSupportAndroid::SendMessage("SDK_Listener", "onInitSuccess", "{}"));
  EXPECT_EQ(rec->calls, std::vector<std::string>{"onInitSuccess"});
}

// The JSON travels as the single string argument of the action and is parsed like a message from
// the SDK.
TEST_F(ListenerTest, SceneWiredActionsUseTheSameEntries) {
  EXPECT_TRUE(rec->gameObject()->InvokeAction("onLoginFailure", {R"({"msg":"wired"})"}));
  EXPECT_EQ(rec->calls, std::vector<std::string>{"onLoginFailure msg=wired"});
  // Only callbacks are actions of this component; a request name such as "Login" is turned down
  // with false.
  EXPECT_FALSE(rec->InvokeAction("Login", {}));
}

}  // namespace
