/*
 * Runs the AudioSource component inside a headless engine, from scene JSON down to the shared
 * mixer. Load puts a component's fields into a one-object scene, Step advances whole engine
 * frames, and the tests then look at the component, its mixer source and the logged errors. The
 * engine, world, mixer and clip cache live on from test to test, so the world is reset around each
 * test and changed volumes or budgets are put back by hand.
 */
#include "WavFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace yl;

namespace {

// A headless engine whose loop ticks the mixer; clips live in a temp data folder.
class AudioComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetQuiet(true);
    World::Get().Reset();
    Time::Reset();
    dir = fs::temp_directory_path() / ("yl_audio_comp_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine::Get().Configure(o);
    // The engine is one per process and keeps its systems, so the mixer's system is added by the
    // first test only; adding it again would tick the audio more than once per frame.
    static bool added = false;
    if (!added) {
      Engine::Get().AddSystem(std::make_unique<AudioEngineSystem>());
      added = true;
    }
    auto wav = yltest::SineWav(2.0);
    std::ofstream(dir / "tone.wav", std::ios::binary).write(reinterpret_cast<char*>(wav.data()), wav.size());
    // The listener captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    logId = Logger::AddListener([this](LogType t, const std::string& m, const std::string&) {
      if (t == LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    Logger::RemoveListener(logId);
    World::Get().Reset();
    fs::remove_all(dir);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  // The fields are spliced in after a comma, so they must hold at least one key. The returned
  // pointer belongs to the world and is not to be used after a reset.
  AudioSource* Load(const std::string& fields) {
    std::string text = R"({"objects": [{"id": "m", "name": "Music", "components": [{"type": "AudioSource", )" +
                       fields + "}]}]}";
    EXPECT_TRUE(SceneLoader::LoadText(text, World::Get().ActiveScene(), "audio.json"));
    return World::Get().FindObjectOfType<AudioSource>();
  }
  fs::path dir;
  std::vector<std::string> errors;
  int logId = 0;
};

}  // namespace

TEST_F(AudioComponent, SceneSettingsReachTheMixerAndTheClipEndsOnGameTime) {
  auto* a = Load(R"("clip": "tone.wav", "volume": 0.5, "pitch": 1.0, "group": "Music")");
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->clip());
  Step(1);
  EXPECT_TRUE(a->isPlaying());  // playOnAwake by default
  Audio::Mixer().Group("Music")->SetVolume(0.5f);
  // Component volume 0.5 times group volume 0.5 is 0.25.
  EXPECT_NEAR(a->Source()->EffectiveGain(), 0.25f, 1e-6);
  EXPECT_EQ(a->Source()->Group()->Name(), "Music");

  // With the first frame this makes 111 frames, or 1.85 s of a 2 s clip; 15 more reach 2.1 s.
  Step(110);
  EXPECT_TRUE(a->isPlaying());
  Step(15);
  EXPECT_FALSE(a->isPlaying());
  // The mixer is shared, so the group goes back to full volume for the tests that follow.
  Audio::Mixer().Group("Music")->SetVolume(1.0f);
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioComponent, DisablingStopsAndEnablingPlaysAgain) {
  auto* a = Load(R"("clip": "tone.wav", "loop": true)");
  ASSERT_TRUE(a);
  Step(30);
  EXPECT_TRUE(a->isPlaying());
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  a->gameObject()->SetActive(true);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(a->time(), 0.0, 1e-6);  // from the start
  // 200 frames are about 3.3 s, well past the 2 s clip.
  Step(200);
  EXPECT_TRUE(a->isPlaying());  // looping past the clip's end

  // Destroyed with the object: the sound ends with it.
  SoundSource* before = a->Source();
  ASSERT_TRUE(before);
  World::Get().MarkDestroy(a->gameObject());
  // Marking only schedules the destruction; a frame has to run before the object is gone.
  Step(1);
  EXPECT_FALSE(World::Get().FindObjectOfType<AudioSource>(true));
}

TEST_F(AudioComponent, NoPlayOnAwakeAndBadSettingsAreReported) {
  auto* quiet = Load(R"("clip": "tone.wav", "playOnAwake": false)");
  ASSERT_TRUE(quiet);
  Step(2);
  EXPECT_FALSE(quiet->isPlaying());
  // Actions are called by name, the way scene data does it; the result tells whether the name was
  // known.
  EXPECT_TRUE(quiet->InvokeAction("Play", {}));
  EXPECT_TRUE(quiet->isPlaying());
  EXPECT_FALSE(quiet->InvokeAction("Explode", {}));

  errors.clear();
  World::Get().Reset();
  auto* bad = Load(R"("clip": "missing.ogg", "group": "NoSuchGroup")");
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->clip());
  EXPECT_EQ(errors.size(), 2u) << "missing clip and unknown group each get a line";
  Step(2);
  bad->Play();  // nothing to play, nothing breaks
  EXPECT_FALSE(bad->isPlaying());
}

TEST_F(AudioComponent, ClipsAreDecodedOnceAndKeptForTheNextVisitWithinTheBudget) {
  // A weak pointer watches the clip without owning it, so whether it stays alive is up to the
  // scene and the cache. The raw pointer below serves for comparing identity.
  std::weak_ptr<AudioClip> held = Load(R"("clip": "tone.wav")")->clip();
  const AudioClip* first = held.lock().get();
  ASSERT_TRUE(first);
  // Asked for again while in use, and from code: the same clip, not a second decode.
  EXPECT_EQ(Audio::LoadClip("tone.wav").get(), first);
  EXPECT_NE(Audio::LoadClip("tone.wav", true).get(), first) << "a stream is its own clip";

  // The scene goes; coming back finds the clip kept.
  World::Get().Reset();
  auto* again = Load(R"("clip": "tone.wav")");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->clip().get(), first);
  Step(1);
  EXPECT_TRUE(again->isPlaying());
  ASSERT_FALSE(again->clip()->Samples().empty());
  EXPECT_GE(Audio::KeptClipBytes(), again->clip()->MemoryBytes());

  // With no room to keep it, the next visit decodes a fresh one, and it still plays.
  World::Get().Reset();
  // The decoded tone takes 88200 bytes, so a 1000-byte budget cannot keep it. The world is reset
  // first, because a clip still used by a scene would stay alive whatever the budget.
  Audio::SetClipBudget(1000);
  EXPECT_LE(Audio::KeptClipBytes(), 1000u);
  EXPECT_TRUE(held.expired());
  auto* fresh = Load(R"("clip": "tone.wav")");
  ASSERT_TRUE(fresh && fresh->clip());
  EXPECT_EQ(fresh->clip()->Samples().size(), size_t(2.0 * 22050));
  Step(1);
  EXPECT_TRUE(fresh->isPlaying());
  // The budget is static and would otherwise stay tiny for later tests.
  Audio::SetClipBudget(Audio::kDefaultClipBudget);
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioComponent, LongMusicAskedForDecodedIsStreamedAndStillLoopsAndPlays) {
  // 30 s of stereo at 22 kHz: a 2.6 MB file, far past what is decoded whole.
  auto wav = yltest::SineWav(30.0, 22050, 2);
  // Guards the premise: if the threshold were raised above this file's size, the streamed case
  // would no longer test anything.
  ASSERT_GT(wav.size(), Audio::kStreamAboveBytes);
  std::ofstream(dir / "music.wav", std::ios::binary).write(reinterpret_cast<char*>(wav.data()), wav.size());
  struct Case {
    const char* clip;
    bool streamed;
  } cases[] = {{"music.wav", true}, {"tone.wav", false}};
  for (const Case& c : cases) {
    // Without the reset, Load could find the previous case's source instead of the new one.
    World::Get().Reset();
    auto* src = Load(std::string(R"("loop": true, "clip": ")") + c.clip + "\"");
    ASSERT_TRUE(src && src->clip()) << c.clip;
    EXPECT_EQ(src->clip()->IsStreaming(), c.streamed) << c.clip;
    EXPECT_EQ(Audio::LoadClip(c.clip).get(), src->clip().get()) << c.clip << ": found again, not loaded twice";
    Step(2);
    EXPECT_TRUE(src->isPlaying()) << c.clip;
  }
  World::Get().Reset();
  auto music = Audio::LoadClip("music.wav");
  EXPECT_NEAR(music->Length(), 30.0, 0.01);
  EXPECT_LT(music->MemoryBytes(), wav.size() + 1024) << "its samples are not held";
  EXPECT_TRUE(errors.empty());
}
