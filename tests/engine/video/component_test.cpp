/*
 * Checks the video component as a scene uses it: built from scene text, it opens its film, starts
 * by itself or on request, raises its end event, and reports a film it cannot find. A one-second
 * film with sound is made once for the suite; each test loads a scene and steps fixed 1/60 s
 * frames to chosen moments. The world and clock are reset per test, while the engine keeps its
 * audio system.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace yl;

namespace {

class FilmComponent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("yl_video_comp_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -t 1 -i testsrc=size=64x48:rate=10 "
                      "-f lavfi -t 1 -i sine=frequency=440:sample_rate=22050 -c:v libtheora -c:a libvorbis " +
                      (dir / "intro.ogv").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    Logger::SetQuiet(true);
    World::Get().Reset();
    Time::Reset();
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine::Get().Configure(o);
    // The engine outlives each test and is not shut down here, so the flag stops the second test
    // from adding a second audio system.
    static bool added = false;
    if (!added) {
      Engine::Get().AddSystem(std::make_unique<AudioEngineSystem>());
      added = true;
    }
  }
  void TearDown() override { World::Get().Reset(); }
  // `fields` is pasted in after a comma, so it must hold at least one JSON member and no trailing
  // comma.
  VideoPlayer* Load(const std::string& fields) {
    std::string text = R"({"objects": [{"id": "v", "name": "PV", "components": [{"type": "VideoPlayer", )" +
                       fields + "}]}]}";
    EXPECT_TRUE(SceneLoader::LoadText(text, World::Get().ActiveScene(), "film.json"));
    return World::Get().FindObjectOfType<VideoPlayer>();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  static inline fs::path dir;
};

}  // namespace

TEST_F(FilmComponent, PlaysFromTheSceneToItsEndEventWithSound) {
  auto* v = Load(R"("film": "intro.ogv", "group": "Music")");
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->isPrepared());
  int ends = 0;
  v->onEnd += [&](VideoPlayer* p) {
    EXPECT_EQ(p, v);
    ++ends;
  };
  Step(1);
  EXPECT_TRUE(v->isPlaying());
  ASSERT_TRUE(v->Playback().Sound());
  EXPECT_TRUE(v->Playback().Sound()->IsPlaying());
  EXPECT_EQ(v->Playback().Sound()->Group()->Name(), "Music");
  // 58 frames so far are about 0.97 s, just short of the film's end; the next 5 make 1.05 s, just
  // past it.
  Step(57);
  EXPECT_EQ(ends, 0);
  Step(5);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(v->FramesShown(), 10);
  EXPECT_FALSE(v->Playback().Sound()->IsPlaying());
}

TEST_F(FilmComponent, SkipActionAndAMissingFilm) {
  auto* v = Load(R"("film": "intro.ogv", "playOnAwake": false)");
  ASSERT_TRUE(v);
  int ends = 0;
  v->onEnd += [&](VideoPlayer*) { ++ends; };
  Step(3);
  EXPECT_FALSE(v->isPlaying());
  v->Play();
  Step(3);
  EXPECT_TRUE(v->InvokeAction("Skip", {}));
  // No step in between: the skip raises the end event before InvokeAction returns.
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(v->isPlaying());

  World::Get().Reset();
  std::vector<std::string> errors;
  int id = Logger::AddListener([&](LogType t, const std::string& m, const std::string&) {
    if (t == LogType::Error) errors.push_back(m);
  });
  auto* missing = Load(R"("film": "nope.ogv")");
  // The listener writes to a local vector, so it is removed before that goes away. The error must
  // therefore be logged during the load itself.
  Logger::RemoveListener(id);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->isPrepared());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("nope.ogv"), std::string::npos);
  Step(2);
  EXPECT_FALSE(missing->isPlaying());
}
