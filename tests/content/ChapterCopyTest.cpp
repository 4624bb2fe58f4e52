// A real chapter scene with one key spelled the usual way instead of the documented way: the load
// names that key and reports failure, where the shipped scene loads clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

namespace {

// Each test gets an empty world over the shipped data, a save folder of its own, and the error
// messages logged meanwhile.
class ChapterCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    // The process id keeps parallel runs out of each other's folder.
    save = std::filesystem::temp_directory_path() / ("yl_chapter_copy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(save);
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = YENLO_DATA_DIR;
    o.saveDir = save.string();
    yl::Engine::Get().Configure(o);
    yl::World::Get().Reset();
    logId = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      if (t == yl::LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    // The listener captures this fixture, so it has to be removed before the fixture goes.
    yl::Logger::RemoveListener(logId);
    yl::World::Get().Reset();
    std::filesystem::remove_all(save);
  }
  // A missing file yields an empty string, which the search for the key in the test then catches.
  static std::string Shipped(const std::string& name) {
    std::ifstream f(std::string(YENLO_DATA_DIR) + "/scenes/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path save;
  std::vector<std::string> errors;
  int logId = 0;
};

TEST_F(ChapterCopyTest, TheDreamChapterWithItsDirectorKeyRespelledNamesTheKey) {
  std::string text = Shipped("01_Rumeng.json");
  ASSERT_NE(text.find("\"playableDieector\""), std::string::npos);
  EXPECT_TRUE(yl::SceneLoader::LoadText(text, yl::World::Get().ActiveScene(), "01_Rumeng.json"))
      << (errors.empty() ? "" : errors.front());

  // World and messages are emptied so that what is checked next comes from the altered text alone.
  yl::World::Get().Reset();
  errors.clear();
  // 18 is the key's 16 letters plus its two quotes; just the first occurrence is replaced.
  text.replace(text.find("\"playableDieector\""), 18, "\"playableDirector\"");
  EXPECT_FALSE(yl::SceneLoader::LoadText(text, yl::World::Get().ActiveScene(), "01_Rumeng.json"));
  std::vector<std::string> content;
  // Messages without the scene's prefix are ignored; those with it must be exactly the one below.
  for (auto& e : errors)
    if (e.rfind("01_Rumeng.json: ", 0) == 0) content.push_back(e);
  EXPECT_EQ(content, std::vector<std::string>{
                         "01_Rumeng.json: object \"SceneManager_Rumeng\": SceneManager_Rumeng: unknown key "
                         "\"playableDirector\" (did you mean \"playableDieector\"?)"});
  EXPECT_NE(yl::World::Get().Find("SceneManager_Rumeng"), nullptr) << "the rest of the chapter is built";
}

}  // namespace
