/*
 * Checks AudioManager against the real mixer, with clips generated for each test and time advanced
 * frame by frame. Volumes are followed from the setter through the preference file to the mixer
 * groups, and a new start is imitated by reopening the preferences and resetting the world and the
 * singleton. Sounds are followed from Play2DAudio to the child object that carries their
 * AudioSource, up to its end, its stop or Dispose. Tests that depend on timing use RunTo, whose
 * times count from the start of the test and not from the last call. The final test lets
 * GameManager do the initialising that the others ask of the fixture.
 */
#include <algorithm>

#include "game/core/RichString.h"
#include "tests/game/audio/AudioFixture.h"

namespace {

// Pairs of slider value and decibels, joined by a straight line of 4 dB per step: -15 gives -60
// dB, -5 gives -20 dB and 0 gives 0 dB. The expected levels below come from this.
constexpr const char* kCurve = R"("bgmCurve": [[0, 0], [-20, -80]])";  // unsorted on purpose

// The log capture is created before the manager so that it sees the message written during Init.
// Three values are told apart: bgmVolume in the manager, the level in the mixer, and GetBgmVolume,
// which keeps returning the stored value or the default of -15 until a save.
TEST_F(AudioTest, MusicVolumeStartsAtTheDefaultIsAppliedAtOnceAndStoredOnlyWhenSaved) {
  LogCapture log;
  auto* m = Manager(kCurve);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->IsInitDown);
  EXPECT_TRUE(log.Has(yl::LogType::Log, RichString::ColorLime("AudioManager初始化完毕")));
  EXPECT_EQ(m->bgmVolume, -15);
  EXPECT_FLOAT_EQ(m->GetBgmVolume(), -15.f);
  EXPECT_NEAR(BgmDb(), -60.f, 1e-4);

  m->SetBgmVolume(-5);
  EXPECT_NEAR(BgmDb(), -20.f, 1e-4);
  EXPECT_FLOAT_EQ(m->GetBgmVolume(), -15.f) << "moving the slider stores nothing";
  // The mixer's music group really is attenuated, not just the number stored.
  auto* music = yl::Audio::Mixer().Group("Music");
  // -20 dB is a gain of 0.1, and the group has to show it in what it passes on.
  EXPECT_NEAR(music->EffectiveGain(), yl::DbToGain(-20.f), 1e-5);

  // A value moved but never saved is lost at the next start.
  yl::Prefs::Open((dir / "save").string());
  // The new manager must take its level from the preferences, so the world and the singleton that
  // still hold -5 are both cleared first.
  yl::World::Get().Reset();
  AudioManager::ResetSingleton();
  m = Manager(kCurve);
  EXPECT_EQ(m->bgmVolume, -15);

  m->SetBgmVolume(-5);
  m->SaveBgmVolume();
  yl::Prefs::Open((dir / "save").string());  // read the file back, as a new run would
  yl::World::Get().Reset();
  // Here the mixer is shut down as well. Otherwise the -20 dB checked below could simply be left
  // over from the earlier SetBgmVolume(-5).
  yl::Audio::Shutdown();
  AudioManager::ResetSingleton();
  m = Manager(kCurve);
  EXPECT_EQ(m->bgmVolume, -5);
  EXPECT_FLOAT_EQ(m->GetBgmVolume(), -5.f);
  EXPECT_NEAR(BgmDb(), -20.f, 1e-4);
}

// One setter drives two groups each: effects reach Effects and UI, voice reaches Voice and
// CaveVoice, and Music stays at 1. The call with 7 is clamped to 1 for the running mixer but not
// stored, so the restart has to bring back 0.25.
TEST_F(AudioTest, EffectsAndVoiceLevelsAreKeptApartAndRestored) {
  auto* m = Manager();
  m->SetEffectsVolume(0.25f);
  m->SetVoiceVolume(0.5f);
  m->SetEffectsVolume(7.f, false);  // out of range: clamped, not stored
  auto& mix = yl::Audio::Mixer();
  EXPECT_FLOAT_EQ(mix.Group("Effects")->Volume(), 1.f);
  EXPECT_FLOAT_EQ(mix.Group("Voice")->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(mix.Group("CaveVoice")->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(mix.Group("Music")->Volume(), 1.f);

  yl::Prefs::Open((dir / "save").string());
  yl::World::Get().Reset();
  yl::Audio::Shutdown();
  AudioManager::ResetSingleton();
  m = Manager();
  // The mixer is fetched again, because the earlier reference was taken before Shutdown.
  auto& mix2 = yl::Audio::Mixer();
  EXPECT_FLOAT_EQ(mix2.Group("Effects")->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(mix2.Group("UI")->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(mix2.Group("Voice")->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(mix2.Group("CaveVoice")->Volume(), 0.5f);
}

TEST_F(AudioTest, RandomPitchCoversItsRangeOnTheSourceAndInterfaceClicksKeepTheirs) {
  auto clip = Clip("sfx/tap.wav", 0.2);
  auto* m = Manager();
  float lo = 10, hi = -10;
  // The checks ask for a draw within 0.005 of each end, a fortieth of the range. With 400 draws a
  // miss at one end has a chance of about 1 in 25,000, and the fixture's fixed seed keeps the
  // result the same from run to run.
  for (int i = 0; i < 400; ++i) {
    auto* src = m->Play2DAudio(clip, {}, false, yl::Vec2{0.9f, 1.1f});
    float p = src->Source()->Pitch();
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  EXPECT_GE(lo, 0.9f);
  EXPECT_LE(hi, 1.1f);
  EXPECT_LT(lo, 0.905f);
  EXPECT_GT(hi, 1.095f);

  // A range of one value is that value: both ends belong to it.
  EXPECT_FLOAT_EQ(m->Play2DAudio(clip, {}, false, yl::Vec2{1.2f, 1.2f})->Source()->Pitch(), 1.2f);

  m->audio_GetChar = clip;
  m->audio_uiClick = clip;
  m->audio_ObjectDown = clip;
  Step();
  // Each sound is a child of the manager and new ones are added at the end, so children().back()
  // is the sound just started.
  auto children = [&] {
    std::vector<yl::AudioSource*> out;
    for (auto* t : m->transform()->children())
      if (auto* s = t->gameObject()->GetComponent<yl::AudioSource>()) out.push_back(s);
    return out;
  };
  size_t before = children().size();
  bool varied = false;
  float first = 0;
  // No frame runs inside this loop, so none of the 0.2 s sounds can end and be removed. That is
  // why the count at the end is exactly 30 pickups plus one click.
  for (int i = 0; i < 30; ++i) {
    m->PlayOnGetAudio();
    auto* s = children().back();
    float p = s->Source()->Pitch();
    EXPECT_GE(p, 0.95f);
    EXPECT_LE(p, 1.05f);
    EXPECT_EQ(s->group(), "Effects");
    if (i == 0) first = p;
    else if (p != first) varied = true;
  }
  EXPECT_TRUE(varied);
  // The click shares its clip with the pickup sound, so the fixed pitch of 1 and the UI group can
  // only come from the way it is played.
  m->PlayUIClick();
  auto* click = children().back();
  EXPECT_FLOAT_EQ(click->Source()->Pitch(), 1.f);
  EXPECT_EQ(click->group(), "UI");
  EXPECT_TRUE(click->isPlaying());
  EXPECT_EQ(children().size(), before + 31);
}

// A 2 s clip with a 1.5 s delay sounds from 1.5 to 3.5, and the probes stand 0.1 s to either side
// of both moments. The source is held in a yl::Ref, which turns false when its object is
// destroyed; a plain pointer could not be tested after that.
TEST_F(AudioTest, DelayedOneShotPlaysItsLengthThenGoesAndCallsBack) {
  auto clip = Clip("sfx/two.wav", 2.0);
  auto* m = Manager();
  double calledAt = -1;
  // calledAt starts at -1 to mean not yet called. RunTo adds a frame to elapsed after stepping, so
  // the recorded time can lag by one frame, well inside the 0.05 allowed.
  yl::Ref<yl::AudioSource> src = m->Play2DAudio(clip, 1.5f, false, {}, 0.7f, {}, [&] { calledAt = elapsed; });
  ASSERT_TRUE(src);
  EXPECT_EQ(src->gameObject()->name(), clip->Name());
  EXPECT_EQ(src->transform()->parent(), m->transform());
  EXPECT_EQ(src->group(), "Effects");
  EXPECT_FLOAT_EQ(src->volume(), 0.7f);
  RunTo(1.4);
  EXPECT_FALSE(src->isPlaying());
  RunTo(1.6);
  EXPECT_TRUE(src->isPlaying());
  RunTo(3.4);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_LT(calledAt, 0);
  RunTo(3.6);
  EXPECT_FALSE(src) << "the one-shot's object is destroyed when it ends";
  EXPECT_NEAR(calledAt, 3.5, 0.05);

  // Without a delay the sound starts at once; a missing clip is refused.
  auto* now = m->Play2DAudio(clip);
  EXPECT_TRUE(now->isPlaying());
  LogCapture log;
  EXPECT_EQ(m->Play2DAudio(nullptr), nullptr);
  EXPECT_FALSE(log.Of(yl::LogType::Error).empty());
}

// The delay is part of every round, not just the first: 2 s of clip plus 1 s of delay makes a
// period of 3 s. The entry in listLoopAudios is what lets Stop2DAudio and Dispose find the sound
// later.
TEST_F(AudioTest, RepeatingSoundRestartsEachPeriodWithANewPitchUntilStopped) {
  auto clip = Clip("sfx/wind.wav", 2.0);
  auto* m = Manager();
  yl::Ref<yl::AudioSource> src = m->Play2DAudio(clip, 1.0f, true, yl::Vec2{0.8f, 1.2f});
  ASSERT_EQ(m->listLoopAudios.size(), 1u);
  // Starts at 1, 4, 7: a period of clip length + delay, each start a delay after its tick.
  struct Probe {
    double t;
    bool playing;
  };
  std::vector<float> pitches;
  for (Probe p : std::vector<Probe>{{0.9, false}, {1.2, true}, {2.9, true}, {3.5, false}, {4.2, true},
                                    {5.9, true}, {6.5, false}, {7.2, true}}) {
    RunTo(p.t);
    EXPECT_EQ(src->isPlaying(), p.playing) << "at " << p.t << " s";
    // Pitches are noted only while the sound plays, five in all. The first belongs to the start at
    // 1 s and the last to the start at 7 s, so comparing them compares two separate draws.
    if (p.playing) pitches.push_back(src->Source()->Pitch());
  }
  for (float p : pitches) {
    EXPECT_GE(p, 0.8f);
    EXPECT_LE(p, 1.2f);
  }
  EXPECT_NE(pitches.front(), pitches.back()) << "every start draws a new pitch";
  EXPECT_TRUE(src) << "a repeating sound never removes itself";
}

// Two repeats of one clip with another clip between them show that the search runs from the newest
// entry and matches the clip, not just the last position in the list.
TEST_F(AudioTest, StopTakesOnlyTheNewestRepeatOfAClip) {
  auto clip = Clip("sfx/wind.wav", 1.0);
  auto other = Clip("sfx/rain.wav", 1.0);
  auto* m = Manager();
  yl::Ref<yl::AudioSource> older = m->Play2DAudio(clip, {}, true);
  yl::Ref<yl::AudioSource> rain = m->Play2DAudio(other, {}, true);
  yl::Ref<yl::AudioSource> newer = m->Play2DAudio(clip, {}, true);
  Step();

  m->Stop2DAudio(clip);  // silenced, kept
  EXPECT_FALSE(newer->isPlaying());
  EXPECT_TRUE(older->isPlaying());
  EXPECT_EQ(m->listLoopAudios.size(), 3u);
  // With a 1 s clip and no delay the repeat would have come round at about 1 s and 2 s, so silence
  // at 2.5 s shows that the timer is gone too.
  RunTo(2.5);
  EXPECT_FALSE(newer->isPlaying()) << "its repeat timer was cancelled";
  EXPECT_TRUE(older->isPlaying());
  EXPECT_TRUE(newer);

  // A stopped entry stays in the list and still counts as the newest for its clip. Without the
  // destroy flag it would be found again and again, and the older repeat would never be reached.
  m->Stop2DAudio(clip, true);  // the same newest entry, now destroyed and forgotten
  Step();
  EXPECT_FALSE(newer);
  EXPECT_TRUE(older);
  ASSERT_EQ(m->listLoopAudios.size(), 2u);
  EXPECT_EQ(m->listLoopAudios[0].source, older);
  EXPECT_EQ(m->listLoopAudios[1].source, rain);

  m->Stop2DAudio(Clip("sfx/never.wav", 0.5), true);  // not playing: nothing happens
  EXPECT_EQ(m->listLoopAudios.size(), 2u);
}

// By 0.7 s the plain repeat and the one delayed by 0.5 s are both sounding, and Dispose must end
// both. The bell is not in listLoopAudios, so it plays out its 2 s and then removes itself. The
// long wait to 4 s leaves room for a forgotten repeat timer to show up as a new child.
TEST_F(AudioTest, DisposeEndsSceneSoundsButLetsOneShotsFinish) {
  auto loop = Clip("sfx/wind.wav", 1.0);
  auto shot = Clip("sfx/bell.wav", 2.0);
  auto* m = Manager();
  yl::Ref<yl::AudioSource> a = m->Play2DAudio(loop, {}, true);
  yl::Ref<yl::AudioSource> b = m->Play2DAudio(loop, 0.5f, true);
  yl::Ref<yl::AudioSource> once = m->Play2DAudio(shot);
  RunTo(0.7);
  m->Dispose();
  EXPECT_TRUE(m->listLoopAudios.empty());
  Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  ASSERT_TRUE(once);
  EXPECT_TRUE(once->isPlaying());
  RunTo(2.1);
  EXPECT_FALSE(once);
  // Nothing comes back after the chapter ends.
  RunTo(4.0);
  EXPECT_EQ(m->transform()->childCount(), 0);
}

// The start value is set within the call, before a frame has run, so nothing is heard at the old
// level. Halfway through the level is 0.5, and one frame changes it by less than 0.01, which the
// tolerance of 0.02 covers.
TEST_F(AudioTest, ListenerFadeStartsAtOnceAndRunsLinearly) {
  auto* m = Manager();
  auto& mix = yl::Audio::Mixer();
  m->DoFadeAudioListenerVomule(0.f, 1.f, 2.f);
  EXPECT_FLOAT_EQ(mix.ListenerVolume(), 0.f);
  RunTo(1.0);
  EXPECT_NEAR(mix.ListenerVolume(), 0.5f, 0.02f);
  RunTo(2.05);
  EXPECT_FLOAT_EQ(mix.ListenerVolume(), 1.f);
  EXPECT_FALSE(mix.ListenerFading());

  // Quitting a chapter: down from full over 1.4 s.
  m->DoFadeAudioListenerVomule(1.f, 0.f, 1.4f);
  // The second fade begins when the test stands at about 2.05 s, so its times are written as an
  // offset from there.
  RunTo(2.05 + 0.7);
  EXPECT_NEAR(mix.ListenerVolume(), 0.5f, 0.02f);
  RunTo(2.05 + 1.5);
  EXPECT_FLOAT_EQ(mix.ListenerVolume(), 0.f);
}

// Chapter music as scripts switch it: the old track fades out from where it is and stops in the
// callback, the new one fades in; both sit under the stored music volume.
TEST_F(AudioTest, MusicSwitchCrossFadesFromTheCurrentVolume) {
  Clip("music/a.wav", 8.0);
  Clip("music/b.wav", 8.0);
  // The manager is kept across scene loads here, because the chapter loaded next does not contain
  // one. The clips last 8 s, so neither can end by itself during the test.
  auto* m = Manager(std::string(kCurve) + R"(, "dontDestroyOnLoad": true)");
  ASSERT_TRUE(LoadScene("chapter", R"({"objects": [
    {"id": "a", "name": "MusicA", "components": [{"type": "AudioSource", "clip": "music/a.wav", "group": "Music", "volume": 0.8}]},
    {"id": "b", "name": "MusicB", "components": [{"type": "AudioSource", "clip": "music/b.wav", "group": "Music", "playOnAwake": false}]}]})"));
  m = AudioManager::Ins();
  auto* a = yl::World::Get().Find("MusicA")->GetComponent<yl::AudioSource>();
  auto* b = yl::World::Get().Find("MusicB")->GetComponent<yl::AudioSource>();
  Step();
  ASSERT_TRUE(a->isPlaying());
  // The source's own 0.8 is multiplied by the music group's gain. The default of -15 gives -60 dB,
  // a gain of 0.001, so 0.0008 is left.
  EXPECT_NEAR(a->Source()->EffectiveGain(), 0.8f * yl::DbToGain(-60.f), 1e-6);

  int stopped = 0;
  // A start value of -1 means from the current volume, so the old track goes from 0.8 to 0 and
  // passes 0.4 at half time. The callback runs once at the end and is what stops the track; the
  // fade alone would leave it playing silently.
  m->DoFadeAudioSource(a, 0.f, -1.f, 1.f, [&] {
    a->Stop();
    ++stopped;
  });
  b->Play();
  m->DoFadeAudioSource(b, 1.f, 0.f, 1.f);
  EXPECT_FLOAT_EQ(b->volume(), 0.f);
  EXPECT_FLOAT_EQ(a->volume(), 0.8f) << "the default start keeps the current volume";
  RunTo(0.5);
  EXPECT_NEAR(a->volume(), 0.4f, 0.03f);
  EXPECT_NEAR(b->volume(), 0.5f, 0.03f);
  RunTo(1.1);
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume(), 1.f);
  // At slider value 0 the curve gives 0 dB, so only the source's own volume of 1 remains.
  m->SetBgmVolume(0);
  EXPECT_NEAR(b->Source()->EffectiveGain(), 1.f, 1e-6);

  // A fade of a source destroyed half-way ends quietly, without its callback.
  int late = 0;
  // The fade runs from about 1.1 to 2.1 s. The source is destroyed at 1.5 and the wait goes on to
  // 2.5, past the moment when the callback would have been due.
  m->DoFadeAudioSource(b, 0.f, -1.f, 1.f, [&] { ++late; });
  RunTo(1.5);
  yl::Destroy(b->gameObject());
  RunTo(2.5);
  EXPECT_EQ(late, 0);
}

// The flag picks the group: true for the cave, which has reverb, false for outdoors. Both names
// come from the scene settings and have to match groups of the mixer.
TEST_F(AudioTest, VoicesGoToTheOutdoorOrTheCaveGroup) {
  auto* m = Manager(R"("caveVoiceMixer": "CaveVoice", "voiceMixer": "Voice")");
  auto* go = yl::GameObject::Create("Dialogue");
  auto* voice = go->AddComponent<yl::AudioSource>();
  ASSERT_TRUE(m->RouteVoice(voice, true));
  EXPECT_EQ(voice->Source()->Group()->Name(), "CaveVoice");
  EXPECT_TRUE(voice->Source()->Group()->Reverb());
  ASSERT_TRUE(m->RouteVoice(voice, false));
  EXPECT_EQ(voice->Source()->Group()->Name(), "Voice");

  // The voice level reaches both groups; the music volume leaves voices alone.
  m->SetVoiceVolume(0.5f, false);
  // If voices ran through the music group, this change would pull the gain below 0.5.
  m->SetBgmVolume(-20);
  EXPECT_NEAR(voice->Source()->EffectiveGain(), 0.5f, 1e-6);
  m->RouteVoice(voice, true);
  EXPECT_NEAR(voice->Source()->EffectiveGain(), 0.5f, 1e-6);

  // A misnamed group in the scene is reported, and the voice is not silently lost.
  m->caveVoiceMixer = "Caves";
  LogCapture log;
  EXPECT_FALSE(m->RouteVoice(voice, true));
  EXPECT_FALSE(log.Of(yl::LogType::Error).empty());
}

TEST_F(AudioTest, SceneSettingsNameClipsByPathAndTheTakeSoundPlays) {
  Clip("sfx/take.wav", 0.3);
  Clip("sfx/drop.wav", 0.3);
  Clip("sfx/click.wav", 0.1);
  // Equal ends for getCharPitch remove the randomness, so the pitch can be compared with exactly
  // 1.1.
  auto* m = Manager(R"("audio_GetChar": "sfx/take.wav", "audio_ObjectDown": "sfx/drop.wav",
                       "audio_uiClick": "sfx/click.wav", "getCharPitch": [1.1, 1.1])");
  ASSERT_TRUE(m->audio_GetChar && m->audio_ObjectDown && m->audio_uiClick);
  EXPECT_EQ(m->audio_GetChar->Name(), yl::Audio::LoadClip("sfx/take.wav")->Name());
  m->PlayOnGetAudio();
  auto* take = m->transform()->GetChild(0)->gameObject()->GetComponent<yl::AudioSource>();
  EXPECT_EQ(take->clip(), m->audio_GetChar);
  EXPECT_FLOAT_EQ(take->Source()->Pitch(), 1.1f);
  EXPECT_TRUE(take->isPlaying());

  m->PlayObjectDown(0.5f);
  auto* drop = m->transform()->GetChild(1)->gameObject()->GetComponent<yl::AudioSource>();
  // The drop sound was asked for with a 0.5 s delay, so its child object already exists at 0.4 s
  // but stays silent.
  RunTo(0.4);
  EXPECT_FALSE(drop->isPlaying());
  RunTo(0.6);
  EXPECT_TRUE(drop->isPlaying());

  // The boot scene can wire a button straight to the click.
  EXPECT_TRUE(m->gameObject()->InvokeAction("PlayUIClick", {}));
  // At 0.6 s the 0.3 s drop sound, begun at 0.5, is still playing, and the click has just been
  // added.
  EXPECT_EQ(m->transform()->childCount(), 2);  // the take sound has ended and gone
}

}  // namespace

#include "game/core/GameManager.h"

namespace {

// The application root reaches the manager from the boot scene and initialises it in its turn.
TEST_F(AudioTest, TheBootInitialisesTheManagerItHolds) {
  // GameManager keeps state between runs, so it is reset here and again at the end, to keep this
  // boot from leaking into other tests.
  GameManager::ResetForNewRun();
  // Stored before the boot, as if by an earlier session. This scene's curve falls 2 dB per step,
  // so -3 must come out as -6 dB.
  yl::Prefs::SetInt(AudioManager::kBGMVOLUME, -3);
  ASSERT_TRUE(LoadScene("00_1GameInit", R"({"objects": [{"id": "gm", "name": "GameManager", "components": [
      {"type": "GameManager", "AudioManager": "am"}],
      "children": [{"id": "am", "name": "AudioManager", "components": [
        {"type": "AudioManager", "bgmCurve": [[-40, -80], [0, 0]]}]}]}]})"));
  LogCapture log;
  GameManager::Ins()->Init();
  // Nothing here calls Init on the AudioManager; the frames give GameManager time to reach it
  // through its scene reference and finish.
  Step(5);
  auto* m = GameManager::Ins()->AudioManager();
  ASSERT_TRUE(m);
  EXPECT_EQ(m, AudioManager::Ins());
  EXPECT_TRUE(m->IsInitDown);
  EXPECT_TRUE(GameManager::Ins()->IsInitDown);
  EXPECT_EQ(m->bgmVolume, -3);
  EXPECT_NEAR(BgmDb(), -6.f, 1e-4);
  EXPECT_TRUE(log.Has(yl::LogType::Log, RichString::ColorLime("AudioManager初始化完毕")));
  GameManager::ResetForNewRun();
}

}  // namespace
