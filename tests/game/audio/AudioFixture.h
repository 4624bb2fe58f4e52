#pragma once
// A headless run with the mixer ticking on game time, a preference file in the save folder and
// generated clips in the data folder.
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/AudioManager.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/game/core/GameFixture.h"

class AudioTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    yl::Audio::Shutdown();
    if (!yl::Engine::Get().GetSystem<yl::AudioEngineSystem>())
      yl::Engine::Get().AddSystem(std::make_unique<yl::AudioEngineSystem>());
    yl::Prefs::Open((dir / "save").string());
    AudioManager::ResetSingleton();
    yl::Random::Seed(7);
    elapsed = 0;
  }
  void TearDown() override {
    GameTest::TearDown();
    yl::Audio::Shutdown();
  }
  // A sine clip of `seconds` written as data/<name>.
  std::shared_ptr<yl::AudioClip> Clip(const std::string& name, double seconds) {
    auto wav = yltest::SineWav(seconds);
    Write("data/" + name, std::string(wav.begin(), wav.end()));
    auto c = yl::Audio::LoadClip(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  // The boot scene's manager object with the given extra settings, initialised.
  AudioManager* Manager(const std::string& fields = "", bool init = true) {
    std::string text = R"({"objects": [{"id": "am", "name": "AudioManager", "components": [{"type": "AudioManager")" +
                       (fields.empty() ? "" : ", " + fields) + "}]}]}";
    EXPECT_TRUE(LoadScene("boot", text));
    auto* m = AudioManager::Ins();
    if (m && init) m->Init();
    return m;
  }
  // Runs frames until `t` seconds have passed since the test began.
  void RunTo(double t) {
    while (elapsed + 1e-6 < t) {
      Step();
      elapsed += 1.0 / 60.0;
    }
  }
  static float BgmDb() {
    float dB = 0;
    EXPECT_TRUE(yl::Audio::Mixer().GetParameter(AudioManager::kBgmParameter, dB));
    return dB;
  }
  double elapsed = 0;
};
