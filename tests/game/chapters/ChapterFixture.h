#pragma once
// A chapter scene without art: the run's overlay UI (event system, UI root, screen fade) and the
// save manager from a boot scene, then a scene holding a small chapter script and whatever the
// test adds. The stage selection scene is a stub that only marks its arrival.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/Global_UIManager.h"
#include "game/flow/SceneManagerBase.h"
#include "game/flow/ScreenFadeUI.h"
#include "game/save/GameDataManager.h"
#include "game/save/SaveCodec.h"
#include "game/ui/UI_Manager.h"
#include "tests/game/core/GameFixture.h"

// A chapter with an opening cutscene of `cutscene` seconds (none when negative) that notes when
// its hooks run.
class TestChapter : public SceneManagerBase {
 public:
  float cutscene = -1;
  std::vector<std::string> noTrans;  // handed to SetOnCloneNewWordCantTranstion when the scene starts
  int inits = 0, skips = 0, ends = 0;
  float initAt = -1, endAt = -1;

  void OnInitLoadScene() override {
    ++inits;
    initAt = yl::Time::time;
    if (!noTrans.empty()) SetOnCloneNewWordCantTranstion(noTrans);
  }
  void OnStartSkipFrame() override { ++skips; }
  void CustomCutscenes() override {
    if (cutscene < 0) {
      SceneManagerBase::CustomCutscenes();
      return;
    }
    isCutscenesEnd = false;
    yl::Ref<TestChapter> self(this);
    yl::AttachTimer(this, cutscene, [self] {
      if (self) self->isCutscenesEnd = true;
    });
  }
  void OnEndCutscenes() override {
    ++ends;
    endAt = yl::Time::time;
    SceneManagerBase::OnEndCutscenes();
  }
  void ReadSettings(yl::SettingsReader& r) override {
    SceneManagerBase::ReadSettings(r);
    r.Read("cutscene", cutscene);
    r.Read("noTrans", noTrans);
  }
};

inline const std::string kTestSaveKey = "ch4pter-save-key";
inline const std::string kTestSaveIV = "ch4pter-save-iv!";

// Ten achievements 101..110 as the save needs them; 106 (the furthest chapter) with the given
// progress and target.
inline GameData ChapterRecord(int progress106, int target106) {
  GameData d;
  d.unlockStage = 8;
  d.playingStage = 3;
  d.memory = 2;
  d.list_SPZWords = {"笔"};
  for (int i = 0; i < 10; ++i) {
    int id = 101 + i;
    AchievementData a{std::uint8_t(id), i == 8 ? 1111 : 4, std::uint8_t(0), 0};
    if (id == SceneManagerBase::kFurthestChapterAchievement) {
      a.targetValue = target106;
      a.progress = progress106;
    }
    d.list_achievements.push_back(a);
  }
  return d;
}

inline const AchievementData* Find(const GameData& d, int id) {
  for (auto& a : d.list_achievements)
    if (a.ID == id) return &a;
  return nullptr;
}

class ChapterTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    GameDataManager::ResetSingleton();
    ScreenFadeUI::ResetSingleton();
    Write("data/scenes/00_4StageSelect.json", R"({"objects": [{"name": "StageSelectMarker"}]})");
    stageLoads = 0;
    loadSub = yl::World::Get().sceneLoaded.Subscribe([this](const std::string& n) {
      if (n == SceneManagerBase::kStageSelectScene) ++stageLoads;
    });
  }
  void TearDown() override {
    yl::World::Get().sceneLoaded.Unsubscribe(loadSub);
    GameTest::TearDown();
    GameDataManager::ResetSingleton();
    ScreenFadeUI::ResetSingleton();
  }

  // The run's overlay and save manager, kept across scene loads as at boot; the save on disk
  // holds `record`.
  void Boot(const GameData& record) {
    ASSERT_TRUE(LoadScene("boot", R"({"objects": [
      {"id": "global", "name": "GlobalUI", "components": [
        {"type": "Global_UIManager", "UIManager": "uiroot", "globalCanvas": "canvas", "eventSystem": "es"}],
       "children": [
        {"id": "es", "name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"id": "uiroot", "name": "UIRoot", "components": [{"type": "RectTransform", "stretch": true},
            {"type": "UI_Manager", "cg_Panel": "corner"}],
           "children": [{"id": "corner", "name": "Corner", "components": [{"type": "RectTransform", "stretch": true},
             {"type": "CanvasGroup", "alpha": 0, "interactable": false, "blocksRaycasts": false}]}]},
          {"id": "fade", "name": "ScreenFade", "components": [{"type": "RectTransform", "stretch": true},
            {"type": "Image", "color": "#00000000", "raycastTarget": false}, {"type": "ScreenFadeUI", "fadeUI": "fade"}]}]}]},
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager", "dontDestroyOnLoad": true,
        "gameDataEncryptKey": ")" + kTestSaveKey + R"(", "gameDataEncryptIV": ")" + kTestSaveIV + R"("}]}]})"));
    dm = yl::FindObjectOfType<GameDataManager>(true);
    ASSERT_TRUE(dm);
    dm->NewGameData = record;
    ASSERT_TRUE(dm->SetID("yl123"));
    dm->GameData = record;
    ASSERT_TRUE(dm->SaveData());
    savedBytes = Bytes();
    ASSERT_FALSE(savedBytes.empty());
    ui = UI_Manager::Current();
    ASSERT_TRUE(ui);
    es = yl::FindObjectOfType<yl::EventSystem>(true);
    ASSERT_TRUE(es);
    fade = yl::FindObjectOfType<ScreenFadeUI>(true);
    ASSERT_TRUE(fade && fade->fadeUI);
  }

  // The chapter scene: the script with `settings` merged over its defaults, plus `extra` objects.
  void Chapter(const nlohmann::json& settings, const nlohmann::json& extra = nlohmann::json::array()) {
    nlohmann::json script = {{"type", "TestChapter"}, {"stageIndex", 7}, {"coverColor", "#f3ecdcff"}};
    if (settings.is_object()) script.update(settings);
    nlohmann::json objects = extra;
    objects.push_back({{"id", "chapter"}, {"name", "SceneManager_Test"}, {"components", {script}}});
    ASSERT_TRUE(LoadScene("chapter", nlohmann::json{{"objects", objects}}.dump()));
    ch = yl::FindObjectOfType<TestChapter>(true);
    ASSERT_TRUE(ch);
    ASSERT_EQ(SceneManagerBase::Ins(), ch);
  }

  std::vector<unsigned char> Bytes() { return yl::Files::ReadBytes(dm->DataPath()).value_or(std::vector<unsigned char>{}); }
  // The record on disk, read afresh.
  GameData OnDisk() {
    std::vector<unsigned char> b = Bytes();
    return SaveCodec::Decode(std::span<const std::uint8_t>(b.data(), b.size()), kTestSaveKey, kTestSaveIV);
  }
  bool AtStageSelect() { return yl::World::Get().Find("StageSelectMarker") != nullptr; }
  bool InputOn() { return es->enabled(); }
  // Frames until the chapter hands control back, at most `limit` seconds.
  void RunOpening(float limit = 6) {
    for (int i = 0; i < int(limit * 60) && ch->ends == 0; ++i) Step();
    ASSERT_EQ(ch->ends, 1) << "the opening never ended";
  }

  GameDataManager* dm = nullptr;
  UI_Manager* ui = nullptr;
  yl::EventSystem* es = nullptr;
  ScreenFadeUI* fade = nullptr;
  TestChapter* ch = nullptr;
  std::vector<unsigned char> savedBytes;
  int stageLoads = 0;
  int loadSub = 0;
};
