/*
 * Boots the game from the real boot scene, cut down to the core managers, and checks what the boot
 * logs, applies and loads next. Each test writes its own encrypted AppConfig.json into a temporary
 * data folder, or leaves it out, and then calls Boot(), which loads the scene and steps five
 * frames. Results are read from the captured log, the static state of GameManager and the current
 * scene. Since that state is static, it is reset before every test and again between the cases of
 * a loop.
 */
#include <functional>
#include <random>
#include <set>


#include "engine/core/Engine.h"
#include "game/core/EncryptUtility.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/save/GameDataManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The real boot scene with only the application core's and the save's objects: the boot runs the
// managers that exist, and the other managers have their own tests.
// The scene the boot goes on to, as the real boot scene names it.
std::string NextSceneOfBoot() {
  auto scene = nlohmann::json::parse(*yl::Files::ReadText(YENLO_SOURCE_DIR "/content/scenes/00_1GameInit.json"));
  // Only top-level objects are searched; the first GameInit component decides, and without one the
  // name is empty.
  for (auto& o : scene["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "GameInit") return c["nextScene"].get<std::string>();
  return {};
}

// Works in two passes over the scene tree: prune() cuts every object that has none of the listed
// components, then unlink() nulls the string fields that named a cut object. One listed component
// keeps the whole object with its other components, and a cut parent takes its children along.
std::string LinkedPartOfBootScene() {
  static const std::set<std::string> kOurs = {"GameInit",   "GameManager", "MonoUpdateCenter",
                                              "ABManager",  "SDKManager",  "GameDataManager"};
  auto scene = nlohmann::json::parse(*yl::Files::ReadText(YENLO_SOURCE_DIR "/content/scenes/00_1GameInit.json"));
  std::set<std::string> dropped;
  std::function<void(nlohmann::json&)> prune = [&](nlohmann::json& list) {
    for (auto it = list.begin(); it != list.end();) {
      bool known = false;
      for (auto& c : (*it)["components"]) known |= kOurs.count(c["type"].get<std::string>()) > 0;
      if (!known) {
        // The ID has to be noted before the erase, which destroys the object holding it.
        if (it->contains("id")) dropped.insert((*it)["id"].get<std::string>());
        // erase() returns the following element, so the loop continues without ++it; advancing as
        // well would skip an object.
        it = list.erase(it);
        continue;
      }
      if (it->contains("children")) prune((*it)["children"]);
      ++it;
    }
  };
  prune(scene["objects"]);
  std::function<void(nlohmann::json&)> unlink = [&](nlohmann::json& list) {
    for (auto& o : list) {
      for (auto& c : o["components"])
        for (auto& [k, v] : c.items())
          if (v.is_string() && dropped.count(v.get<std::string>())) v = nullptr;
      if (o.contains("children")) unlink(o["children"]);
    }
  };
  // Runs only after the whole tree is pruned, because a component may name an object further down,
  // whose ID is not in dropped until then.
  unlink(scene["objects"]);
  return scene.dump();
}

// The boot scene and keys, in a temporary data folder.
class BootTest : public GameTest {
 protected:
  nlohmann::json keys;
  int inits = 0, sub = 0;
  void SetUp() override {
    GameTest::SetUp();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    keys = nlohmann::json::parse(*yl::Files::ReadText(YENLO_SOURCE_DIR "/content/keys.json"));
    Write("data/scenes/00_1GameInit.json", LinkedPartOfBootScene());
    // The following scene is a single marker object, so finding the marker later proves that this
    // scene was loaded.
    Write("data/scenes/" + NextSceneOfBoot() + ".json", R"({"objects":[{"name":"next scene marker"}]})");
    sub = GameManager::OnGameInit.Subscribe([this] { ++inits; });
    // Zero is neither the 60 of a test's config nor the default 30, so whatever is read after the
    // boot was set by the boot.
    yl::Time::targetFrameRate = 0;
  }
  void TearDown() override {
    // The subscribed lambda holds this, so it must be gone before the fixture is destroyed.
    GameManager::OnGameInit.Unsubscribe(sub);
    LLogTrace::CloseDebugTrace();
    GameTest::TearDown();
  }
  // An empty key selects the app config key from keys.json; a test passes another one to make a
  // file that the boot cannot decrypt. The IV is the same in both cases.
  std::string Encrypt(const std::string& text, std::string key = "") {
    if (key.empty()) key = keys["appConfigKey"];
    return yl::ToString(*EncryptUtility::AESEncrypt(yl::AsBytes(text), key, keys["appConfigIV"]));
  }
  void Boot() {
    // A failed ASSERT returns from Boot() only: the test is marked as failed, but the caller's
    // next lines still run.
    ASSERT_TRUE(yl::World::Get().LoadSceneNow("00_1GameInit"));
    Step(5);
  }
  // Log lines in order, keeping only those that contain one of `marks`.
  static std::vector<std::string> Filter(LogCapture& log, std::initializer_list<const char*> marks) {
    std::vector<std::string> out;
    for (auto& [t, m] : log.lines)
      for (const char* k : marks)
        if (m.find(k) != std::string::npos) {
          // The break after this keeps a line that contains two of the marks from being listed
          // twice.
          out.push_back(m);
          break;
        }
    return out;
  }
};

TEST_F(BootTest, ConfigIsAppliedManagersStartInOrderThenTheNextSceneLoads) {
  Write("data/AppConfig.json",
        Encrypt(R"({"Fps":60,"LogTrace":true,"ListParams":[{"key":"server","value":"local"}]})"));
  LogCapture log;
  Boot();
  // Compares whole lines in order: first the config as read, then the three managers, and last the
  // line for entering the start scene.
  EXPECT_EQ(Filter(log, {"初始化完毕", "加载配置"}),
            (std::vector<std::string>{
                "[" + (dir / "data").string() + "/AppConfig.json] 加载配置:" +
                    R"({"Fps":60,"LogTrace":true,"ListParams":[{"key":"server","value":"local"}]})",
                "<color=#00ff00ff>ABManager初始化完毕</color>", "<color=#00ff00ff>SDKManager初始化完毕</color>",
                "<color=#00ff00ff>GameDataManager初始化完毕</color>", "游戏初始化完毕,进入开始场景"}));
  EXPECT_EQ(inits, 1);
  auto* gm = GameManager::Ins();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->IsInitDown);
  ASSERT_NE(GameManager::AppConfig(), nullptr);
  EXPECT_EQ(GameManager::AppConfig()->GetValue("server"), "local");
  EXPECT_EQ(yl::Time::targetFrameRate, 60);
  // Desktop with LogTrace: the trace runs beside the data folder.
  EXPECT_TRUE(LLogTrace::IsTrace());
  // rfind(prefix, 0) gives 0 only when the text begins with the prefix. The expected path keeps
  // its "app/.." part, so this compares text and not resolved paths.
  EXPECT_EQ(LLogTrace::LogFilePath().rfind((dir / "app/../OutLog").string(), 0), 0u);

  // The next scene replaced the boot scene; the root and its managers stayed.
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), NextSceneOfBoot());
  EXPECT_NE(yl::World::Get().Find("next scene marker"), nullptr);
  EXPECT_EQ(yl::World::Get().Find("GameInit"), nullptr);
  EXPECT_EQ(GameManager::Ins(), gm);
  ASSERT_NE(gm->DataManager(), nullptr);
  EXPECT_EQ(gm->DataManager()->NewGameData.list_achievements.size(), 10u);
  EXPECT_EQ(ABManager::ABDataPath(), (dir / "data").string() + "/");
  // The config above has no ABEncryptKey, and the key in force is the one from keys.json.
  EXPECT_EQ(yl::AssetPackage::DecryptionKey(), keys["abEncryptKey"]);
  // The save key and IV in the scene are usable.
  auto* dm = gm->DataManager();
  ASSERT_TRUE(dm->SetID("yl123"));
  EXPECT_TRUE(dm->SaveData());
  EXPECT_TRUE(dm->LoadData());
  // Further frames after the boot give a second OnGameInit the chance to show up in the count.
  Step(3);
  EXPECT_EQ(inits, 1);  // raised once per run
}

TEST_F(BootTest, UnusableConfigIsLoggedAndTheBootGoesOnWithDefaults) {
  // A fixed seed gives the same bytes in every run. Their 48 bytes are three whole AES blocks, so
  // the length alone does not give the file away.
  std::mt19937 rng(2);
  std::string random(48, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  struct Case {
    const char* name;
    // nullopt means that no file exists, an empty string that the file exists with zero bytes; the
    // two give different error lines.
    std::optional<std::string> file;
    // How the only error line must begin; what follows it is left open.
    std::string expect;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "下载配置错误,code:404 error:"},
      {"zero-length", std::string(), "AppConfig.json 解密失败"},
      {"truncated", Encrypt(R"({"Fps":60})").substr(0, 8), "AppConfig.json 解密失败"},
      {"random", random, "AppConfig.json 解密失败"},
      {"wrong key", Encrypt(R"({"Fps":60})", "0123456789abcdef"), "AppConfig.json 解密失败"},
      {"not an object", Encrypt("[60]"), "AppConfig.json 解析失败"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is a new boot in the same process, so the world, the managers and the count start
    // over, and the last case's config is removed.
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    inits = 0;
    yl::Files::Remove((dir / "data/AppConfig.json").string());
    if (c.file) Write("data/AppConfig.json", *c.file);
    LogCapture log;
    Boot();
    auto errors = log.Of(yl::LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind(c.expect, 0), 0u) << errors[0];
    ASSERT_NE(GameManager::AppConfig(), nullptr);
    // 30 is the default. Several of the damaged files were made from a config with 60, so a value
    // that slipped through would be seen here.
    EXPECT_EQ(GameManager::AppConfig()->Fps, 30);
    EXPECT_EQ(yl::Time::targetFrameRate, 30);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(GameUtility::GetCurrentSceneName(), NextSceneOfBoot());
  }
}

TEST_F(BootTest, ThePackageKeyNeverReachesTheLog) {
  Write("data/AppConfig.json", Encrypt(R"({"Fps":30,"ABEncryptKey":"p4ckage-s3cret"})"));
  LogCapture log;
  Boot();
  // The config line is still logged with its other fields; only the value of ABEncryptKey is
  // replaced by asterisks.
  EXPECT_EQ(Filter(log, {"加载配置"}), (std::vector<std::string>{"[" + (dir / "data").string() +
                                                             R"(/AppConfig.json] 加载配置:{"Fps":30,"ABEncryptKey":"***"})"}));
  // Searches the entire log, since the key could also turn up in a line other than the config's.
  for (auto& [t, m] : log.lines) EXPECT_EQ(m.find("p4ckage-s3cret"), std::string::npos) << m;
}

TEST_F(BootTest, FileSchemePathIsReportedAndStillRead) {
  // 45 differs from the default 30, so finding it after the boot proves that the file was read in
  // spite of the prefix.
  Write("data/AppConfig.json", Encrypt(R"({"Fps":45})"));
  yl::Paths::streamingAssets = "file://" + (dir / "data").string();
  LogCapture log;
  Boot();
  EXPECT_EQ(log.Of(yl::LogType::Error), std::vector<std::string>{"不需要加file://"});
  ASSERT_NE(GameManager::AppConfig(), nullptr);
  EXPECT_EQ(GameManager::AppConfig()->Fps, 45);
}

TEST_F(BootTest, BadSceneFilesAreRefusedWithALine) {
  std::mt19937 rng(4);
  std::string random(300, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  std::string good = *yl::Files::ReadText(YENLO_SOURCE_DIR "/content/scenes/00_1GameInit.json");
  // An empty text, half a scene, random bytes, and JSON that parses but has the number 5 where the
  // component expects a reference.
  for (const std::string& text : {std::string(), good.substr(0, good.size() / 2), random,
                                  std::string(R"({"objects":[{"components":[{"type":"GameManager","AbManager":5}]}]})")}) {
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    Write("data/scenes/bad.json", text);
    LogCapture log;
    yl::World::Get().LoadSceneNow("bad");
    Step(2);
    // The result of the load is not looked at: what counts is that each bad text leaves at least
    // one error line and that nothing throws.
    EXPECT_FALSE(log.Of(yl::LogType::Error).empty()) << text.substr(0, 40);
  }
}

TEST_F(BootTest, BackgroundAndBackRaiseThePauseEvents) {
  Write("data/AppConfig.json", Encrypt("{}"));
  Boot();
  auto* gm = GameManager::Ins();
  std::vector<std::string> seen;
  gm->OnGameRealPause.Subscribe([&](bool p) { seen.push_back(p ? "real true" : "real false"); });
  int pauseSub = GameManager::OnGamePause.Subscribe([&] { seen.push_back("pause"); });
  yl::Engine::Get().NotifyPause(true);
  EXPECT_TRUE(GameManager::IsPause);
  yl::Engine::Get().NotifyPause(false);
  EXPECT_FALSE(GameManager::IsPause);
  GameManager::OnGamePause.Unsubscribe(pauseSub);
  // Going to the background raises both events, the real pause first; coming back raises only the
  // real one with false.
  EXPECT_EQ(seen, (std::vector<std::string>{"real true", "pause", "real false"}));

  int quits = 0;
  int quitSub = GameManager::OnGameQuit.Subscribe([&] { ++quits; });
  yl::Engine::Get().NotifyQuit();
  GameManager::OnGameQuit.Unsubscribe(quitSub);
  EXPECT_EQ(quits, 1);
  // Ins() is null once the quit has been raised, so code after this point cannot count on an
  // instance.
  EXPECT_EQ(GameManager::Ins(), nullptr);
}

}  // namespace
