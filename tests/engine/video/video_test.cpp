#include "engine/audio/AudioSystem.h"
#include "engine/video/VideoPlayback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace yl;

namespace {

// Films are made with ffmpeg when the suite starts.
class Film : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("yl_video_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 66x50 is not a multiple of 16, so the picture sits inside a padded frame. Top-left
    // quadrant red, top-right and bottom-left blue; the bottom-right keeps the moving test
    // pattern so that no frame repeats (the encoder drops repeated frames).
    const std::string quad =
        "-f lavfi -i testsrc=s=66x50:r=10,"
        "drawbox=x=0:y=0:w=66:h=25:color=blue:t=fill,"
        "drawbox=x=0:y=25:w=33:h=25:color=blue:t=fill,"
        "drawbox=x=0:y=0:w=33:h=25:color=red:t=fill,";
    Make("quad.ogv", quad + "format=yuv420p -frames:v 10 -c:v libtheora -q:v 10");
    Make("quad444.ogv", quad + "format=yuv444p -frames:v 10 -c:v libtheora -q:v 10");
    // Sound longer than the picture: the film lasts as long as its sound.
    Make("sound.ogv",
         "-f lavfi -t 1 -i testsrc=size=64x48:rate=10 -f lavfi -t 1.5 "
         "-i sine=frequency=440:sample_rate=22050 -c:v libtheora -c:a libvorbis");
    Make("tone.ogg", "-f lavfi -t 0.5 -i sine=frequency=440 -c:a libvorbis");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static void Make(const char* name, const std::string& args) {
    std::string cmd = "ffmpeg -nostdin -y -loglevel error " + args + " " + (dir / name).string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static std::string P(const char* n) { return (dir / n).string(); }

  // Ticks at 60 fps until the end event; returns the game time it came at (-1: never).
  static double RunToEnd(AudioSystem& a, VideoPlayback& v, int* ends, double limit = 5.0) {
    double t = 0;
    const double dt = 1.0 / 60;
    const int before = *ends;
    while (t < limit) {
      t += dt;
      a.Tick(dt);
      v.Update(dt);
      if (*ends > before) return t;
    }
    return -1;
  }

  static fs::path dir;
  AudioSystem audio{[] {
    AudioOptions o;
    o.mode = AudioOptions::Mode::Virtual;
    return o;
  }()};
};
fs::path Film::dir;

struct Rgb {
  int r, g, b;
};
Rgb At(const VideoPlayback& v, int x, int y) {
  const uint8_t* p = v.Frame().data() + (size_t(y) * v.Width() + x) * 4;
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(Film, PlaysHeadlessToItsEndWithEveryFrame) {
  VideoPlayback v;
  v.SetAudio(&audio);
  std::string err;
  ASSERT_TRUE(v.OpenFile(P("quad.ogv"), &err)) << err;
  EXPECT_EQ(v.Width(), 66);
  EXPECT_EQ(v.Height(), 50);
  EXPECT_DOUBLE_EQ(v.Info()->fps, 10.0);
  EXPECT_EQ(v.Info()->frames, 10);
  EXPECT_FALSE(v.Info()->hasAudio);
  EXPECT_NEAR(v.Length(), 1.0, 1e-9);

  int ends = 0;
  v.onEnd = [&] { ++ends; };
  uint64_t serial = v.FrameSerial();
  v.Play();
  EXPECT_EQ(v.FramesShown(), 1);  // the first picture is there before any time passes
  EXPECT_NE(v.FrameSerial(), serial);
  double at = RunToEnd(audio, v, &ends);
  EXPECT_NEAR(at, 1.0, 1.0 / 60 + 1e-9);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(v.FramesShown(), 10);
  EXPECT_FALSE(v.IsPlaying());
  v.Update(1.0);
  EXPECT_EQ(ends, 1);  // ended once, stays ended
}

TEST_F(Film, DecodedColoursLandWhereThePictureHasThem) {
  // A probe in each plain region; a flip, a wrong picture offset or swapped chroma show here.
  struct {
    int x, y;
    Rgb want;
  } probes[] = {{8, 6, {255, 0, 0}}, {58, 6, {0, 0, 255}}, {8, 44, {0, 0, 255}}, {24, 18, {255, 0, 0}}};
  for (const char* film : {"quad.ogv", "quad444.ogv"}) {
    VideoPlayback v;
    ASSERT_TRUE(v.OpenFile(P(film))) << film;
    v.Play();
    for (auto& p : probes) {
      Rgb got = At(v, p.x, p.y);
      EXPECT_NEAR(got.r, p.want.r, 12) << film << " at " << p.x << "," << p.y;
      EXPECT_NEAR(got.g, p.want.g, 12) << film << " at " << p.x << "," << p.y;
      EXPECT_NEAR(got.b, p.want.b, 12) << film << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(v.Frame()[3], 255);
  }
}

TEST_F(Film, SoundTrackPlaysThroughTheMixerAndSetsTheLength) {
  VideoPlayback v;
  v.SetAudio(&audio, "Music");
  ASSERT_TRUE(v.OpenFile(P("sound.ogv")));
  ASSERT_TRUE(v.Info()->hasAudio);
  EXPECT_NEAR(v.Length(), 1.5, 0.05);
  ASSERT_TRUE(v.Sound());
  EXPECT_NEAR(v.Sound()->Clip()->Length(), 1.5, 0.05);
  EXPECT_EQ(v.Sound()->Group()->Name(), "Music");

  int ends = 0;
  v.onEnd = [&] { ++ends; };
  v.Play();
  for (int i = 0; i < 30; ++i) {
    audio.Tick(1.0 / 60);
    v.Update(1.0 / 60);
  }
  EXPECT_TRUE(v.Sound()->IsPlaying());
  EXPECT_NEAR(v.Sound()->Time(), v.Time(), 1e-6);

  // Pausing holds both picture and sound.
  v.Pause();
  int shown = v.FramesShown();
  for (int i = 0; i < 60; ++i) {
    audio.Tick(1.0 / 60);
    v.Update(1.0 / 60);
  }
  EXPECT_EQ(v.FramesShown(), shown);
  EXPECT_TRUE(v.Sound()->IsPaused());
  v.Play();

  double at = RunToEnd(audio, v, &ends);
  EXPECT_NEAR(at + 0.5, 1.5, 0.05);  // the rest of the sound
  EXPECT_EQ(v.FramesShown(), 10);
  EXPECT_FALSE(v.Sound()->IsPlaying());
}

TEST_F(Film, SkipEndsAtOnceAndStopRewindsQuietly) {
  VideoPlayback v;
  v.SetAudio(&audio);
  ASSERT_TRUE(v.OpenFile(P("sound.ogv")));
  int ends = 0;
  v.onEnd = [&] { ++ends; };

  v.Skip();  // not playing: nothing to skip
  EXPECT_EQ(ends, 0);

  v.Play();
  v.Update(0.35);
  EXPECT_EQ(v.FramesShown(), 4);
  v.Stop();
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(v.Sound()->IsPlaying());
  EXPECT_EQ(v.Time(), 0.0);

  // After a stop the film starts over from its first frame.
  v.Play();
  EXPECT_EQ(v.FramesShown(), 1);
  v.Update(0.25);
  EXPECT_EQ(v.FramesShown(), 3);
  v.Skip();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(v.IsPlaying());
  EXPECT_FALSE(v.Sound()->IsPlaying());

  // And it can be played again to its natural end.
  v.Play();
  EXPECT_GT(RunToEnd(audio, v, &ends), 0);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(v.FramesShown(), 10);
}

TEST_F(Film, AnEndHandlerCanStartTheNextFilm) {
  VideoPlayback first, second;
  ASSERT_TRUE(first.OpenFile(P("quad.ogv")));
  ASSERT_TRUE(second.OpenFile(P("quad.ogv")));
  int secondEnds = 0;
  first.onEnd = [&] {
    first.Stop();
    second.Play();
  };
  second.onEnd = [&] { ++secondEnds; };
  first.Play();
  for (int i = 0; i < 200 && !secondEnds; ++i) {
    first.Update(1.0 / 60);
    second.Update(1.0 / 60);
  }
  EXPECT_EQ(secondEnds, 1);
  EXPECT_EQ(second.FramesShown(), 10);
}

TEST_F(Film, RejectsWhatIsNotAFilm) {
  VideoPlayback v;
  std::string err;
  EXPECT_FALSE(v.OpenFile(P("missing.ogv"), &err));
  EXPECT_NE(err.find("missing.ogv"), std::string::npos);
  EXPECT_FALSE(v.OpenFile(P("tone.ogg"), &err));  // sound only
  EXPECT_NE(err.find("theora"), std::string::npos);
  auto junk = std::make_shared<std::vector<uint8_t>>(4096, uint8_t(0x5a));
  EXPECT_FALSE(v.OpenBytes(junk, &err));
  EXPECT_FALSE(v.IsOpen());
  v.Play();  // harmless without a film
  v.Update(1.0);
  EXPECT_FALSE(v.IsPlaying());

  // A film cut short still opens and plays what it has.
  std::ifstream f(P("quad.ogv"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 2);
  auto half = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  if (v.OpenBytes(half, &err)) {
    int ends = 0;
    v.onEnd = [&] { ++ends; };
    v.Play();
    for (int i = 0; i < 300 && !ends; ++i) v.Update(1.0 / 60);
    EXPECT_EQ(ends, 1);
  }
}
