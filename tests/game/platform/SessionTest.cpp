/*
 * Runs the ways out of a play session on a phone: logging out, and leaving through the back key. A
 * logout passes from the SDK through OnLoginOut to the manager, which clears the login flag and
 * the live record and then loads the login scene a frame later. The back key takes the same round
 * trip through the simulator, whose answer decides whether the engine quits. The last test boots a
 * manager that has no SDK component to reach.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/game/platform/SdkFixture.h"

namespace {

// A placeholder login scene: a marker object so the test can see it loaded.
constexpr const char* kLoginScene = R"({"objects":[{"name":"login marker"}]})";

class SessionTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    Write("data/scenes/00_2GameLogin.json", kLoginScene);
  }
};

TEST_F(SessionTest, LogoutClearsTheLoginAndTheLiveRecordAndReturnsToLogin) {
  Boot();
  manager->IsLogin = true;
  data->GameData = RecordFor(4);
  {
    // A failed logout changes nothing.
    LogCapture log;
    manager->OnLoginOut(false);
    // The frame gives a wrongly started scene change time to show before the scene name is
    // checked.
    Step();
    EXPECT_TRUE(manager->IsLogin);
    EXPECT_TRUE(IsRecordFor(data->GameData, 4));
    EXPECT_EQ(GameUtility::GetCurrentSceneName(), "boot");
    EXPECT_FALSE(log.Has(yl::LogType::Log, "退出登录"));
  }
  LogCapture log;
  manager->OnLoginOut(true);
  EXPECT_FALSE(manager->IsLogin);
  // Checked before any frame runs: the flag and the record are cleared inside the call, while the
  // scene changes only with the Step below.
  EXPECT_EQ(data->GameData, TemplateRecord());
  EXPECT_TRUE(log.Has(yl::LogType::Log, "退出登录"));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "清空数据"));
  Step();
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), "00_2GameLogin");
  EXPECT_NE(yl::World::Get().Find("login marker"), nullptr);
  // The template stays the template: the live copy shares nothing with it.
  data->GameData.list_SPZWords.push_back("笔");
  // The word was added to the live list alone; a list shared between the two records would show it
  // here too.
  EXPECT_TRUE(data->NewGameData.list_SPZWords.empty());
}

TEST_F(SessionTest, LogoutFromTheUserCentreMidChapterLandsOnTheLoginSceneStillListening) {
  WriteSimSettings(R"({"userCenter":"logout"})");
  Boot();
  // As the login scene wires it.
  sdk->OnLoginOut += [this](bool ok) { manager->OnLoginOut(ok); };
  // Counts answers through one listener attached before the scene changes, so a count of 2 at the
  // end proves that this same listener survived them.
  int logins = 0;
  sdk->OnLoginSuccess += [&](const ovraksdk::UserInfo&) { ++logins; };
  sdk->Login();
  Step(2);
  ASSERT_EQ(logins, 1);
  manager->IsLogin = true;
  // The chapter scene holds only a marker and no SDK object, so the controller has to outlive the
  // load by itself.
  ASSERT_TRUE(LoadScene("chapter", R"({"objects":[{"name":"chapter marker"}]})"));
  data->GameData = RecordFor(2);

  // With userCenter set to logout, opening the centre ends in a logout answer, which the lambda
  // above hands to the manager.
  sdk->OpenUserCenter();
  Step(3);
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), "00_2GameLogin");
  EXPECT_FALSE(manager->IsLogin);
  EXPECT_EQ(data->GameData, TemplateRecord());
  EXPECT_EQ(sim->LoggedInUser(), "");

  // The controller came along: the SDK still reaches it by name.
  ASSERT_EQ(yl::World::Get().Find("SDK_Ovrak"), sdk->gameObject());
  sdk->Login();
  Step(2);
  EXPECT_EQ(logins, 2);
}

class BackKeyTest : public SdkTest {
 protected:
  // Initialised after the engine's set-up and shut down before its teardown, so it lives strictly
  // inside the engine's run.
  yl::InputSystem input;
  void SetUp() override {
    SdkTest::SetUp();
    input.Init();
  }
  void TearDown() override {
    input.Shutdown();
    SdkTest::TearDown();
  }
  // Only injects the event; the game sees it once Frame calls BeginFrame and steps. A full key
  // press therefore takes two Key calls with a Frame between them.
  void Key(SDL_Keycode k, bool down) {
    yl::InputEvent e;
    e.type = down ? yl::InputEventType::KeyDown : yl::InputEventType::KeyUp;
    e.code = k;
    input.Inject(e);
  }
  // One frame with input applied first, as the loop does.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      input.BeginFrame();
      Step();
    }
  }
  // Counts the requests instead of looking for one, so a key that asked twice would be noticed.
  int ExitRequests() const {
    auto names = RequestNames();
    return int(std::count(names.begin(), names.end(), "requestSdkExitGame"));
  }
};

TEST_F(BackKeyTest, ReleasingBackAsksToLeaveAndOnlyTheConfirmationQuits) {
  Boot();
  Key(SDLK_ESCAPE, true);
  Frame();
  EXPECT_EQ(ExitRequests(), 0);  // pressed, not yet released
  Key(SDLK_ESCAPE, false);
  Frame();
  EXPECT_EQ(ExitRequests(), 1);
  // The request has gone out but its answer has not come back, so the game still runs; the next
  // frame brings the confirmation.
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
  Frame();
  EXPECT_EQ(ExitRequests(), 1);
  EXPECT_TRUE(yl::Engine::Get().QuitRequested());
}

TEST_F(BackKeyTest, ContinuingKeepsTheGameRunning) {
  WriteSimSettings(R"({"exitAnswer":"continue"})");
  Boot();
  Key(SDLK_ESCAPE, true);
  Frame();
  Key(SDLK_ESCAPE, false);
  // Four frames are more than the one the confirming answer needs in the test above, so a quit
  // would have shown by now.
  Frame(4);
  EXPECT_EQ(ExitRequests(), 1);
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
}

TEST_F(BackKeyTest, TheBackKeyIsASetting) {
  Boot(R"(,"backKey":"AC Back")");
  // Escape works when no backKey is given, as the tests above show; naming another key replaces it
  // instead of adding to it.
  Key(SDLK_ESCAPE, true);
  Frame();
  Key(SDLK_ESCAPE, false);
  Frame();
  EXPECT_EQ(ExitRequests(), 0);
  Key(SDLK_AC_BACK, true);
  Frame();
  Key(SDLK_AC_BACK, false);
  Frame();
  EXPECT_EQ(ExitRequests(), 1);
}

}  // namespace

namespace {

// The reference named SDK_Ovrak points at an object without that component, so SDK() is null. Init
// must still finish, and the upload must report its path as an error.
TEST_F(SessionTest, APhoneWithoutAControllerSaysSoInsteadOfDroppingUploadsSilently) {
  ASSERT_TRUE(LoadScene("boot", R"({"objects":[
      {"name":"GameManager","components":[{"type":"GameManager","SDKManager":"mgr"}],
       "children":[{"id":"mgr","name":"SDKManager","components":[{"type":"SDKManager","SDK_Ovrak":"plain"}]}]},
      {"id":"plain","name":"NotTheSdk"}]})"));
  auto* m = GameManager::Ins()->SDKManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->SDK(), nullptr);
  LogCapture log;
  m->Init();
  m->uploadArchivesFile(SavePath());
  EXPECT_TRUE(m->IsInitDown);
  // Compares the whole list, so an extra, missing or reordered error fails as well.
  EXPECT_EQ(log.Of(yl::LogType::Error),
            (std::vector<std::string>{"SDKManager: 没有设置 SDK_Ovrak, 无法使用SDK",
                                      "[OVRAKSDK] 上传存档失败, 没有SDK_Ovrak: " + SavePath()}));
  EXPECT_TRUE(sim->Requests().empty());
}

}  // namespace
