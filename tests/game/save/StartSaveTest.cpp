#include <fstream>

#include "engine/driver/Driver.h"
#include "game/save/GameDataManager.h"
#include "game/save/SaveCodec.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/save/SaveFixture.h"

namespace {

// A start save (the --start-save flag, the driver's "save") becomes the user's save file at the
// next load, whichever path leads there.
class StartSaveTest : public GameTest {
 protected:
  GameDataManager* m = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    GameDataManager::ResetSingleton();
    GameDataManager::ClearStartSave();
    m = NewManager();
  }
  void TearDown() override {
    GameDataManager::ClearStartSave();
    GameTest::TearDown();
  }
  GameDataManager* NewManager() {
    auto* dm = yl::GameObject::Create("dm")->AddComponent<GameDataManager>();
    ConfigureSaveManager(*dm);
    EXPECT_TRUE(dm->SetID("yl123"));
    return dm;
  }
  std::string Seed(const std::string& json, const std::string& name = "seed.json") {
    std::string path = (dir / name).string();
    std::ofstream(path) << json;
    return path;
  }
  std::string SavePath() const { return (dir / "save" / "yl123.data").string(); }
  GameData OnDisk() {
    auto bytes = yl::Files::ReadBytes(SavePath());
    EXPECT_TRUE(bytes);
    return bytes ? SaveCodec::Decode(*bytes, kSaveKey, kSaveIV) : GameData{};
  }
  void WriteRecord(const GameData& d) {
    auto bytes = SaveCodec::Encode(d, kSaveKey, kSaveIV);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(yl::Files::WriteAtomic(SavePath(), bytes->data(), bytes->size()));
  }
};

TEST_F(StartSaveTest, TheSeededRecordIsWhatTheGameThenHasOverAnEmptyOrAnOlderSave) {
  // Fields the seed leaves out come from the template; characters may be codes.
  GameData want = TemplateRecord();
  want.unlockStage = 2;
  want.playingStage = -3;
  want.list_SPZWords = {"笔", "毡"};
  for (bool older : {false, true}) {
    std::filesystem::remove(SavePath());
    if (older) WriteRecord(RecordFor(4));
    std::string err;
    ASSERT_TRUE(GameDataManager::SetStartSave(
        Seed(R"({"unlockStage": 2, "playingStage": -3, "list_SPZWords": ["笔", 27617]})"), err))
        << err;
    auto* dm = NewManager();
    ASSERT_TRUE(dm->LoadData());
    EXPECT_EQ(dm->GameData, want) << (older ? "over an older save" : "in an empty folder");
    EXPECT_EQ(OnDisk(), want);
    EXPECT_FALSE(GameDataManager::HasStartSave());

    // Once per run: what the game saves afterwards is what the next load reads.
    dm->GameData.memory = 7;
    ASSERT_TRUE(dm->SaveData());
    auto* later = NewManager();
    ASSERT_TRUE(later->LoadData());
    EXPECT_EQ(later->GameData.memory, 7);
  }
}

TEST_F(StartSaveTest, ABadSeedIsAnErrorAndOverwritesNothing) {
  WriteRecord(RecordFor(3));
  auto before = yl::Files::ReadBytes(SavePath());
  std::string good = Seed(R"({"unlockStage": 5})", "good.json");
  struct Case {
    std::string json;  // empty: no such file
    const char* says;
  } cases[] = {
      {"", "cannot read"},
      {"{\"unlockStage\": 2", "not a save record"},
      {"[1, 2]", "not a JSON object"},
      {R"({"unlockStag": 2})", "\"unlockStag\" is not a field"},
      {R"({"unlockStage": "two"})", "not a save record"},
      {R"({"list_SPZWords": ["笔笔"]})", "not a save record"},
      {R"({"list_achievements": [{"ID": 1}, {"ID": 2}]})", "缺少第9项"},
  };
  for (auto& c : cases) {
    std::string err;
    ASSERT_TRUE(GameDataManager::SetStartSave(good, err)) << err;
    std::string file = c.json.empty() ? (dir / "none.json").string() : Seed(c.json);
    // A refused seed also drops the one that was pending.
    EXPECT_FALSE(GameDataManager::SetStartSave(file, err)) << c.json;
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.json << ": " << err;
    EXPECT_FALSE(GameDataManager::HasStartSave());
    auto* dm = NewManager();
    ASSERT_TRUE(dm->LoadData());
    EXPECT_TRUE(IsRecordFor(dm->GameData, 3)) << c.json;
    EXPECT_EQ(yl::Files::ReadBytes(SavePath()), before) << c.json;
  }

  // A seed that only the template could complete, with a template too short for it.
  LogCapture log;
  std::string err;
  ASSERT_TRUE(GameDataManager::SetStartSave(good, err)) << err;
  auto* dm = NewManager();
  dm->NewGameData.list_achievements.resize(3);
  ASSERT_TRUE(dm->LoadData());
  EXPECT_TRUE(IsRecordFor(dm->GameData, 3));
  EXPECT_EQ(yl::Files::ReadBytes(SavePath()), before);
  ASSERT_EQ(log.Of(yl::LogType::Error).size(), 1u);
  EXPECT_NE(log.Of(yl::LogType::Error)[0].find("起始存档"), std::string::npos);
}

// The driver's "save FILE" is the same seed, named in a script relative to it and taken before the
// first scene; a bad one stops the script from loading.
TEST_F(StartSaveTest, TheDriversSaveCommandSeedsBeforeTheScriptRuns) {
  std::filesystem::create_directories(dir / "play");
  std::ofstream(dir / "play" / "start.json") << R"({"playingStage": 1, "unlockStage": 2})";
  yl::DriverSystem driver;
  std::string err, script = (dir / "play" / "run.drive").string();
  ASSERT_TRUE(driver.Load("save start.json\nwait frames 1\n", script, err)) << err;
  ASSERT_TRUE(GameDataManager::HasStartSave());
  ASSERT_TRUE(m->LoadData());
  EXPECT_EQ(m->GameData.unlockStage, 2);
  EXPECT_EQ(m->GameData.playingStage, 1);

  EXPECT_FALSE(driver.Load("save missing.json\n", script, err));
  EXPECT_NE(err.find("run.drive:1:"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
  EXPECT_FALSE(driver.Load("wait 1\nsave start.json\n", script, err));
  EXPECT_FALSE(GameDataManager::HasStartSave());
}

}  // namespace
