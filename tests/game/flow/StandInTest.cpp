#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "game/core/GameManager.h"
#include "game/core/IManager.h"
#include "game/flow/Global_UIManager.h"
#include "game/flow/SceneStandIn.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UI_Manager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// A manager of another module as the boot sees it: counts its Init calls.
struct CountingManager : yl::Component, IManager {
  // Should be exactly 1 after a boot: 0 means the manager was never started, 2 that the later boot
  // started it again although it was ready.
  int inits = 0;
  void Init() override {
    ++inits;
    IsInitDown = true;
  }
};
// Registration lets the JSON templates create the component by its type name.
YL_REGISTER_COMPONENT(CountingManager);

// A scene object behind the stand-in: notes what it finds when it wakes up.
struct Waker : yl::Component {
  // Static, because the scene loader creates the object and the test reads the results without
  // holding it.
  static inline bool sawGame = false, sawRoot = false, sawManagersReady = false;
  // Stays -1 when no data manager was found, which cannot be mistaken for the 6 that the test
  // saves.
  static inline int unlockStage = -1;
  void Awake() override {
    GameManager* gm = GameManager::Ins();
    sawGame = gm != nullptr;
    sawRoot = UI_Manager::Current() != nullptr && Global_UIManager::Ins() != nullptr;
    // Without a game manager there is nothing more to ask, and the remaining fields keep the
    // values the fixture reset them to.
    if (!gm) return;
    auto* words = gm->WordManager<CountingManager>();
    auto* audio = gm->AudioManager<CountingManager>();
    sawManagersReady = gm->AbManager() && gm->AbManager()->IsInitDown && words && words->IsInitDown && audio &&
                       audio->IsInitDown;
    if (auto* dm = gm->DataManager()) unlockStage = dm->GameData.unlockStage;
  }
};
YL_REGISTER_COMPONENT(Waker);

// The manager that writes the save and the one in the boot template are given the same key and IV;
// with different ones the boot could not read the save back.
constexpr const char* kKey = "st4nd-in-save-ky";
constexpr const char* kIV = "st4nd-in-save-iv";

class StandInTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    Waker::sawGame = Waker::sawRoot = Waker::sawManagersReady = false;
    Waker::unlockStage = -1;
    // The game manager refers to its children by path, such as "gm/AB", so a child's name and the
    // reference to it must change together.
    Write("data/templates/boot.json", std::string(R"({"object":{"id":"gm","name":"GameManager",
        "components":[{"type":"GameManager","dontDestroyOnLoad":true,"AbManager":"gm/AB",
          "DataManager":"gm/Data","WordManager":"gm/Words","AudioManager":"gm/Audio"}],
        "children":[{"name":"AB","components":[{"type":"ABManager","abEncryptKey":"","datapathType":1}]},
          {"name":"Data","components":[{"type":"GameDataManager","gameDataEncryptKey":")") +
                                              kKey + R"(","gameDataEncryptIV":")" + kIV + R"("}]},
          {"name":"Words","components":[{"type":"CountingManager"}]},
          {"name":"Audio","components":[{"type":"CountingManager"}]}]}})");
    Write("data/templates/ui.json", R"({"object":{"id":"global","name":"GlobalUI",
        "components":[{"type":"Global_UIManager","UIManager":"uiroot"}],
        "children":[{"id":"uiroot","name":"UIRoot","components":[{"type":"RectTransform"},{"type":"UI_Manager"}]}]}})");
    yl::SceneLoader::SetTemplatesDir(yl::SceneLoader::TemplatesDir());
  }
  void TearDown() override {
    GameTest::TearDown();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
  }
  // The default user's save on disk, written by a manager of its own that is gone afterwards.
  void SaveForDefaultUser(int unlockStage) {
    // The id set here has to be the one the boot picks for its default user, otherwise the boot
    // would not find this save.
    Load(std::string(R"({"objects":[{"name":"Writer","components":[{"type":"GameDataManager",
        "gameDataEncryptKey":")") + kKey + R"(","gameDataEncryptIV":")" + kIV + R"("}]}]})");
    auto* dm = On<GameDataManager>("Writer");
    ASSERT_TRUE(dm && dm->SetID("yl123"));
    dm->GameData.unlockStage = unlockStage;
    for (int i = 0; i < 10; ++i)
      dm->GameData.list_achievements.push_back({std::uint8_t(101 + i), 1, std::uint8_t(i), 0});
    ASSERT_TRUE(dm->SaveData());
    // Removes the writer and its singleton, so that a stage of 6 seen later can only have come
    // from the file.
    yl::World::Get().Reset();
    GameDataManager::ResetSingleton();
  }
  static std::string Chapter() {
    return R"({"objects":[{"name":"Rig","components":[{"type":"SceneStandIn","bootTemplate":"boot",
        "uiTemplate":"ui","handbookTemplate":""}]},{"name":"Script","components":[{"type":"Waker"}]}]})";
  }
};

TEST_F(StandInTest, AloneItBootsTheManagersAndTheUIBeforeTheSceneWakesUp) {
  SaveForDefaultUser(6);
  int inits = 0;
  // Subscribed before loading, as the boot begins during the load. The event is static and the
  // callback refers to a local variable, so it is unsubscribed at the end of the test.
  int sub = GameManager::OnGameInit.Subscribe([&] { ++inits; });
  Load(Chapter());
  EXPECT_TRUE(Waker::sawGame);
  EXPECT_TRUE(Waker::sawRoot);
  EXPECT_TRUE(Waker::sawManagersReady) << "packages, character library and audio are ready when the scene wakes";
  EXPECT_EQ(Waker::unlockStage, 6) << "the default user's save is loaded";
  // The managers are ready at Awake, but the rest of the boot, such as the configuration, may take
  // these few frames.
  Step(5);
  GameManager* gm = GameManager::Ins();
  ASSERT_TRUE(gm);
  EXPECT_TRUE(gm->IsInitDown) << "the boot went on to the configuration and finished";
  EXPECT_EQ(inits, 1);
  EXPECT_NE(GameManager::AppConfig(), nullptr);
  EXPECT_EQ(gm->WordManager<CountingManager>()->inits, 1) << "the boot leaves a ready manager alone";
  EXPECT_EQ(gm->AudioManager<CountingManager>()->inits, 1);
  EXPECT_TRUE(UI_Manager::Current()->IsInitDown());
  GameManager::OnGameInit.Unsubscribe(sub);
}

TEST_F(StandInTest, AfterARealBootItLeavesEverythingAsItIs) {
  Load(R"({"objects":[{"name":"RealGame","components":[{"type":"GameManager","dontDestroyOnLoad":true}]}]})");
  Load(Chapter());
  EXPECT_TRUE(Waker::sawGame);
  EXPECT_FALSE(Waker::sawRoot) << "no overlay UI of its own";
  EXPECT_EQ(yl::FindObjectsOfType<GameManager>(true).size(), 1u);
  EXPECT_EQ(yl::World::Get().Find("GameManager", true), nullptr);
}

// The stand-in boots what the boot scene boots: the same managers with the same settings, only the
// record a new user starts with may differ.
TEST(StandInContent, TheStandInBootTemplateMatchesTheBootScene) {
  auto read = [](const char* rel) {
    return nlohmann::json::parse(*yl::Files::ReadText(std::string(YENLO_SOURCE_DIR "/content/") + rel));
  };
  nlohmann::json boot = read("scenes/00_1GameInit.json");
  nlohmann::json standIn = read("templates/stages/standalone_boot.json")["object"];
  // Maps each component type found on the root's children to its settings. Each component is
  // copied before the two record fields are erased, so the parsed document is unchanged. The
  // root's own components are not part of the comparison.
  auto managers = [](const nlohmann::json& root) {
    std::map<std::string, nlohmann::json> out;
    for (auto& child : root["children"])
      for (auto c : child["components"]) {
        for (const char* record : {"GameData", "NewGameData"}) c.erase(record);
        out[c["type"].get<std::string>()] = c;
      }
    return out;
  };
  nlohmann::json bootRoot;
  for (auto& o : boot["objects"])
    if (o.value("name", "") == "GameManager") bootRoot = o;
  ASSERT_FALSE(bootRoot.is_null());
  auto want = managers(bootRoot), got = managers(standIn);
  want.erase("SDKManager");  // the platform login, which a scene opened alone does without
  // Compares in one direction: what the boot scene has, the template must have with equal
  // settings, while an extra manager in the template is not reported. The count comes first
  // because got[type] would insert an empty entry for a missing type.
  for (auto& [type, settings] : want) {
    ASSERT_TRUE(got.count(type)) << type;
    EXPECT_EQ(got[type], settings) << type;
  }
}

}  // namespace
