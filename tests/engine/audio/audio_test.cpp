/*
 * Exercises clip loading, mixing and playback against generated tones. Most mixer tests use a
 * system without a device, where a source's position advances by the seconds passed to Tick, so
 * end times and fades can be checked exactly. The AudioDevice fixture repeats the key behaviour on
 * a real OpenAL context and reads the results back through OpenAL itself. The BackgroundDecode
 * fixture controls how many workers decode, so a test can hold a clip undecoded and see which
 * calls force its samples into being. The worker count is static state shared by all tests and has
 * to be put back after a change.
 */
#include "WavFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Files.h"
#include "tests/game/core/LogCapture.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace yl;
using yltest::SineWav;

namespace {

// Makes a mono tone at 22050 Hz. A failed load is recorded but does not end the test, so the
// result can be null and a caller that dereferences it asserts first.
std::shared_ptr<AudioClip> Clip(double seconds, bool streaming = false) {
  std::string err;
  auto c = AudioClip::LoadBytes(SineWav(seconds), "tone", streaming, &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Rounding the tick count keeps a quotient such as 56.9999 from losing a frame: 0.95 s becomes 57
// ticks and 0.1 s becomes 6. Durations are therefore exact only in multiples of the step.
void RunFor(AudioSystem& a, double seconds, double step = 1.0 / 60) {
  for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i) a.Tick(step);
}

AudioOptions Virtual() {
  AudioOptions o;
  o.mode = AudioOptions::Mode::Virtual;
  return o;
}

}  // namespace

TEST(AudioClip, DecodesBytesAndRejectsGarbage) {
  auto c = Clip(1.5);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->SampleRate(), 22050);
  EXPECT_EQ(c->Channels(), 1);
  EXPECT_NEAR(c->Length(), 1.5, 1e-4);
  EXPECT_EQ(c->Samples().size(), size_t(c->Frames()));
  // A sine starts at zero, so a later sample is probed: at frame 100 the tone is about 1.995
  // cycles in, which gives roughly -342.
  EXPECT_NE(c->Samples()[100], 0);

  std::string err;
  EXPECT_FALSE(AudioClip::LoadBytes({'n', 'o', 'p', 'e'}, "junk", false, &err));
  // The message has to carry the clip's name, so that a log line tells which asset failed.
  EXPECT_NE(err.find("junk"), std::string::npos);
  EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/x.ogg", false, &err));
  // No error string is passed here, so a failing load has to manage without a place for its
  // message.
  EXPECT_FALSE(AudioClip::LoadBytes({}, "empty"));
}

TEST(AudioClip, OggVorbisFileDecodedOrStreamedHasSameLength) {
  fs::path dir = fs::temp_directory_path() / "yl_audio_clip";
  fs::create_directories(dir);
  fs::path ogg = dir / "beep.ogg";
  std::string cmd = "sox -n -r 44100 -c 2 " + ogg.string() + " synth 1.25 sine 660 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "sox needed for this test";

  auto full = AudioClip::LoadFile(ogg.string());
  auto stream = AudioClip::LoadFile(ogg.string(), true);
  ASSERT_TRUE(full && stream);
  // The name is the file name without folder or extension.
  EXPECT_EQ(full->Name(), "beep");
  EXPECT_NEAR(full->Length(), 1.25, 0.01);
  EXPECT_EQ(full->Channels(), 2);
  EXPECT_EQ(stream->Frames(), full->Frames());
  // A streaming clip knows its length but exposes no sample array; its sound is reached through a
  // reader.
  EXPECT_TRUE(stream->Samples().empty());

  // The stream decodes to the same samples as the full load.
  auto r = stream->OpenReader();
  ASSERT_TRUE(r);
  // Read counts frames, while the buffer counts single samples: 4096 stereo frames need 8192
  // values.
  std::vector<int16_t> buf(4096 * 2);
  ASSERT_EQ(r->Read(buf.data(), 4096), 4096);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), full->Samples().begin()));
  fs::remove_all(dir);
}

TEST(AudioClip, TruncatedOggIsReportedAsTruncated) {
  fs::path dir = fs::temp_directory_path() / ("yl_audio_cut_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path ogg = dir / "tone.ogg";
  std::string cmd = "sox -n -r 44100 -c 2 " + ogg.string() + " synth 5 sine 440 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "sox needed for this test";
  auto whole = Files::ReadBytes(ogg.string());
  ASSERT_TRUE(whole);
  const size_t n = whole->size();
  std::string text(whole->begin(), whole->end());
  // Every Ogg page begins with "OggS", so the first match past the midpoint is a page boundary. It
  // is used after the loop for a cut that leaves whole pages.
  const size_t pageInTheMiddle = text.find("OggS", n / 2);
  ASSERT_NE(pageInTheMiddle, std::string::npos);
  struct Cut {
    const char* where;
    size_t bytes;
  };
  // The cuts go from the first header to the very last byte, because each region is met at a
  // different stage of opening or decoding. The two taken from the end depend on the file's size,
  // which the encoder decides.
  const Cut cuts[] = {
      {"in the first page header", 20},
      {"in the first page", 40},
      {"in the setup headers", 100},
      {"in the sound, early", n * 2 / 5},
      {"in the last page", n - 100},
      {"one byte short", n - 1},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.where);
    std::vector<uint8_t> cut(whole->begin(), whole->begin() + std::ptrdiff_t(c.bytes));
    fs::path file = dir / "cut.ogg";
    ASSERT_TRUE(Files::WriteAtomic(file.string(), cut.data(), cut.size()));
    std::string fromBytes, fromFile, fromStream;
    EXPECT_FALSE(AudioClip::LoadBytes(cut, "cut", false, &fromBytes));
    EXPECT_FALSE(AudioClip::LoadFile(file.string(), false, &fromFile));
    EXPECT_FALSE(AudioClip::LoadFile(file.string(), true, &fromStream));
    // Loading from bytes, from a file and as a stream must all give the same reason; a stream may
    // not put the discovery off until playback.
    for (auto* e : {&fromBytes, &fromFile, &fromStream}) EXPECT_NE(e->find("truncated Ogg"), std::string::npos) << *e;
    // In the background: an empty clip and the same reason in the log.
    LogCapture log;
    // The log capture has to exist before this call, as the error may be written during the load
    // or later, when the samples are asked for. The log is searched only after Samples() has
    // returned.
    auto bg = AudioClip::LoadFileInBackground(file.string());
    ASSERT_TRUE(bg);
    EXPECT_TRUE(bg->Samples().empty());
    EXPECT_EQ(bg->Frames(), 0);
    bool told = false;
    for (auto& line : log.Of(LogType::Error)) told |= line.find("truncated Ogg") != std::string::npos;
    EXPECT_TRUE(told);
  }
  // Cut exactly between pages, what is left is a shorter stream that plays.
  std::vector<uint8_t> front(whole->begin(), whole->begin() + std::ptrdiff_t(pageInTheMiddle));
  std::string err;
  auto shorter = AudioClip::LoadBytes(front, "front", false, &err);
  ASSERT_TRUE(shorter) << err;
  EXPECT_GT(shorter->Frames(), 0);
  // The whole sound is 5 s at 44100 Hz, or 220500 frames, so a smaller count shows that only the
  // kept pages were counted.
  EXPECT_LT(shorter->Frames(), 5 * 44100);
  EXPECT_EQ(shorter->Samples().size(), size_t(shorter->Frames()) * 2);
  fs::remove_all(dir);
}

// The mapping is 10^(dB/20), so -20 dB is 0.1. At -80 dB and below the gain is exactly zero
// instead of the formula's 0.0001, and a zero gain maps back to -80 instead of minus infinity.
TEST(AudioMixer, DecibelMapping) {
  EXPECT_FLOAT_EQ(DbToGain(0), 1.0f);
  EXPECT_NEAR(DbToGain(-6.0206f), 0.5f, 1e-4);
  EXPECT_NEAR(DbToGain(-20), 0.1f, 1e-6);
  EXPECT_EQ(DbToGain(-80), 0.0f);
  EXPECT_EQ(DbToGain(-200), 0.0f);
  EXPECT_NEAR(GainToDb(0.5f), -6.0206f, 1e-3);
  EXPECT_EQ(GainToDb(0), -80.0f);
}

TEST(AudioMixer, GroupGainsAndBgmParameterMultiplyWithSourceVolume) {
  AudioSystem a(Virtual());
  ASSERT_FALSE(a.HasDevice());
  auto s = a.CreateSource();
  s->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(s->EffectiveGain(), 0.5f);  // no group = master

  ASSERT_TRUE(s->SetGroup("Music"));
  a.Master().SetVolume(0.8f);
  a.Group("Music")->SetVolume(0.5f);
  // Source 0.5 times group 0.5 times master 0.8 is 0.2.
  EXPECT_NEAR(s->EffectiveGain(), 0.2f, 1e-6);

  ASSERT_TRUE(a.SetParameter("BGM_Volume", -20.0f));
  // A parameter is set in decibels and multiplies on top of the group's own volume: -20 dB is a
  // factor of 0.1, so 0.2 becomes 0.02.
  EXPECT_NEAR(s->EffectiveGain(), 0.02f, 1e-6);
  float db = 0;
  ASSERT_TRUE(a.GetParameter("BGM_Volume", db));
  EXPECT_FLOAT_EQ(db, -20.0f);
  a.SetParameter("BGM_Volume", -80.0f);
  EXPECT_EQ(s->EffectiveGain(), 0.0f);

  // The music parameter leaves the other groups alone.
  auto fx = a.CreateSource();
  fx->SetGroup("Effects");
  EXPECT_NEAR(fx->EffectiveGain(), 0.8f, 1e-6);

  EXPECT_FALSE(a.SetParameter("NoSuchParam", 0));
  // A failed SetGroup leaves the source in the group it had.
  EXPECT_FALSE(s->SetGroup("NoSuchGroup"));
  EXPECT_EQ(s->Group()->Name(), "Music");
  for (const char* g : {"Music", "Effects", "UI", "Voice", "CaveVoice"}) EXPECT_TRUE(a.Group(g)) << g;
  EXPECT_TRUE(a.Group("CaveVoice")->Reverb());
}

TEST(AudioMixer, HeadlessClipsEndOnGameTime) {
  AudioSystem a(Virtual());
  auto s = a.CreateSource();
  s->SetClip(Clip(2.0));
  s->Play();
  RunFor(a, 1.0);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 1.0, 1e-6);

  // Paused time does not count.
  s->Pause();
  RunFor(a, 5.0);
  EXPECT_TRUE(s->IsPaused());
  EXPECT_NEAR(s->Time(), 1.0, 1e-6);
  s->Play();  // resumes, does not restart
  // This brings the position to 1.95 s, just short of the 2 s end; the next 0.1 s crosses it, and
  // the finished source goes back to zero.
  RunFor(a, 0.95);
  EXPECT_TRUE(s->IsPlaying());
  RunFor(a, 0.1);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0.0);

  // Looping wraps instead of ending; a double pitch runs twice as fast.
  s->SetLoop(true);
  s->SetPitch(2.0f);
  s->Play();
  // 1.5 s at double pitch covers 3 s of sound, which wraps once round the 2 s clip and lands at 1
  // s.
  RunFor(a, 1.5);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 1.0, 1e-6);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());

  // A large frame step (a stall) still ends the clip.
  s->SetLoop(false);
  s->SetPitch(1.0f);
  s->Play();
  a.Tick(10.0);
  EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioMixer, OneShotsOverlapAndEndIndependently) {
  AudioSystem a(Virtual());
  auto s = a.CreateSource();
  s->SetClip(Clip(3.0));
  s->Play();
  // One-shots play beside the main clip and are counted apart from it. After 0.6 s the 0.5 s shot
  // is over and the 1 s one still sounds; at 1.1 s both are gone.
  s->PlayOneShot(Clip(0.5), 0.5f);
  s->PlayOneShot(Clip(1.0));
  EXPECT_EQ(s->OneShotsPlaying(), 2);
  RunFor(a, 0.6);
  EXPECT_EQ(s->OneShotsPlaying(), 1);
  EXPECT_TRUE(s->IsPlaying());
  RunFor(a, 0.5);
  EXPECT_EQ(s->OneShotsPlaying(), 0);
  EXPECT_NEAR(s->Time(), 1.1, 1e-6);  // the main clip went on unaffected

  s->PlayOneShot(Clip(1.0));
  s->Stop();  // stopping the source silences its one-shots too
  EXPECT_EQ(s->OneShotsPlaying(), 0);
  // A null clip is ignored and takes no one-shot slot.
  s->PlayOneShot(nullptr);
  EXPECT_EQ(s->OneShotsPlaying(), 0);
}

TEST(AudioMixer, ListenerFade) {
  AudioSystem a(Virtual());
  a.FadeListenerVolume(0.0f, 1.0f, 2.0f);
  EXPECT_EQ(a.ListenerVolume(), 0.0f);
  // Halfway through a 2 s fade from 0 to 1 the volume is 0.5.
  RunFor(a, 1.0);
  EXPECT_NEAR(a.ListenerVolume(), 0.5f, 1e-4);
  RunFor(a, 1.5);
  EXPECT_FLOAT_EQ(a.ListenerVolume(), 1.0f);
  EXPECT_FALSE(a.ListenerFading());

  // From the current volume (negative start), then interrupted by a direct set.
  a.FadeListenerVolume(-1.0f, 0.0f, 1.4f);
  RunFor(a, 0.7);
  EXPECT_NEAR(a.ListenerVolume(), 0.5f, 1e-3);
  // A direct set also cancels the running fade; otherwise the next Tick would overwrite 0.9.
  a.SetListenerVolume(0.9f);
  RunFor(a, 1.0);
  EXPECT_FLOAT_EQ(a.ListenerVolume(), 0.9f);

  a.FadeListenerVolume(1.0f, 0.25f, 0.0f);  // zero duration lands at once
  EXPECT_FLOAT_EQ(a.ListenerVolume(), 0.25f);
}

// The caller's shared pointer keeps the source alive after its system is gone. Calls on it must
// then do nothing harmful, and Play must not report a sound that no mixer will ever advance.
TEST(AudioMixer, SourcesOutliveTheSystemSafely) {
  std::shared_ptr<SoundSource> s;
  {
    AudioSystem a(Virtual());
    s = a.CreateSource();
    s->SetClip(Clip(1.0));
    s->Play();
  }
  s->Play();
  s->SetVolume(0.3f);
  EXPECT_FALSE(s->IsPlaying());
}

// The same behaviour through a real OpenAL context on OpenAL Soft's silent output.
class AudioDevice : public ::testing::Test {
 protected:
  // The driver variable has to be set before the system opens its device, because OpenAL Soft
  // reads it while starting up. Skipping here also skips the test body, so the tests can use the
  // system without checking for a device.
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    AudioOptions o;
    o.mode = AudioOptions::Mode::Device;
    o.deviceName = "No Output";
    a = std::make_unique<AudioSystem>(o);
    if (!a->HasDevice()) GTEST_SKIP() << "OpenAL null output not available";
  }
  std::unique_ptr<AudioSystem> a;
};

TEST_F(AudioDevice, PitchVolumeGroupAndReverbReachOpenAl) {
  auto s = a->CreateSource();
  s->SetClip(Clip(2.0));
  s->SetGroup("Voice");
  s->SetVolume(0.5f);
  s->SetPitch(1.25f);
  a->Group("Voice")->SetVolume(0.5f);
  s->Play();
  // The OpenAL source is asked for after Play and must be non-zero, since the queries below
  // address it directly.
  ALuint src = s->NativeSource();
  ASSERT_NE(src, 0u);
  ALfloat gain = 0, pitch = 0;
  alGetSourcef(src, AL_GAIN, &gain);
  alGetSourcef(src, AL_PITCH, &pitch);
  // Source 0.5 times group 0.5, with the master still at 1, is 0.25; halving the master later
  // gives 0.125.
  EXPECT_NEAR(gain, 0.25f, 1e-6);
  EXPECT_NEAR(pitch, 1.25f, 1e-6);
  ALint state = 0;
  alGetSourcei(src, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  // Later group changes reach a playing source.
  a->Master().SetVolume(0.5f);
  alGetSourcef(src, AL_GAIN, &gain);
  EXPECT_NEAR(gain, 0.125f, 1e-6);

  a->SetListenerVolume(0.3f);
  ALfloat lg = 0;
  // Listener volume goes to OpenAL's listener and is not folded into each source's gain.
  alGetListenerf(AL_GAIN, &lg);
  EXPECT_NEAR(lg, 0.3f, 1e-6);

  s->Pause();
  alGetSourcei(src, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED);
  s->Stop();
  alGetSourcei(src, AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(a->HasReverb());
}

TEST_F(AudioDevice, StreamedClipPlaysThroughToItsEnd) {
  auto s = a->CreateSource();
  s->SetClip(Clip(0.6, true));
  s->Play();
  ASSERT_TRUE(s->IsPlaying());
  double last = 0;
  auto start = std::chrono::steady_clock::now();
  // A device plays in real time, so the loop sleeps as well as ticking, and the ticks let the
  // stream move on. The 5 s limit turns a stream that never ends into a failure instead of a hang.
  while (s->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    a->Tick(0.01);
    // The position is taken only while the source plays, because a finished one no longer reports
    // how far it got.
    if (s->IsPlaying()) last = std::max(last, s->Time());
  }
  EXPECT_FALSE(s->IsPlaying()) << "stream never ended";
  EXPECT_GT(last, 0.3);  // it really advanced through the buffers
  EXPECT_LE(last, 0.6);
}

// Effects decoded on worker threads: the header is there at once, the samples when asked for.
class BackgroundDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("yl_audio_bg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The worker count outlives the fixture, so a test that set it to zero would otherwise leave
    // later tests without background decoding.
    AudioClip::SetDecodeWorkers(2);
    fs::remove_all(dir);
  }
  // Writes a tone into the test's folder and returns its path, as background loading starts from a
  // file.
  std::string Wav(const std::string& name, double seconds, int channels = 1) {
    auto wav = SineWav(seconds, 22050, channels);
    std::string path = (dir / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
    return path;
  }
  fs::path dir;
};

TEST_F(BackgroundDecode, PlayedBeforeItsSamplesExistItStillPlaysFromItsStart) {
  AudioClip::SetDecodeWorkers(0);  // nothing decodes until the samples are asked for
  std::string path = Wav("late.wav", 1.0, 2);
  auto sync = AudioClip::LoadFile(path);
  auto clip = AudioClip::LoadFileInBackground(path);
  ASSERT_TRUE(sync && clip);
  EXPECT_FALSE(clip->Ready());
  EXPECT_EQ(clip->Name(), "late");
  EXPECT_EQ(clip->Frames(), sync->Frames());  // the header, read where it was asked for
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->MemoryBytes(), 0u);

  AudioSystem a(Virtual());
  auto s = a.CreateSource();
  s->SetClip(clip);
  s->Play();
  RunFor(a, 0.5);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.5, 1e-6);
  EXPECT_FALSE(clip->Ready());  // the silent clock needs no samples

  auto r = clip->OpenReader();
  ASSERT_TRUE(r);
  std::vector<int16_t> head(256 * 2);
  // Reading through a reader forces the decode on the calling thread when there are no workers,
  // which is why the clip is ready right after.
  ASSERT_EQ(r->Read(head.data(), 256), 256);
  EXPECT_TRUE(clip->Ready());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), sync->Samples().begin()));
  EXPECT_EQ(clip->Samples(), sync->Samples());
  // One second of stereo is 44100 samples, or 88200 bytes; before the decode the count was zero.
  EXPECT_EQ(clip->MemoryBytes(), sync->Samples().size() * sizeof(int16_t));
  RunFor(a, 0.55);
  EXPECT_FALSE(s->IsPlaying());  // ended on game time, as a clip decoded up front does
}

TEST_F(BackgroundDecode, WorkersDecodeEveryClipOnceAndWaitersGetTheSameSamples) {
  std::vector<std::string> paths;
  // The lengths run from 0.5 s to 1.75 s, so the decodes differ in cost and a mixed-up result
  // would show in the sizes.
  for (int i = 0; i < 6; ++i) paths.push_back(Wav("c" + std::to_string(i) + ".wav", 0.5 + 0.25 * i));
  for (int workers : {1, 2, 3}) {
    SCOPED_TRACE(workers);
    AudioClip::SetDecodeWorkers(workers);
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (auto& p : paths) clips.push_back(AudioClip::LoadFileInBackground(p));
    // The main thread asks for the last one while the workers may be on it.
    ASSERT_TRUE(clips.back());
    // Samples() returns only once the decode is done, whether a worker or this thread does it.
    EXPECT_EQ(clips.back()->Samples(), AudioClip::LoadFile(paths.back())->Samples());
    for (size_t i = 0; i < clips.size(); ++i) {
      auto start = std::chrono::steady_clock::now();
      // Ready() is polled because it does not start a decode, whereas Samples() would. The wait
      // therefore shows that the workers reach the clips by themselves.
      while (!clips[i]->Ready() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(clips[i]->Ready()) << paths[i];
      EXPECT_EQ(clips[i]->Samples(), AudioClip::LoadFile(paths[i])->Samples()) << paths[i];
    }
  }
  // Clips dropped before their turn, and a queue resized under them, leave nothing behind.
  AudioClip::SetDecodeWorkers(1);
  // Each returned pointer is dropped at once, so the queue may hold work for clips that nobody
  // owns when the worker count changes.
  for (auto& p : paths) AudioClip::LoadFileInBackground(p);
  AudioClip::SetDecodeWorkers(0);
  std::string err;
  // A missing file fails in the call itself with a null clip. Unreadable content, tested next, is
  // found later and yields an empty clip.
  EXPECT_FALSE(AudioClip::LoadFileInBackground((dir / "missing.wav").string(), &err));
  EXPECT_NE(err.find("missing.wav"), std::string::npos);
  // A file that is not sound: an empty clip that ends at once, never a crash.
  std::string junk = (dir / "junk.wav").string();
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a sound", f);
  std::fclose(f);
  auto bad = AudioClip::LoadFileInBackground(junk);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->Length(), 0.0);
  EXPECT_TRUE(bad->Samples().empty());
  // Even an empty clip hands out a reader, and that reader delivers zero frames.
  EXPECT_FALSE(bad->OpenReader()->Read(nullptr, 0));
}

TEST_F(AudioDevice, ClipNotDecodedYetStartsFromItsBeginningOnTheDevice) {
  AudioClip::SetDecodeWorkers(0);
  auto path = (fs::temp_directory_path() / ("yl_audio_dev_" + std::to_string(::getpid()) + ".wav")).string();
  auto wav = SineWav(1.0);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);
  auto clip = AudioClip::LoadFileInBackground(path);
  ASSERT_TRUE(clip && !clip->Ready());
  auto s = a->CreateSource();
  s->SetClip(clip);
  s->Play();
  // Unlike the silent clock, a device needs real samples, so Play has them decoded before it
  // returns.
  EXPECT_TRUE(clip->Ready());
  ALint state = 0;
  alGetSourcei(s->NativeSource(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_LT(s->Time(), 0.2);
  // This fixture does not restore the worker count itself, so the test does.
  AudioClip::SetDecodeWorkers(2);
  fs::remove(path);
}
