#include <gtest/gtest.h>

#include <algorithm>

#include "game/platform/OvrakSupportAndroid.h"
#include "tests/game/login/LoginFixture.h"

namespace {

using ovraksdk::OvrakSupportAndroid;

// ---- Notice picture and the publisher configuration (desktop build, real HTTP server) ----

class NoticeTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    SetPlatform("desktop");
    Boot();
    http = std::make_unique<HttpServer>(dir / "www");
    ASSERT_TRUE(http->Accepts());
  }
  void TearDown() override {
    http.reset();
    LoginTest::TearDown();
  }
  void Serve(const std::string& rel, const std::string& bytes) { Write("www/" + rel, bytes); }
  void ServeConfig(const std::string& noticePath) {
    Serve("other/OVRAKGameConfig.json", R"({"IOSNoticeUrl":")" + http->Url(noticePath) +
                                            R"(","AndroidNoticeUrl":")" + http->Url("/android.bmp") + R"("})");
  }
  // One visit of the login scene until its notice has been dealt with.
  std::string Visit() {
    EnterLogin(http->Url());
    EXPECT_TRUE(StepUntil([&] { return Field("notice") != "waiting"; }));
    Step(15);  // the panel's fade
    return Field("notice");
  }
  std::string Cache() const { return ReadFile(GameLogin::NoticeCachePath()); }
  std::unique_ptr<HttpServer> http;
};

TEST_F(NoticeTest, PanelOpensOnlyForAPictureUnlikeTheCachedOne) {
  const std::string picture = BmpBytes(16, 16, 200);
  std::string changed = picture;
  changed[changed.size() - 5] ^= 0x01;  // one pixel byte: same length, still a picture
  const std::string bigger = BmpBytes(32, 16, 200);
  ASSERT_EQ(changed.size(), picture.size());
  ASSERT_NE(bigger.size(), picture.size());
  ServeConfig("/notice.bmp");

  struct Case {
    const char* what;
    std::string served;
    bool opens;
    const char* line;  // the reason logged, if any
  };
  const Case cases[] = {
      {"first visit, no cache", picture, true, nullptr},
      {"same picture again", picture, false, nullptr},
      {"one byte changed", changed, true, "公告图片数据不一致,新公告"},
      {"different length", bigger, true, "公告图片数据长度不同,新公告"},
      {"the new one again", bigger, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve("notice.bmp", c.served);
    LogCapture log;
    EXPECT_EQ(Visit(), c.opens ? "shown" : "same");
    yl::CanvasGroup* panel = Group("Canvas/Notice");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->alpha, c.opens ? 1.f : 0.f, 1e-3f);
    EXPECT_EQ(panel->interactable, c.opens);
    EXPECT_EQ(log.Has(yl::LogType::Log, "新公告自动弹出"), c.opens);
    for (const char* reason : {"公告图片数据不一致,新公告", "公告图片数据长度不同,新公告"})
      EXPECT_EQ(log.Has(yl::LogType::Log, reason), c.line && std::string(c.line) == reason) << reason;
    // The cache holds exactly the last picture shown, and the slot shows the download.
    EXPECT_EQ(Cache(), c.served);
    auto* slot = yl::World::Get().Find("Canvas/Notice/Picture", true)->GetComponent<yl::RawImage>();
    ASSERT_NE(slot->texture, nullptr);
    EXPECT_EQ(slot->texture->width(), c.served == bigger ? 32 : 16);
  }
}

TEST_F(NoticeTest, AFailedNoticeDownloadIsLoggedAndTheGameGoesOn) {
  ServeConfig("/missing.bmp");
  Write("save/notice.data", "old notice");
  LogCapture log;
  EXPECT_EQ(Visit(), "failed");
  auto errors = log.Of(yl::LogType::Error);
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
    return e.rfind("下载公告错误,code:404 error:", 0) == 0;
  })) << ::testing::PrintToString(errors);
  EXPECT_EQ(Cache(), "old notice");
  EXPECT_NEAR(Group("Canvas/Notice")->alpha, 0.f, 1e-3f);
  // The start button is there and works.
  EXPECT_TRUE(Group("Canvas/Start")->interactable);
  yl::World::Get().Find("Canvas/Start/PC Start", true)->GetComponent<yl::Button>()->Press();
  EXPECT_TRUE(StepUntil([] { return GameUtility::GetCurrentSceneName() == "next"; }, 3));
}

TEST_F(NoticeTest, TheConfigurationIsFetchedAgainUntilItAnswersAndTheNoticeWaitsForIt) {
  Serve("notice.bmp", BmpBytes(8, 8, 10));
  LogCapture log;
  EnterLogin(http->Url());
  ASSERT_TRUE(StepUntil([&] { return std::stoi(Field("configAttempts")) >= 4; }));
  // Three and more answers of 404: no configuration, the notice still waits, the login went on.
  EXPECT_EQ(Field("configReady"), "false");
  EXPECT_EQ(Field("notice"), "waiting");
  EXPECT_TRUE(LoginEnded());
  EXPECT_FALSE(log.Has(yl::LogType::Log, "下载OVRAKGameConfig成功"));

  ServeConfig("/notice.bmp");
  ASSERT_TRUE(StepUntil([&] { return Field("notice") == "shown"; }));
  EXPECT_EQ(Field("configReady"), "true");
  auto lines = log.Of(yl::LogType::Log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "下载OVRAKGameConfig成功"), 1);
  // Once it answered, nobody asks again.
  int attempts = std::stoi(Field("configAttempts"));
  Step(60);
  EXPECT_EQ(std::stoi(Field("configAttempts")), attempts);
  ASSERT_TRUE(manager->ovrakGameConfig.has_value());
  EXPECT_EQ(manager->ovrakGameConfig->IOSNoticeUrl, http->Url("/notice.bmp"));
}

TEST_F(NoticeTest, ADesktopLoginIsYl123AndWritesNoSaveBeforeOneIsNeeded) {
  LogCapture log;
  EnterLogin("");
  ASSERT_TRUE(StepUntil([&] { return LoginEnded(); }, 3));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "PC模拟登录成功"));
  EXPECT_EQ(data->UserID(), "yl123");
  EXPECT_FALSE(yl::Files::Exists(SavePath()));
  EXPECT_FALSE(yl::Files::Exists(ArchivePath()));
  // Desktop shows its own start and quit buttons and hides the phone's.
  EXPECT_FALSE(yl::World::Get().Find("Canvas/Start/Phone Start", true)->activeSelf());
  EXPECT_TRUE(yl::World::Get().Find("Canvas/Start/PC Start", true)->activeSelf());
  // A second tap while the screen fades out loads the next scene once.
  auto* start = yl::World::Get().Find("Canvas/Start/PC Start", true)->GetComponent<yl::Button>();
  int loads = 0;
  int id = yl::World::Get().sceneLoaded.Subscribe([&](const std::string& s) { loads += s == "next"; });
  start->Press();
  Step(10);
  start->Press();
  EXPECT_TRUE(StepUntil([] { return GameUtility::GetCurrentSceneName() == "next"; }, 3));
  Step(5);
  yl::World::Get().sceneLoaded.Unsubscribe(id);
  EXPECT_EQ(loads, 1);
}

// ---- Phone login through the SDK simulator ----

class PhoneLoginTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    Boot();
    data->GameData = RecordFor(7);  // the record set on the boot scene, before any file
  }
  std::vector<std::string> RoleScenes() const {
    std::vector<std::string> v;
    for (auto& r : sim->Roles()) v.push_back(r.scene);
    return v;
  }
  // Indices of requests of one kind, in order.
  std::vector<size_t> Indices(const char* method) const {
    std::vector<size_t> v;
    auto names = RequestNames();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == method) v.push_back(i);
    return v;
  }
  void LoginToTheEnd() {
    EnterLogin("");
    ASSERT_TRUE(StepUntil([&] { return LoginEnded(); }, 5)) << ::testing::PrintToString(RequestNames());
  }
};

TEST_F(PhoneLoginTest, ANewUserGetsAFreshRecordSavedAndUploadedBeforeTheRoleLogin) {
  // An archive reading as fewer than two characters is no record: the user counts as new.
  for (const char* archive : {(const char*)nullptr, "", "x", "笔"}) {
    SCOPED_TRACE(archive ? std::string("archive \"") + archive + "\"" : "no archive");
    std::filesystem::remove(ArchivePath());
    std::filesystem::remove(SavePath());
    if (archive) Write("save/cloud/yl123.data", archive);
    manager->IsLogin = false;
    data->GameData = RecordFor(7);
    size_t before = sim->Requests().size(), rolesBefore = sim->Roles().size();
    LogCapture log;
    LoginToTheEnd();
    EXPECT_TRUE(log.Has(yl::LogType::Log, "[OVRAK] 没有用户存档信息,新玩家,创建角色:yl123"));
    EXPECT_TRUE(log.Has(yl::LogType::Log, "[OVRAK] 创建角色成功,创建默认数据,开始角色登录"));
    auto all = RoleScenes();
    std::vector<std::string> roles(all.begin() + long(rolesBefore), all.end());
    EXPECT_EQ(roles, (std::vector<std::string>{"create", "login"}));
    // create, then the upload of the saved record, then login.
    auto subs = Indices(OvrakSupportAndroid::kSubmitRoleInfo), ups = Indices(OvrakSupportAndroid::kUpload);
    std::erase_if(subs, [&](size_t i) { return i < before; });
    std::erase_if(ups, [&](size_t i) { return i < before; });
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_LT(subs[0], ups[0]);
    EXPECT_LT(ups[0], subs[1]);
    // The save and the archive are the record the scene set, and the live record stays it.
    EXPECT_EQ(ReadFile(SavePath()), Encrypted(RecordFor(7)));
    EXPECT_EQ(ReadFile(ArchivePath()), ReadFile(SavePath()));
    EXPECT_EQ(data->GameData, RecordFor(7));
    EXPECT_FALSE(login->isCreateRole);
    EXPECT_TRUE(manager->IsLogin);
  }
}

TEST_F(PhoneLoginTest, ANewUserOnADeviceThatHoldsARecordKeepsItBesideTheFreshOne) {
  std::filesystem::remove(ArchivePath());
  Write("save/yl123.data", Encrypted(RecordFor(1)));
  data->GameData = RecordFor(7);
  LogCapture log;
  LoginToTheEnd();
  EXPECT_EQ(ReadFile(SavePath()), Encrypted(RecordFor(7)));
  std::vector<std::string> kept;
  for (auto& e : std::filesystem::directory_iterator(dir / "save"))
    if (e.path().filename().string().rfind("yl123.data.local-", 0) == 0) kept.push_back(e.path().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), Encrypted(RecordFor(1)));
  // Later saves leave it alone.
  data->SaveData();
  data->SaveData();
  data->SaveData();
  data->SaveData();
  EXPECT_EQ(ReadFile(kept[0]), Encrypted(RecordFor(1)));
}

TEST_F(PhoneLoginTest, AReturningUsersArchiveReplacesTheLocalSave) {
  Write("save/cloud/yl123.data", Encrypted(RecordFor(3)));
  Write("save/yl123.data", Encrypted(RecordFor(1)));
  LogCapture log;
  LoginToTheEnd();
  EXPECT_TRUE(log.Has(yl::LogType::Log, "[OVRAK] 登录成功 userid:yl123 username:yl123"));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "[OVRAK] 老玩家,角色登录:yl123"));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "[OVRAK SDK] 角色登录成功,加载数据,可以进行游戏"));
  EXPECT_EQ(RoleScenes(), (std::vector<std::string>{"login"}));
  EXPECT_EQ(ReadFile(SavePath()), Encrypted(RecordFor(3)));
  EXPECT_TRUE(IsRecordFor(data->GameData, 3));
  EXPECT_TRUE(Indices(OvrakSupportAndroid::kUpload).empty());

  // Back from the stage list: logged in already, the SDK is not asked again.
  size_t logins = Indices(OvrakSupportAndroid::kLogin).size();
  LogCapture again;
  LoginToTheEnd();
  EXPECT_TRUE(again.Has(yl::LogType::Log, "已经登录了,不再重复登录"));
  EXPECT_EQ(Indices(OvrakSupportAndroid::kLogin).size(), logins);
}

TEST_F(PhoneLoginTest, ANetworkFaultShowsTheDialogWhoseButtonQuits) {
  WriteSimSettings(R"({"fail":["network"]})");
  Write("save/cloud/yl123.data", Encrypted(RecordFor(3)));
  EnterLogin("");
  yl::CanvasGroup* dialog = Group("Canvas/Dialog");
  auto* text = yl::World::Get().Find("Canvas/Dialog/Text", true)->GetComponent<yl::Text>();
  ASSERT_TRUE(StepUntil([&] { return !text->text().empty() && dialog->interactable; }, 5));
  EXPECT_NEAR(dialog->alpha, 1.f, 1e-3f);
  EXPECT_EQ(text->text(), "网络故障,获取用户信息失败,请退出游戏重试");
  // No role, no save, no start.
  EXPECT_TRUE(sim->Roles().empty());
  EXPECT_FALSE(yl::Files::Exists(SavePath()));
  EXPECT_FALSE(LoginEnded());
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
  yl::World::Get().Find("Canvas/Dialog/Button", true)->GetComponent<yl::Button>()->Press();
  EXPECT_TRUE(yl::Engine::Get().QuitRequested());
  EXPECT_FALSE(dialog->interactable);
  // The archive was not touched.
  EXPECT_EQ(ReadFile(ArchivePath()), Encrypted(RecordFor(3)));
}

TEST_F(PhoneLoginTest, ALogoutAnywhereReturnsToTheLoginWithACleanedRecord) {
  Write("save/cloud/yl123.data", Encrypted(RecordFor(3)));
  LoginToTheEnd();
  ASSERT_TRUE(LoadScene("chapter", R"({"objects":[{"name":"chapter marker"}]})"));
  data->GameData = RecordFor(5);
  sdk->Logout();
  ASSERT_TRUE(StepUntil([] { return GameUtility::GetCurrentSceneName() == "00_2GameLogin"; }, 2));
  EXPECT_FALSE(manager->IsLogin);
  EXPECT_EQ(data->GameData, TemplateRecord());
  // The fresh login scene logs in through the SDK again and gets the archive back.
  login = yl::FindObjectOfType<GameLogin>();
  size_t logins = Indices(OvrakSupportAndroid::kLogin).size();
  ASSERT_TRUE(StepUntil([&] { return LoginEnded(); }, 5));
  EXPECT_EQ(Indices(OvrakSupportAndroid::kLogin).size(), logins + 1);
  EXPECT_TRUE(IsRecordFor(data->GameData, 3));
  // Handlers of the scene that went are gone: one answer per request.
  EXPECT_EQ(RoleScenes(), (std::vector<std::string>{"login", "login"}));
  EXPECT_EQ(sdk->OnLoginOut.ListenerCount(), 1u) << "one logout hook however often the login comes back";
}

}  // namespace
