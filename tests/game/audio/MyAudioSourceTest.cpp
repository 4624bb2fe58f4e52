/*
 * Loads small scenes from JSON text, moves game time to chosen instants and checks what the
 * AudioSource is doing there. For the MyAudioSource cases, Place keeps the AudioSource in src and
 * returns the script beside it, so a test commands the script and reads the effect on the source.
 * The Misc_Audio case loads its own scene and follows the volume through a fade.
 */
#include "game/audio/Misc_Audio.h"
#include "game/audio/MyAudioSource.h"
#include "tests/game/audio/AudioFixture.h"

namespace {

class SceneSoundTest : public AudioTest {
 protected:
  // Both arguments are fragments of JSON members. `fields` may be empty, since its comma is added
  // only when needed; `source` needs at least one member because a comma always precedes it.
  MyAudioSource* Place(const std::string& fields, const std::string& source = R"("playOnAwake": false)") {
    std::string text = R"({"objects": [{"id": "s", "name": "Ambience", "components": [
      {"type": "AudioSource", "clip": "sfx/bird.wav", )" + source + R"(},
      {"type": "MyAudioSource")" + (fields.empty() ? "" : ", " + fields) + "}]}]}";
    EXPECT_TRUE(LoadScene("scene", text));
    auto* go = yl::World::Get().Find("Ambience");
    src = go->GetComponent<yl::AudioSource>();
    return go->GetComponent<MyAudioSource>();
  }
  void SetUp() override {
    AudioTest::SetUp();
    Clip("sfx/bird.wav", 1.0);
  }
  // Replaced by each Place call, so it belongs to the newest scene.
  yl::AudioSource* src = nullptr;
};

// A repeat is counted from the start of the play before it, and a second Play restarts the count
// rather than adding a second chain of repeats.
TEST_F(SceneSoundTest, DelayedRepeatsCountFromEachStartAndNeverDouble) {
  // With a 3 s spacing the play at 0 would repeat at 3. Play at 1 moves that repeat to 4, and the
  // next follows at 7; the checks at 3.3, 4.2 and 7.2 fall just after those times.
  auto* s = Place(R"("playOnAwake": true, "isLoop": true, "isDelayLoop": true, "delayLoppV2": [3, 3])");
  ASSERT_TRUE(s);
  EXPECT_FALSE(src->loop()) << "spaced repeats replace the source's own loop";
  EXPECT_TRUE(src->isPlaying());
  RunTo(1.0);
  s->Play();
  RunTo(1.5);
  EXPECT_TRUE(src->isPlaying());
  RunTo(2.5);
  EXPECT_FALSE(src->isPlaying());
  RunTo(3.3);
  EXPECT_FALSE(src->isPlaying()) << "the first play's repeat was replaced by the second's";
  RunTo(4.2);
  EXPECT_TRUE(src->isPlaying());
  RunTo(7.2);
  EXPECT_TRUE(src->isPlaying());

  // Deactivating stops the sound and its pending repeat.
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  s->gameObject()->SetActive(true);
  RunTo(12.0);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(SceneSoundTest, AutoPlayOnActivationWinsOverPlayOnAwake) {
  auto* s = Place(R"("playOnAwake": true, "isEnableAutoPlay": true, "isPlayPitch": true, "randomPitchV2": [0.5, 0.6])");
  EXPECT_TRUE(src->isPlaying());
  float p = src->Source()->Pitch();
  EXPECT_GE(p, 0.5f);
  EXPECT_LE(p, 0.6f);
  RunTo(2.5);  // a 1 s clip at about half speed
  EXPECT_FALSE(src->isPlaying());
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  s->Pause();
  EXPECT_TRUE(src->Source()->IsPaused());
}

TEST_F(SceneSoundTest, DelayedFirstPlayAndANewClip) {
  auto* s = Place(R"("isDelayPlay": true, "delayLoppV2": [0.5, 0.5])");
  EXPECT_FALSE(src->isPlaying());
  RunTo(0.4);
  EXPECT_FALSE(src->isPlaying());
  RunTo(0.6);
  EXPECT_TRUE(src->isPlaying());
  // The clip begun at 0.5 would run until 1.5, so without this stop the check after the swap could
  // not show that setting a clip starts nothing.
  s->Stop();
  auto other = Clip("sfx/owl.wav", 0.5);
  s->SetNewAudioClip(other);
  EXPECT_EQ(src->clip(), other);
  EXPECT_FALSE(src->isPlaying()) << "a new clip is set without playing";
  // Destroyed before its delayed play: nothing fires on a dead object.
  auto* late = Place(R"("isDelayPlay": true, "delayLoppV2": [1, 1])");
  yl::Destroy(late->gameObject());
  RunTo(2.0);
}

}  // namespace

namespace {

TEST_F(SceneSoundTest, NightSoundFadesInAndByDayOutAndStops) {
  ASSERT_TRUE(LoadScene("night", R"({"objects": [{"id": "n", "name": "Night", "components": [
      {"type": "AudioSource", "clip": "sfx/bird.wav", "loop": true, "playOnAwake": false}, {"type": "Misc_Audio"}]}]})"));
  auto* go = yl::World::Get().Find("Night");
  auto* night = go->GetComponent<yl::AudioSource>();
  auto* misc = go->GetComponent<Misc_Audio>();
  Step();
  misc->OnChangeSceneTheme(true);
  EXPECT_TRUE(night->isPlaying());
  RunTo(1.0);
  EXPECT_NEAR(night->volume(), 0.25f, 0.02f);
  // Day comes half-way: from where it is down to silence, then it stops.
  EXPECT_TRUE(go->InvokeAction("OnChangeSceneTheme", {"false"}));
  RunTo(2.0);
  // The fade out takes about 2 s whatever volume it starts from: 0.25 at 1 s is halved by 2 s and
  // reaches zero near 3 s.
  EXPECT_NEAR(night->volume(), 0.125f, 0.02f);
  EXPECT_TRUE(night->isPlaying());
  RunTo(3.1);
  EXPECT_FLOAT_EQ(night->volume(), 0.f);
  EXPECT_FALSE(night->isPlaying());
}

}  // namespace
