/*
 * Checks the publisher simulator against the SDK_Ovrak object that uses it: login, archive upload
 * and download, role submission, injected failures and call signatures. Each request is answered
 * on a later frame through the SDK object's events, which Listen turns into short strings and Next
 * hands back one at a time while stepping the engine. Tests therefore boot, listen, make a request
 * and then read the answer. The desktop case shows saves going to the cloud folder without the
 * SDK, and the last test parses the notice configuration by itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/save/SaveCodec.h"
#include "tests/game/platform/SdkFixture.h"

namespace {

class SimulatorTest : public SdkTest {
 protected:
  // Answers not yet read, oldest first. Next removes what it returns, so a leftover entry would be
  // taken for the answer to a later request.
  std::vector<std::string> events;
  // Needs sdk, which Boot sets, so it is called after Boot and before the first request.
  void Listen() {
    sdk->OnLoginSuccess += [this](const ovraksdk::UserInfo& u) { events.push_back("login " + u.userId); };
    sdk->OnSubmitRoleInfoSuccess += [this] { events.push_back("role"); };
    sdk->OnUpLoadFile += [this](bool ok) { events.push_back(ok ? "upload ok" : "upload failed"); };
    sdk->OnDownloadFile += [this](bool ok, const std::string& msg) {
      events.push_back(std::string(ok ? "download ok " : "download failed ") + msg);
    };
  }
  // Runs frames until an event arrives (at most `frames`); returns it, or "" if none came.
  std::string Next(int frames = 5) {
    // An event already waiting is returned without running a frame.
    for (int i = 0; i < frames && events.empty(); ++i) Step();
    if (events.empty()) return "";
    std::string e = events.front();
    events.erase(events.begin());
    return e;
  }
  // Expects the simulator's default user, so it does not fit a test that sets another userId.
  void LogIn() {
    sdk->Login();
    ASSERT_EQ(Next(), "login yl123");
  }
};

TEST_F(SimulatorTest, LoginArchiveRoundTripThroughTheSaveFile) {
  Boot();
  Listen();
  EXPECT_EQ(sim->ListenerName(), "SDK_Ovrak");
  sdk->Login();
  // Answers come on a later frame, never inside the request.
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(Next(), "login yl123");
  EXPECT_EQ(sdk->UserID, "yl123");

  // A new user has no archive: a failure that is not a network fault.
  sdk->downloadArchivesFile(SavePath());
  std::string first = Next();
  // rfind with position 0 is a prefix test; the rest of the message is left open here.
  EXPECT_EQ(first.rfind("download failed ", 0), 0u) << first;
  // 100000 is the code the simulator gives for a network failure, as the rows of the next test
  // show, while a user without an archive gets 100404.
  EXPECT_EQ(first.find("code = 100000"), std::string::npos);

  // Saving on a phone uploads the file through the SDK.
  ASSERT_TRUE(data->SetID("yl123"));
  data->GameData = RecordFor(3);
  ASSERT_TRUE(data->SaveData());
  ASSERT_EQ(Next(), "upload ok");
  auto local = yl::Files::ReadBytes(SavePath());
  auto archive = yl::Files::ReadBytes(ArchivePath());
  ASSERT_TRUE(local && archive);
  EXPECT_EQ(*archive, *local);

  // The archive comes back over a lost or stale local file.
  Write("save/yl123.data", "stale");
  sdk->downloadArchivesFile(SavePath());
  EXPECT_EQ(Next(), "download ok " + SavePath());
  // The live record is reset first, so finding record 3 afterwards can only be the work of
  // LoadData.
  data->GameData = TemplateRecord();
  ASSERT_TRUE(data->LoadData());
  EXPECT_TRUE(IsRecordFor(data->GameData, 3));
}

TEST_F(SimulatorTest, InjectedFailuresAnswerAsTheSdkWould) {
  // One run of login, download and upload with the answers expected. The download text is compared
  // as a prefix, since a successful answer goes on with the path. An empty login means that no
  // login event may come.
  struct Row {
    const char* settings;
    const char* env;  // YENLO_SDK_SIM_FAIL, or null
    std::string login, download, upload;
  } rows[] = {
      {R"({"fail":["network"]})", nullptr, "login yl123", "download failed 网络连接失败, code = 100000",
       "upload failed"},
      {R"({"fail":["missingArchive"]})", nullptr, "login yl123", "download failed 用户没有存档, code = 100404",
       "upload ok"},
      {R"({"fail":["upload"]})", nullptr, "login yl123", "download ok", "upload failed"},
      {R"({"fail":[]})", "network, upload", "login yl123", "download failed 网络连接失败, code = 100000",
       "upload failed"},
      {R"({"userId":"player2"})", nullptr, "login player2", "download failed 用户没有存档, code = 100404",
       "upload ok"},
      // An id that would name a path outside the archive folder is refused.
      {R"({"userId":"../x"})", nullptr, "", "", ""},
      {R"({"fail":["login"]})", nullptr, "", "", ""},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.settings);
    // Each row gets a fresh fixture. The framework has already run SetUp once and will run
    // TearDown once more at the end, so the loop goes in the opposite order to keep the pairs
    // matched.
    SdkTest::TearDown();
    SdkTest::SetUp();
    // The archive belongs to yl123 alone. That is why the row for player2 logs in and still gets
    // code 100404.
    Write("save/cloud/yl123.data", "an archive of yl123");
    Write("save/yl123.data", "local save");
    WriteSimSettings(r.settings);
    // Set before Boot, and cleared right after the login so that the early continue below cannot
    // leak it into the next row. The row using it has an empty fail list in its settings, so its
    // failures come from the variable.
    if (r.env) ::setenv("YENLO_SDK_SIM_FAIL", r.env, 1);
    Boot();
    Listen();
    LogCapture log;
    sdk->Login();
    EXPECT_EQ(Next(), r.login);
    ::unsetenv("YENLO_SDK_SIM_FAIL");
    if (r.login.empty()) {
      // The size is checked before element 0 is read: a refused login logs exactly one error.
      EXPECT_EQ(log.Of(yl::LogType::Error).size(), 1u);
      EXPECT_EQ(log.Of(yl::LogType::Error)[0].rfind("[OVRAK] 登录失败 ", 0), 0u);
      // Without a login nothing reaches the archives.
      sdk->downloadArchivesFile(SavePath());
      EXPECT_EQ(Next().rfind("download failed", 0), 0u);
      continue;
    }
    // Set again because the download and the upload of this row must fail as well.
    if (r.env) ::setenv("YENLO_SDK_SIM_FAIL", r.env, 1);
    sdk->downloadArchivesFile(SavePath());
    std::string d = Next();
    EXPECT_EQ(d.rfind(r.download, 0), 0u) << d;
    sdk->uploadArchivesFile(SavePath(), "");
    EXPECT_EQ(Next(), r.upload);
    ::unsetenv("YENLO_SDK_SIM_FAIL");
  }
}

TEST_F(SimulatorTest, AnArchiveThatCannotBeWrittenIsANetworkFaultNotANewUser) {
  // Taking it for a new user would upload a fresh record over the real archive.
  Boot();
  Listen();
  Write("save/cloud/yl123.data", "the real archive");
  LogIn();
  // A plain file takes the place of the parent folder, so the download target blocker/yl123.data
  // cannot be created although the archive itself exists.
  Write("save/blocker", "a file where the folder should be");
  sdk->downloadArchivesFile((dir / "save" / "blocker" / "yl123.data").string());
  std::string d = Next();
  EXPECT_NE(d.find("code = 100000"), std::string::npos) << d;
  EXPECT_EQ(yl::Files::ReadText(ArchivePath()), "the real archive");
}

TEST_F(SimulatorTest, RoleSubmissionsMustNameTheLoggedInUser) {
  Boot();
  Listen();
  LogIn();
  sdk->submitRoleInfo("create", "yl123");
  EXPECT_EQ(Next(), "role");
  ASSERT_EQ(sim->Roles().size(), 1u);
  // The caller gives only the kind and the role id; SDK_Ovrak fills the nine remaining fields with
  // "1".
  ovraksdk::RoleInfo expected{"create", "yl123", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
  EXPECT_EQ(sim->Roles()[0], expected);

  LogCapture log;
  sdk->submitRoleInfo("login", "someone-else");
  // Next runs its full five frames here, so the empty result means that no role event came in that
  // time.
  EXPECT_EQ(Next(), "");
  EXPECT_TRUE(log.Has(yl::LogType::Log, "角色ID与登录用户不符: someone-else"));
}

TEST_F(SimulatorTest, AnswersWaitTheConfiguredFramesAndCallsMustMatchTheJavaSignatures) {
  WriteSimSettings(R"({"delayFrames":3})");
  Boot();
  Listen();
  sdk->Login();
  // With delayFrames at 3, two frames bring nothing and the third delivers the login.
  Step(2);
  EXPECT_TRUE(events.empty());
  Step();
  EXPECT_EQ(events, std::vector<std::string>{"login yl123"});

  using ovraksdk::JavaArg;
  // The three refusals are a string in the first place where the signature wants another type, a
  // missing second argument, and an unknown method name. A null string is still a string argument,
  // so the last call is accepted.
  EXPECT_FALSE(sim->Call("requestSdkDownloadArchivesFile", {JavaArg::Str("true"), JavaArg::Str("/p")}));
  EXPECT_FALSE(sim->Call("requestSdkUploadArchivesFile", {JavaArg::Str("/p")}));
  EXPECT_FALSE(sim->Call("requestSdkLoginNow", {}));
  EXPECT_TRUE(sim->Call("requestSdkUploadArchivesFile", {JavaArg::Str("/p"), JavaArg::NullString()}));
}

TEST_F(SimulatorTest, DesktopBuildsLeaveTheSdkAloneAndCopySavesToTheCloudFolder) {
  // Replaces the phone platform chosen by SetUp, and must come before Boot, where the managers
  // initialise.
  SetPlatform("desktop");
  LogCapture log;
  Boot();
  EXPECT_TRUE(sim->Requests().empty());
  EXPECT_TRUE(log.Of(yl::LogType::Error).empty()) << ::testing::PrintToString(log.Of(yl::LogType::Error));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "<color=#00ff00ff>SDKManager初始化完毕</color>"));
  ASSERT_TRUE(data->SetID("yl123"));
  ASSERT_TRUE(data->SaveData());
  // Gives a stray SDK request two frames to appear before the list is checked again.
  Step(2);
  EXPECT_TRUE(sim->Requests().empty());
  EXPECT_EQ(yl::Files::ReadBytes(ArchivePath()), yl::Files::ReadBytes(SavePath()));
}

// A plain TEST, since parsing needs no engine. Unknown keys are ignored and a missing one leaves
// its field empty; of the three texts only the one that is not JSON logs an error.
TEST(OVRAKGameConfigTest, NoticeAddressesAreReadAndBadTextGivesNothing) {
  LogCapture log;
  auto c = OVRAKGameConfig::FromJson(R"({"AndroidNoticeUrl":"https://n/a.png","IOSNoticeUrl":"https://n/i.png","x":1})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->AndroidNoticeUrl, "https://n/a.png");
  EXPECT_EQ(c->IOSNoticeUrl, "https://n/i.png");
  auto partial = OVRAKGameConfig::FromJson(R"({"IOSNoticeUrl":"i"})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->AndroidNoticeUrl, "");
  EXPECT_FALSE(OVRAKGameConfig::FromJson("<html>502</html>"));
  EXPECT_EQ(log.Of(yl::LogType::Error).size(), 1u);
}

}  // namespace
