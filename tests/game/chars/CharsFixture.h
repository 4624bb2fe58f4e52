/*
 * Gives tests a clean headless engine over a temporary folder and a way to count its log lines.
 * SetUp resets the shared engine state and creates the folders; a test then writes source files,
 * packs them into an encrypted package, loads the boot scene and initialises the library, in that
 * order. The package and the scene use the same key unless a test passes another one to
 * LoadBootScene.
 */
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"

// Engine log lines seen while a test runs.
struct CharsLog {
  // Guards lines, so a message logged from another thread cannot clash with Count.
  std::mutex mu;
  std::vector<std::pair<yl::LogType, std::string>> lines;
  int id;
  // The listener captures this, so the object must stay where it was built; the mutex member
  // already rules out copying and moving.
  CharsLog() {
    id = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      std::lock_guard lk(mu);
      lines.emplace_back(t, m);
    });
  }
  // Must unregister before the members go, or a later log line would write into a destroyed
  // object.
  ~CharsLog() { yl::Logger::RemoveListener(id); }
  // Matches needle anywhere in the message, so an empty one counts every line of that type.
  int Count(yl::LogType t, const std::string& needle) {
    std::lock_guard lk(mu);
    int n = 0;
    for (auto& [tt, m] : lines)
      if (tt == t && m.find(needle) != std::string::npos) ++n;
    return n;
  }
};

// A headless engine over a temporary data folder, with helpers to write a "word" package and a boot
// scene holding GameManager, ABManager and the library.
class CharsTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "test-word-key";

  void SetUp() override {
    // The resets below clear process-wide state, which would otherwise carry over from the
    // previous test in the same run.
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    yl::AssetPackage::SetDecryptionKey("");
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    yl::Time::Reset();
    // The process id keeps parallel test processes apart, and the test name separates the tests
    // within one. Leftovers under the same path are deleted before use.
    dir = std::filesystem::temp_directory_path() /
          ("yl_chars_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data/assetbundle");
    std::filesystem::create_directories(dir / "data/scenes");
    std::filesystem::create_directories(dir / "save");
    std::filesystem::create_directories(dir / "work");
    Configure((dir / "data").string());
  }
  void TearDown() override {
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    yl::AssetPackage::SetDecryptionKey("");
    std::filesystem::remove_all(dir);
  }
  // Takes only the data folder as a parameter: saves and scenes stay in the temporary folder
  // whatever a test passes. Needs dir to be set.
  void Configure(const std::string& dataDir) {
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.saveDir = (dir / "save").string();
    yl::Engine::Get().Configure(o);
    yl::World::Get().SetScenesDir((dir / "data/scenes").string());
  }
  // Advances by a fixed step regardless of real time, so 60 frames are one second of engine time.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) yl::Engine::Get().Frame(1.f / 60.f);
  }

  // A w x h picture in one colour, as PNG bytes in a file under work/.
  std::string MakePng(const std::string& name, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 20, 20, 20, 255));
    std::string path = (dir / "work" / (name + ".png")).string();
    // A failed save fails the test but still returns the path.
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return path;
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = (dir / "work" / name).string();
    // The unnamed stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // entries: entry name (with extension) -> file path; every entry encrypted with kKey.
  void WritePackage(const std::map<std::string, std::string>& entries, const std::string& name = "word") {
    std::string out = (dir / "data/assetbundle" / name).string();
    int err = 0;
    // Truncating lets a test write the same package again without keeping old entries.
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // An ASSERT leaves just this helper; the calling test runs on unless it checks for fatal
    // failures.
    ASSERT_NE(za, nullptr);
    for (auto& [entry, path] : entries) {
      // libzip reads the source when the archive is closed, so the files must still exist at
      // zip_close.
      zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
      ASSERT_NE(src, nullptr);
      zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
      ASSERT_GE(idx, 0) << zip_strerror(za);
      ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, kKey), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
  }
  // The boot objects: GameManager referring to ABManager (with the package key) and the library.
  void LoadBootScene(const std::string& key = kKey) {
    // The key is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    std::string text = R"({"objects": [
      {"id": "GameManager", "name": "GameManager", "components": [
        {"type": "GameManager", "AbManager": "ABManager", "WordManager": "WordLibraryManager"}],
       "children": [
        {"id": "ABManager", "name": "ABManager", "components": [
          {"type": "ABManager", "abEncryptKey": ")" + key + R"(", "datapathType": 1}]},
        {"id": "WordLibraryManager", "name": "WordLibraryManager", "components": [
          {"type": "WordLibraryManager"}]}]}]})";
    std::ofstream(dir / "data/scenes/boot.json") << text;
    ASSERT_TRUE(yl::World::Get().LoadSceneNow("boot"));
  }
  // ABManager and the library initialised the way the boot does it.
  WordLibraryManager* InitLibrary() {
    // Needs LoadBootScene first. ASSERT cannot be used in a function that returns a value, hence
    // EXPECT followed by an explicit null return.
    GameManager* gm = GameManager::Ins();
    EXPECT_NE(gm, nullptr);
    if (!gm) return nullptr;
    EXPECT_NE(gm->AbManager(), nullptr);
    if (!gm->AbManager()) return nullptr;
    // The package manager is initialised before the library, so the key and package access are set
    // up first.
    gm->AbManager()->Init();
    auto* lib = gm->WordManager();
    EXPECT_NE(lib, nullptr);
    if (lib) lib->Init();
    return lib;
  }

  std::filesystem::path dir;
};
