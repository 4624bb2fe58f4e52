/*
 * Runs the demo components in a headless engine and checks what they do to transforms, sprites,
 * images and text. A test loads its scene from JSON, injects input or advances an animator, steps
 * frames and then reads the result from the components or through the driver's GetField. The film
 * clip is made once for the suite, while world, clock and engine systems are set up anew for each
 * test. Frames last a fixed 1/60 s, so the expected distances and picture counts follow from the
 * number of steps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/demo/AxisMover.h"
#include "engine/demo/FilmScreen.h"
#include "engine/demo/MediaReadout.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace fs = std::filesystem;
using namespace yl;

namespace {

// A headless loop with input and the game-time mixer; scenes come from text.
class Demo : public ::testing::Test {
 protected:
  // Runs once, before the first test. The process id in the folder name keeps test runs at the
  // same time from sharing or deleting each other's clip.
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("yl_demo_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // One second at 10 pictures a second with a tone: small enough to make for every run.
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -t 1 -i testsrc=size=32x24:rate=10 "
                      "-f lavfi -t 1 -i sine=frequency=440:sample_rate=22050 -c:v libtheora -c:a libvorbis " +
                      (dir / "clip.ogv").string();
    // The command gives a nonzero status when ffmpeg is absent or lacks the Theora or Vorbis
    // encoder, so the cause shows here and not as a film that fails to open.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    Logger::SetQuiet(true);
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine::Get().Configure(o);
    World::Get().Reset();
    Time::Reset();
    auto s = std::make_unique<InputSystem>();
    in = s.get();
    // The pointer moves into the engine here, so `in` had to be taken beforehand. The fixture only
    // borrows the input system and must not delete it.
    Engine::Get().AddSystem(std::move(s));
    Engine::Get().AddSystem(std::make_unique<AudioEngineSystem>());
  }
  // Empties the world while the engine's systems are still registered, then shuts the engine down.
  void TearDown() override {
    World::Get().Reset();
    Engine::Get().Shutdown();
  }
  // Takes the inside of the "objects" array, so several objects are passed separated by commas. A
  // failed ASSERT leaves only this helper: the test itself goes on, and its Find calls may then
  // come back null.
  void Load(const std::string& objects) {
    ASSERT_TRUE(SceneLoader::LoadText(R"({"objects": [)" + objects + "]}", World::Get().ActiveScene(), "demo.json"));
  }
  // Step(60) is one second of frame time, however long it really takes to run.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  static GameObject* Find(const std::string& name) { return World::Get().Find(name, true); }
  // A function that returns a value cannot use ASSERT, so an unreadable field is recorded as a
  // failure and `out` is returned anyway. If that is empty, a caller's std::stoi throws.
  static std::string Field(const std::string& object, const std::string& field) {
    std::string out;
    EXPECT_TRUE(DriverSystem::GetField(Find(object), field, out)) << field;
    return out;
  }
  InputSystem* in = nullptr;
  static inline fs::path dir;
};

TEST_F(Demo, HeldKeysMoveAtTheAxisSpeedAndTurnTheSprite) {
  Load(R"({"name": "Walker", "position": [0, -3, 0], "components": [
            {"type": "SpriteRenderer"}, {"type": "AxisMover", "speed": 2}]})");
  GameObject* w = Find("Walker");
  auto* sr = w->GetComponent<SpriteRenderer>();
  Step();
  EXPECT_FLOAT_EQ(w->transform()->position().x, 0) << "no input, no drift";

  in->Inject({InputEventType::KeyDown, SDLK_d});
  Step(120);  // two seconds: the key axis ramps up in its first third of a second
  in->Inject({InputEventType::KeyUp, SDLK_d});
  float right = w->transform()->position().x;
  // Full speed would give 2 units/s * 2 s = 4. A linear ramp over a third of a second loses half
  // that time, about 0.33 units, which leaves roughly 3.67.
  EXPECT_GT(right, 3.4f);
  EXPECT_LT(right, 4.0f);
  EXPECT_FALSE(sr->flipX);
  EXPECT_EQ(Field("Walker", "facing"), "right");
  EXPECT_FLOAT_EQ(w->transform()->position().y, -3) << "only x moves";

  Step(60);  // the axis falls back to rest; the object stays where it stopped
  float rest = w->transform()->position().x;
  // The falling axis may carry the object a little further after the key is released, so this is
  // not an equality.
  EXPECT_GE(rest, right);
  Step(10);
  EXPECT_FLOAT_EQ(w->transform()->position().x, rest);
  EXPECT_FALSE(sr->flipX) << "standing still keeps the last facing";

  // The arrow key feeds the same axis as the letter key above, in the other direction.
  in->Inject({InputEventType::KeyDown, SDLK_LEFT});
  Step(60);
  // One second at speed 2, less the ramp, is about 1.67 units, so the bound of 1.2 leaves some
  // slack.
  EXPECT_LT(w->transform()->position().x, rest - 1.2f);
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(Field("Walker", "facing"), "left");
}

TEST_F(Demo, TheStickDrivesTheSameAxisAndLimitsHoldTheObject) {
  Load(R"({"name": "Walker", "components": [{"type": "AxisMover", "speed": 4, "minX": -1, "maxX": 1}]})");
  GameObject* w = Find("Walker");
  // One event is enough, since the stick's value holds until the next one. Thirty frames at speed
  // 4 would reach x = 2, so stopping at 1 shows the limit at work.
  in->Inject({InputEventType::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, 0, {}, 1.f});
  Step(30);
  EXPECT_FLOAT_EQ(w->transform()->position().x, 1);
  // Half deflection moves at up to 2 units/s, and two seconds are ample to cross the 2 units
  // between the limits.
  in->Inject({InputEventType::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, 0, {}, -0.5f});
  Step(120);
  EXPECT_FLOAT_EQ(w->transform()->position().x, -1);
  EXPECT_EQ(Field("Walker", "facing"), "left");
}

TEST_F(Demo, ArtworkThatLooksLeftIsMirroredForRightAndAChildCanTurn) {
  // flipTarget refers to the child by its id, "body", while Find below looks it up by its name,
  // "Body".
  Load(R"({"name": "Walker", "components": [{"type": "AxisMover", "facesRight": false, "flipTarget": "body"}],
           "children": [{"id": "body", "name": "Body", "components": [{"type": "SpriteRenderer"}]}]})");
  GameObject* w = Find("Walker");
  auto* sr = Find("Body")->GetComponent<SpriteRenderer>();
  Step();
  EXPECT_EQ(Field("Walker", "facing"), "left") << "unmirrored left-looking art faces left";
  auto* m = w->GetComponent<AxisMover>();
  // Drives the mover directly with an axis value and a duration, bypassing input. Moving 1.5 units
  // in 0.5 s corresponds to a speed of 3 when the scene sets none.
  m->Step(1, 0.5f);
  EXPECT_TRUE(sr->flipX);
  EXPECT_FLOAT_EQ(w->transform()->position().x, 1.5f);
  m->Step(-1, 0.5f);
  EXPECT_FALSE(sr->flipX);
}

TEST_F(Demo, AnAxisThatIsNotThereLeavesTheObjectAlone) {
  Load(R"({"name": "Walker", "components": [{"type": "SpriteRenderer", "flipX": true},
                                             {"type": "AxisMover", "axis": "Sideways"}]})");
  // This key moves a mover that names no axis, so a silent fallback to the default axis would show
  // up as movement.
  in->Inject({InputEventType::KeyDown, SDLK_d});
  Step(30);
  EXPECT_FLOAT_EQ(Find("Walker")->transform()->position().x, 0);
  EXPECT_TRUE(Find("Walker")->GetComponent<SpriteRenderer>()->flipX);
  // Nothing has moved, so this facing comes from the flipX set in the scene.
  EXPECT_EQ(Field("Walker", "facing"), "left");
}

// An Animator state sweeps a looping sound's pitch like any other property.
TEST_F(Demo, AnimatorSweepsPitchAndVolumeOfEverySourceOnTheObject) {
  Load(R"({"name": "Tone", "components": [
            {"type": "AudioSource", "playOnAwake": false}, {"type": "AudioSource", "playOnAwake": false},
            {"type": "Animator", "defaultState": "sweep", "states": {"sweep": {"loop": true, "tracks": [
              {"path": "", "property": "pitch", "keys": [{"time": 0, "value": 0.8}, {"time": 2, "value": 1.2},
                                                         {"time": 4, "value": 0.8}]},
              {"path": "", "property": "volume", "keys": [{"time": 0, "value": 1}, {"time": 4, "value": 0}]}]}}}]})");
  GameObject* go = Find("Tone");
  auto* anim = go->GetComponent<Animator>();
  // Two sources on one object, so a binding that set just the first would fail in the loop below.
  auto sources = go->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  Step();
  // Step has already advanced the state by one frame, so that frame is subtracted to land on
  // exactly 1 s.
  anim->Advance(1 - Time::deltaTime);  // one second into the state
  for (auto* s : sources) {
    // Halfway from 0.8 to 1.2 is 1.0. The volume track is a quarter of the way from 1 to 0, hence
    // 0.75.
    EXPECT_NEAR(s->pitch(), 1.0f, 1e-3);
    EXPECT_NEAR(s->volume(), 0.75f, 1e-3);
  }
  anim->Advance(1);
  EXPECT_NEAR(sources[0]->pitch(), 1.2f, 1e-3);
  anim->Advance(2.5f);  // round the loop: 0.5 s into the next pass
  // 2 + 2.5 = 4.5 s wraps at the 4 s loop to 0.5 s, a quarter of the way from 0.8 to 1.2, which is
  // 0.9.
  EXPECT_NEAR(sources[1]->pitch(), 0.9f, 1e-3);
}

TEST_F(Demo, PitchOnAnObjectWithoutSoundIsNotClaimed) {
  Load(R"({"name": "Quiet", "components": [{"type": "SpriteRenderer"}]},
          {"name": "Loud", "components": [{"type": "AudioSource", "playOnAwake": false}]})");
  // Set reports whether anything on the object took the value. The number travels in v[0], and the
  // kind is left at its default.
  AnimValue v;
  v.v[0] = 1.1f;
  EXPECT_FALSE(PropertyBindings::Set(Find("Quiet"), "pitch", v));
  EXPECT_TRUE(PropertyBindings::Set(Find("Loud"), "pitch", v));
  AnimValue flag;
  flag.kind = AnimValue::Flag;
  EXPECT_FALSE(PropertyBindings::Set(Find("Loud"), "pitch", flag)) << "a flag is no pitch";
  // Checked after the refused flag, so it also shows that the refusal left the earlier pitch in
  // place.
  EXPECT_NEAR(Find("Loud")->GetComponent<AudioSource>()->pitch(), 1.1f, 1e-6);
}

TEST_F(Demo, FilmScreenShowsThePlayersPictureOnceTheFilmOpens) {
  // The image comes first in the file and the player opens its film only at Awake.
  Load(R"({"name": "Screen", "components": [{"type": "RectTransform"}, {"type": "RawImage"},
                                             {"type": "FilmScreen", "player": "film"}]},
          {"id": "film", "name": "Film", "components": [{"type": "VideoPlayer", "film": "clip.ogv", "loop": true}]})");
  auto* img = Find("Screen")->GetComponent<RawImage>();
  auto* v = Find("Film")->GetComponent<VideoPlayer>();
  // No frame has run yet: loading the scene is enough to open the film.
  ASSERT_TRUE(v->isPrepared());
  Step();
  ASSERT_TRUE(img->texture);
  // Both hold the same texture, not a copy of the picture. Its width of 32 matches the generated
  // clip.
  EXPECT_EQ(img->texture, v->texture());
  EXPECT_EQ(img->texture->width(), 32);

  Destroy(Find("Film"));
  Step(2);
  EXPECT_FALSE(img->texture) << "a player that is gone leaves no stale picture";
}

TEST_F(Demo, FilmScreenWithAFilmThatDoesNotOpenStaysBlank) {
  Load(R"({"name": "Screen", "components": [{"type": "RectTransform"}, {"type": "RawImage"},
                                             {"type": "FilmScreen", "player": "film"}]},
          {"id": "film", "name": "Film", "components": [{"type": "VideoPlayer", "film": "missing.ogv"}]})");
  // Load has already asserted success, so a missing film does not fail the scene. It shows only as
  // an image without a texture.
  Step(3);
  EXPECT_FALSE(Find("Screen")->GetComponent<RawImage>()->texture);
}

TEST_F(Demo, ReadoutFollowsAPlayingLoopedFilmAndItsSound) {
  // The sound's clip does not exist, which shows that the readout takes the pitch from the
  // source's setting and needs no playing audio.
  Load(R"({"id": "film", "name": "Film", "components": [{"type": "VideoPlayer", "film": "clip.ogv", "loop": true}]},
          {"id": "tone", "name": "Tone", "components": [{"type": "AudioSource", "clip": "missing.wav", "pitch": 1.25}]},
          {"id": "label", "name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Readout", "components": [{"type": "MediaReadout", "film": "film", "sound": "tone", "label": "label"}]})");
  Step(30);  // half a second: five pictures at 10 a second
  int half = std::stoi(Field("Readout", "framesShown"));
  EXPECT_NEAR(half, 5, 1);
  int serial = std::stoi(Field("Readout", "frameSerial"));
  EXPECT_EQ(Field("Readout", "filmPlaying"), "true");
  EXPECT_EQ(Field("Readout", "pitch"), "1.25");
  Step(60);  // past the end of the one-second film: it starts over; the serial keeps counting
  // 90 frames are 1.5 s, half a second into the second pass, so the count is back near 5. The
  // serial instead grows by the 10 pictures of the last second.
  EXPECT_NEAR(std::stoi(Field("Readout", "framesShown")), 5, 1);
  EXPECT_NEAR(std::stoi(Field("Readout", "frameSerial")), serial + 10, 1);
  EXPECT_EQ(Field("Readout", "filmPlaying"), "true");
  EXPECT_LT(std::stod(Field("Readout", "filmTime")), 1.0);
  const std::string& line = Find("Label")->GetComponent<Text>()->text();
  EXPECT_NE(line.find("film "), std::string::npos);
  EXPECT_NE(line.find("pitch 1.25"), std::string::npos);
}

TEST_F(Demo, ReadoutWithoutSourcesAnswersNothing) {
  Load(R"({"name": "Readout", "components": [{"type": "MediaReadout"}]})");
  Step();
  std::string out;
  // Calls GetField directly because the Field helper would record the expected refusal as a
  // failure.
  EXPECT_FALSE(DriverSystem::GetField(Find("Readout"), "pitch", out));
  EXPECT_FALSE(DriverSystem::GetField(Find("Readout"), "framesShown", out));
  EXPECT_EQ(Find("Readout")->GetComponent<MediaReadout>()->Line(), "");
}

}  // namespace
