// The scene side: puppets on objects, the animator's states and the timeline player, driven by
// the engine loop the way the game drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

using namespace yl;

namespace {

// The expected numbers in the tests come from this rig. The head rests 100 + 60 = 160 px above the
// root, and each animation moves one bone at a steady rate: idle turns the head 10 degrees in 1 s,
// run lifts the body 10 px in 0.5 s, talk turns the head -20 degrees in 0.4 s.
const char* kWalker = R"({
  "name": "walker",
  "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 100},
            {"name": "head", "parent": "body", "y": 60}],
  "slots": [{"name": "body", "bone": "body", "image": "t/body"},
            {"name": "head", "bone": "head", "image": "t/head"}],
  "animations": {
    "idle": {"bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
    "run": {"bones": {"body": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 10}]}}},
    "talk": {"bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": -20}]}}}
  }
})";

// Gives each test a temporary data folder holding the walker puppet, a headless engine pointed at
// it, and a list of the errors logged. Tests load a scene from JSON text, advance it with Step and
// look at the components.
class AnimSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetQuiet(true);
    // World, tweens, timers and clock are shared by the whole process, so leftovers of an earlier
    // test would otherwise run on into this one.
    World::Get().Reset();
    Tweens::KillAll();
    Timer::CancelAll();
    Time::Reset();
    dir = std::filesystem::temp_directory_path() / ("yl_anim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine::Get().Configure(o);
    // The folder has the same path for every test in the process, so the cache is emptied before
    // the puppet file is written again.
    SkeletonData::ClearCache();
    Write("puppets/walker.json", kWalker);
    // The slots' pictures are registered under the names the rig uses, so no image files are
    // needed.
    Textures::Put("t/body", Texture::Blank(40, 100, "body"));
    Textures::Put("t/head", Texture::Blank(30, 30, "head"));
    logId = Logger::AddListener([this](LogType t, const std::string& m, const std::string&) {
      if (t == LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    // The listener writes into this fixture's errors, so it must not outlive it.
    Logger::RemoveListener(logId);
    World::Get().Reset();
    Tweens::KillAll();
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(p) << text;
  }
  // A failed ASSERT leaves just this helper, not the calling test, and it needs a void return
  // type.
  void Load(const std::string& sceneJson) {
    Write("scenes/t.json", sceneJson);
    ASSERT_TRUE(World::Get().LoadSceneNow("t"));
  }
  // Frames have a fixed length, which lets tests turn time into frame counts: 15 frames are 0.25 s
  // and 60 are one second.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  // A missing object and a missing component both give null, so callers assert the result before
  // using it.
  template <class T> T* Find(const std::string& name) {
    GameObject* go = World::Get().Find(name, true);
    return go ? go->GetComponent<T>() : nullptr;
  }

  std::filesystem::path dir;
  std::vector<std::string> errors;
  int logId = 0;
};

TEST_F(AnimSceneTest, PuppetFromTheSceneFollowsItsObjectAndDrawsItsSlots) {
  Load(R"({"objects": [{"id": "w", "name": "walker", "position": [2, 1, 0], "components": [
      {"type": "SkeletonAnimation", "skeletonData": "walker", "animation": "run", "loop": true,
       "sortingLayerName": "Player", "sortingOrder": 3}]}]})");
  auto* sa = Find<SkeletonAnimation>("walker");
  ASSERT_TRUE(sa && sa->valid());
  EXPECT_EQ(sa->AnimationName(), "run");
  EXPECT_EQ(sa->sortingLayerName, "Player");
  Step(15);  // a quarter of a second: the body is 5 px up
  // The object stands at y 1; the head's 160 px plus the 5 px lift make 165 px, or 1.65 units at
  // 100 px per unit.
  EXPECT_NEAR(sa->FindBone("head")->WorldPosition().y, 1 + 1.65f, 1e-3);
  EXPECT_NEAR(sa->FindBone("head")->WorldPosition().x, 2, 1e-4);

  // Moving the object carries the bones; mirroring keeps a centred puppet in place.
  sa->transform()->SetPosition({-3, 0, 0});
  // The bones have no x offset of their own, so mirroring leaves the head on the object's x.
  sa->SetFlipX(true);
  Step();
  EXPECT_NEAR(sa->FindBone("head")->WorldPosition().x, -3, 1e-4);

  DrawList dl;
  sa->Draw(dl, Affine::TRS({0, 0}, 0, {100, -100}), MaterialParams{});
  EXPECT_EQ(dl.VertexCount(), 8u);  // two slots, one quad each
  sa->SetColor(Color(1, 1, 1, 0));
  dl.Clear();
  sa->Draw(dl, Affine{}, MaterialParams{});
  EXPECT_TRUE(dl.empty());  // fully faded puppets draw nothing

  // An unknown animation gives no entry and logs an error, and the one already playing goes on.
  EXPECT_EQ(sa->SetAnimation(0, "fly", true), nullptr);
  EXPECT_EQ(sa->AnimationName(), "run");
  EXPECT_FALSE(errors.empty());
}

TEST_F(AnimSceneTest, PuppetTimeScaleAndFadeTween) {
  Load(R"({"objects": [{"name": "walker", "components": [
      {"type": "SkeletonAnimation", "skeletonData": "walker", "animation": "idle", "timeScale": 2}]}]})");
  auto* sa = Find<SkeletonAnimation>("walker");
  ASSERT_TRUE(sa);
  Step(15);
  // At double speed 0.25 s of frames plays 0.5 s of idle, half of its 10 degrees.
  EXPECT_NEAR(sa->FindBone("head")->local.rotation, 5, 0.05);
  AnimTweens::Fade(sa, 0, 0.5f)->SetEase(Ease::Linear);
  Step(15);
  // The linear fade lasts 30 frames, so 15 of them leave half the alpha. Another 20 run past its
  // end, where the value must be exactly 0.
  EXPECT_NEAR(sa->color().a, 0.5f, 0.05f);
  Step(20);
  EXPECT_FLOAT_EQ(sa->color().a, 0.f);
}

TEST_F(AnimSceneTest, MissingPuppetLeavesAnEmptyComponent) {
  Load(R"({"objects": [{"name": "ghost", "components": [{"type": "SkeletonAnimation", "skeletonData": "nobody"}]}]})");
  auto* sa = Find<SkeletonAnimation>("ghost");
  ASSERT_TRUE(sa);
  EXPECT_FALSE(sa->valid());
  EXPECT_EQ(sa->SetAnimation(0, "idle", true), nullptr);
  // The frames check that a component without data can still be updated.
  Step(3);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("nobody"), std::string::npos);
}

// The state called "null" hides the sprite through alpha 0. tip_press is a one-shot of 1 s that
// also switches the child "ring" on halfway; tip_walk loops and names no duration, so its last key
// at 0.5 s sets the length.
const char* kHandScene = R"({"objects": [{"name": "hand", "components": [
    {"type": "SpriteRenderer"},
    {"type": "Animator", "defaultState": "null", "states": {
      "null": {"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 0}]}]},
      "tip_press": {"duration": 1, "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, -2]}]},
        {"property": "alpha", "keys": [{"time": 0, "value": 1}]},
        {"path": "ring", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]}]},
      "tip_walk": {"loop": true, "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [1, 0]}]}]}}}],
    "children": [{"name": "ring", "active": false}]}]})";

TEST_F(AnimSceneTest, AnimatorStatesPlayTheirClips) {
  Load(kHandScene);
  auto* an = Find<Animator>("hand");
  ASSERT_TRUE(an);
  Step();
  // The default state needs no Play call; one frame is enough to see it applied.
  EXPECT_EQ(an->CurrentState(), "null");
  EXPECT_FLOAT_EQ(an->GetComponent<SpriteRenderer>()->color.a, 0);

  std::vector<std::string> done;
  an->stateComplete += [&](const std::string& s) { done.push_back(s); };
  ASSERT_TRUE(an->Play("tip_press"));
  GameObject* ring = an->transform()->Find("ring")->gameObject();
  Step(15);
  EXPECT_NEAR(an->NormalizedTime(), 0.25f, 0.01f);
  EXPECT_NEAR(an->transform()->localPosition().y, -0.5f, 0.02f);
  EXPECT_FALSE(ring->activeSelf());
  // 35 frames in all, about 0.58 s: past the ring's key at 0.5 s but short of the end at 1 s.
  Step(20);
  EXPECT_TRUE(ring->activeSelf());
  EXPECT_FALSE(an->IsComplete());
  // 65 frames in all, so the 1 s state is over.
  Step(30);
  EXPECT_TRUE(an->IsComplete());
  EXPECT_FLOAT_EQ(an->transform()->localPosition().y, -2.f);  // holds the last frame
  // Another second on the last frame must not report completion again; the list still holds one
  // entry.
  Step(60);
  EXPECT_EQ(done, std::vector<std::string>{"tip_press"});

  // A looping state wraps and never completes.
  an->Play("tip_walk");
  Step(45);
  // 45 frames are 0.75 s; a round lasts 0.5 s, so the state is 0.25 s into its second round,
  // halfway to x 1.
  EXPECT_NEAR(an->transform()->localPosition().x, 0.5f, 0.02f);
  EXPECT_FALSE(an->IsComplete());
  EXPECT_TRUE(an->IsPlaying("tip_walk"));

  // A refused Play leaves the current state alone.
  EXPECT_FALSE(an->Play("tip_fly"));
  EXPECT_EQ(an->CurrentState(), "tip_walk");
}

TEST_F(AnimSceneTest, AnimatorClipsFromAFileAndBadClipsAreReported) {
  Write("timelines/hand.anim.json", R"({"default": "wave", "states": {"wave": {"loop": true, "tracks": [
      {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}]}}})");
  Load(R"({"objects": [{"name": "hand", "components": [{"type": "Animator", "clips": "timelines/hand.anim.json"}]}]})");
  auto* an = Find<Animator>("hand");
  ASSERT_TRUE(an);
  Step(30);  // the default state starts on the first frame
  // 30 frames are half of the 1 s turn to 90 degrees.
  EXPECT_NEAR(an->transform()->localEulerAngles().z, 45, 0.1);

  AnimatorClips bad;
  std::string err;
  // Key times must ascend; here 1 comes before 0.
  EXPECT_FALSE(bad.Read(nlohmann::json::parse(R"({"states": {"s": {"tracks": [
      {"property": "position", "keys": [{"time": 1, "value": [0, 0]}, {"time": 0, "value": [1, 1]}]}]}}})"),
                        "x", &err));
  EXPECT_NE(err.find("in order"), std::string::npos) << err;
  // An "active" key takes a boolean, and the number 1 is not accepted in its place.
  EXPECT_FALSE(bad.Read(nlohmann::json::parse(R"({"states": {"s": {"tracks": [
      {"property": "active", "keys": [{"time": 0, "value": 1}]}]}}})"),
                        "x", &err));
  EXPECT_NE(err.find("true or false"), std::string::npos) << err;
}

// One track of each kind the tests watch, over 2 s or 120 frames. The later signal is listed
// first, so the tests also show that signals fire by time and not by their order in the file:
// "first" at frame 30, "second" at frame 90.
const char* kCutscene = R"({
  "duration": 2, "tracks": [
    {"type": "signal", "signals": [{"time": 1.5, "name": "second"}, {"time": 0.5, "name": "first"}]},
    {"type": "activation", "target": "bird", "clips": [{"start": 0.5, "end": 1.0}]},
    {"type": "property", "target": "hero", "property": "position",
     "keys": [{"time": 0, "value": [0, 0]}, {"time": 2, "value": [4, 0]}]},
    {"type": "alpha", "target": "hero", "keys": [{"time": 0, "value": 1}, {"time": 2, "value": 0.5}]},
    {"type": "animation", "target": "hero", "clips": [{"start": 0, "animation": "idle", "loop": true},
                                                      {"start": 1, "animation": "run", "loop": true}]},
    {"type": "audio", "target": "hero", "clips": [{"start": 0.25, "clip": "audio/step.ogg", "volume": 0.6}]}
  ]})";

struct AudioLog : TimelineAudio {
  std::vector<std::string> played;
  void PlayClip(GameObject* go, const std::string& clip, float volume) override {
    played.push_back(go->name() + " " + clip + " " + std::to_string(int(volume * 10)));
  }
};

// Adds a director playing the cutscene, with its signals and stops gathered in one log so that
// tests can check their order as well as their number.
class TimelineTest : public AnimSceneTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the folder that Write and Load use.
    AnimSceneTest::SetUp();
    Write("timelines/cut.json", kCutscene);
    Load(R"({"objects": [
      {"id": "h", "name": "hero", "components": [{"type": "SkeletonAnimation", "skeletonData": "walker"}]},
      {"id": "b", "name": "bird", "active": false},
      {"name": "director", "components": [{"type": "PlayableDirector", "timeline": "cut",
                                            "bindings": {"hero": "h", "bird": "b"}}]}]})");
    dirc = Find<PlayableDirector>("director");
    ASSERT_TRUE(dirc && dirc->asset());
    // Each signal is logged with the frame it came at. Adding 0.5 rounds to the nearest frame, so
    // a time a hair below 0.5 s still reads as 30.
    dirc->signal += [this](const std::string& s) { log.push_back(s + "@" + std::to_string(int(dirc->time() * 60 + 0.5))); };
    dirc->stopped += [this] { log.push_back("stopped"); };
    PlayableDirector::SetAudio(&audio);
  }
  void TearDown() override {
    // The director keeps a plain pointer to this fixture's audio for the whole class, so it is
    // taken back before the member is destroyed.
    PlayableDirector::SetAudio(nullptr);
    AnimSceneTest::TearDown();
  }
  PlayableDirector* dirc = nullptr;
  std::vector<std::string> log;
  AudioLog audio;
};

TEST_F(TimelineTest, SignalsFireAtTheirTimesThenStoppedOnce) {
  EXPECT_EQ(dirc->duration(), 2.0);
  dirc->Play();
  // 29 frames end just before the signal at 0.5 s; the next one reaches it.
  Step(29);
  EXPECT_TRUE(log.empty());
  Step(1);
  EXPECT_EQ(log, std::vector<std::string>{"first@30"});
  // 130 frames in all, ten past the end, so the second signal and the stop have both happened.
  Step(100);
  EXPECT_EQ(log, (std::vector<std::string>{"first@30", "second@90", "stopped"}));
  EXPECT_FALSE(dirc->IsPlaying());
  // A stopped director stays silent: the log keeps its three entries.
  Step(60);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TimelineTest, TracksDriveTheirBoundObjects) {
  auto* hero = Find<SkeletonAnimation>("hero");
  // The bird starts inactive, and the lookup still has to find it.
  GameObject* bird = World::Get().Find("bird", true);
  dirc->Play();
  // Play applies time zero at once, before any frame has run.
  EXPECT_EQ(hero->AnimationName(), "idle");
  Step(15);
  // 15 frames reach the clip's start at 0.25 s exactly.
  EXPECT_EQ(audio.played, std::vector<std::string>{"hero audio/step.ogg 6"});
  Step(20);
  // 35 frames are about 0.58 s, inside the bird's 0.5 to 1.0 s clip. The hero covers 4 units in 2
  // s, so it is 2 units per second times that time along.
  EXPECT_TRUE(bird->activeSelf());
  EXPECT_NEAR(hero->transform()->localPosition().x, 35 / 60.f * 2, 0.05f);
  Step(30);
  // 65 frames are about 1.08 s: the bird's clip has ended and the hero's second animation has
  // taken over at 1 s.
  EXPECT_FALSE(bird->activeSelf());
  EXPECT_EQ(hero->AnimationName(), "run");
  Step(60);
  EXPECT_FLOAT_EQ(hero->transform()->localPosition().x, 4.f);  // the end is shown before it stops
  EXPECT_FLOAT_EQ(hero->color().a, 0.5f);
  EXPECT_EQ(audio.played.size(), 1u);
}

TEST_F(TimelineTest, WrapModesPauseAndStop) {
  dirc->wrapMode = WrapMode::Loop;
  dirc->Play();
  Step(150);  // 2.5 s: one full pass and a half
  // The pass wraps at frame 120 and the remaining 30 frames reach "first" again. A loop reports no
  // stop between passes, and the sound at 0.25 s is played once in each.
  EXPECT_EQ(log, (std::vector<std::string>{"first@30", "second@90", "first@30"}));
  EXPECT_TRUE(dirc->IsPlaying());
  EXPECT_EQ(audio.played.size(), 2u);

  log.clear();
  dirc->Pause();
  Step(120);
  EXPECT_TRUE(log.empty());
  // The time stays where the loop left it, 30 frames into the second pass.
  EXPECT_NEAR(dirc->time(), 0.5, 0.02);
  dirc->Play();  // resumes where it was
  Step(60);
  // From 0.5 s, 60 frames lead to 1.5 s. Starting over would have logged "first" instead.
  EXPECT_EQ(log, std::vector<std::string>{"second@90"});
  // Stopping by hand also raises stopped, and it rewinds to zero where Pause keeps the time.
  dirc->Stop();
  EXPECT_EQ(log.back(), "stopped");
  EXPECT_EQ(dirc->time(), 0.0);

  log.clear();
  // Hold stays on the last moment: after 200 frames the director still counts as playing, its time
  // rests at 2 and no stop is reported.
  dirc->wrapMode = WrapMode::Hold;
  dirc->Play();
  Step(200);
  EXPECT_TRUE(dirc->IsPlaying());
  EXPECT_EQ(dirc->time(), 2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"first@30", "second@90"}));
}

// Stopping from inside a signal handler must end the pass there: "second" never fires in the
// frames that follow, and stopped is raised once.
TEST_F(TimelineTest, ListenerStoppingFromASignalEndsThePass) {
  dirc->signal += [this](const std::string& s) {
    if (s == "first") dirc->Stop();
  };
  dirc->Play();
  Step(200);
  EXPECT_EQ(log, (std::vector<std::string>{"first@30", "stopped"}));
}

TEST(TimelineFile, BadTimelinesNameTheirFault) {
  // Each case pairs a timeline holding one fault with words its message must contain.
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {R"({"tracks": [{"type": "dance", "target": "a"}]})", "unknown type"},
      {R"({"tracks": [{"type": "activation", "clips": []}]})", "needs a \"target\""},
      {R"({"tracks": [{"type": "activation", "target": "a", "clips": [{"start": 2, "end": 1}]}]})", "ends before"},
      {R"({"tracks": [{"type": "animation", "target": "a", "clips": [{"start": 0}]}]})", "needs an \"animation\""},
      {R"({"tracks": [{"type": "signal", "signals": [{"time": 1}]}]})", "\"name\""},
      {R"({"wrapMode": "bounce", "tracks": []})", "wrapMode"},
      {R"({"tracks": [{"type": "transform", "target": "a", "keys": []}]})", "needs a \"property\""},
  };
  // Asset and message are new for each case, so nothing carries over from the one before.
  for (const auto& c : cases) {
    TimelineAsset a;
    std::string err;
    EXPECT_FALSE(a.Read(nlohmann::json::parse(c.text), "cut.json", &err)) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.text << " said: " << err;
  }
}

}  // namespace

namespace {
// An empty component whose job is to own a routine. It sits on an object apart from the puppet, so
// the routine can go on after the puppet is destroyed.
struct Host : Component {};
}  // namespace

TEST_F(AnimSceneTest, TrackDoneWaitsForTheEntryToCompleteOrEnd) {
  Load(R"({"objects": [{"name": "walker", "components": [
      {"type": "SkeletonAnimation", "skeletonData": "walker", "animation": "idle"}]}]})");
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  struct Case {
    const char* name;
    const char* animation;  // talk: 0.4 s, run: 0.5 s
    bool loop;
    std::function<void(SkeletonAnimation*)> meddle;  // after 6 frames
    bool completed;
    int frames;  // until the routine went on
  };
  // Frames follow from the lengths: talk 0.4 s is 24, one round of run 0.5 s is 30. Meddling
  // happens after frame 6, so a replaced entry is noticed at 7 and a destroyed puppet at 8.
  std::vector<Case> cases = {
      {"one-shot to its end", "talk", false, nullptr, true, 24},
      {"a loop's current round", "run", true, nullptr, true, 30},
      {"replaced first", "talk", false, [](SkeletonAnimation* s) { s->SetAnimation(0, "idle", true); }, false, 7},
      {"puppet gone", "talk", false, [](SkeletonAnimation* s) { Destroy(s->gameObject()); }, false, 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sa = Find<SkeletonAnimation>("walker");
    // A case that destroyed the puppet leaves none for the next one, so the scene and the host are
    // built again.
    if (!sa) {
      Load(R"({"objects": [{"name": "walker", "components": [{"type": "SkeletonAnimation", "skeletonData": "walker"}]}]})");
      host = GameObject::Create("host")->AddComponent<Host>();
      sa = Find<SkeletonAnimation>("walker");
    }
    ASSERT_TRUE(sa);
    // -1 means the routine is still waiting; 1 and 0 are its two answers. The limit of 120 frames
    // turns a wait that never ends into a failed check.
    int result = -1, frames = 0;
    // The lambda captures nothing, since a coroutine does not keep its lambda's captures alive.
    // The entry is passed by value and lives in the routine, while result is a reference and must
    // outlast it.
    auto waiter = [](TrackEntryPtr e, int& result) -> Routine { result = co_await Done(std::move(e)) ? 1 : 0; };
    StartRoutine(host, waiter(sa->SetAnimation(0, c.animation, c.loop), result));
    while (result < 0 && frames < 120) {
      Step();
      ++frames;
      if (frames == 6 && c.meddle) c.meddle(sa);
    }
    EXPECT_EQ(result, c.completed ? 1 : 0);
    // One frame of slack allows for rounding in the summed frame times.
    EXPECT_NEAR(frames, c.frames, 1);
  }
  // An unknown animation gives no entry: nothing to wait for.
  int result = -1;
  auto waiter = [](TrackEntryPtr e, int& result) -> Routine { result = co_await Done(std::move(e)) ? 1 : 0; };
  // A null entry ends the wait with the answer for "not completed" within a frame.
  StartRoutine(host, waiter(nullptr, result));
  Step();
  EXPECT_EQ(result, 0);
}

// Puppets showing the same file share its parsed data; what each one plays, how it is posed and
// coloured stays its own.
TEST_F(AnimSceneTest, PuppetsOfOneFileShareItsDataAndKeepTheirOwnPose) {
  // One puppet refers to the file by name, the other by path; both must lead to one cache entry.
  Load(R"({"objects": [
      {"name": "a", "components": [{"type": "SkeletonAnimation", "skeletonData": "walker", "animation": "idle"}]},
      {"name": "b", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/walker.json",
                                    "animation": "talk", "flipX": true}]}]})");
  auto* a = Find<SkeletonAnimation>("a");
  auto* b = Find<SkeletonAnimation>("b");
  ASSERT_TRUE(a && a->valid() && b && b->valid());
  EXPECT_EQ(a->skeleton()->DataPtr(), b->skeleton()->DataPtr());  // the name and the path: one file
  EXPECT_EQ(a->skeleton()->DataPtr(), SkeletonData::Load("walker"));
  EXPECT_EQ(SkeletonData::CachedCount(), 1u);
  // Skeleton and playing state exist once per puppet, although the data behind them is the same.
  EXPECT_NE(a->skeleton(), b->skeleton());
  EXPECT_NE(a->state(), b->state());

  // Changes go to b alone; the checks on a further down look for the defaults it must have kept.
  b->SetColor(Color(1, 0, 0, 0.5f));
  b->SetTimeScale(1.5f);
  Step(12);  // 0.2 s: idle turns a's head by 2 degrees, talk at 1.5 times the speed b's by -15
  EXPECT_EQ(a->AnimationName(), "idle");
  EXPECT_EQ(b->AnimationName(), "talk");
  EXPECT_NEAR(a->FindBone("head")->local.rotation, 2, 0.05);
  EXPECT_NEAR(b->FindBone("head")->local.rotation, -15, 0.05);
  EXPECT_FALSE(a->FlipX());
  EXPECT_FLOAT_EQ(a->color().a, 1.f);
  EXPECT_FLOAT_EQ(a->timeScale(), 1.f);
  // Nothing a puppet does reaches the shared setup pose.
  EXPECT_FLOAT_EQ(SkeletonData::Load("walker")->FindBone("head")->rotation, 0.f);
  EXPECT_TRUE(errors.empty());
}

// The shared data is read again, never served stale: after the cache is cleared, when the file was
// rewritten, and under another data folder (which also lets go of the old folder's puppets).
TEST_F(AnimSceneTest, SharedPuppetDataIsReadAgainWhenItCouldBeStale) {
  // The first "walker" in the text is the puppet's name, so the copy differs in that field and
  // keeps the bones and animations.
  const std::string renamed = std::string(kWalker).replace(std::string(kWalker).find("walker"), 6, "strider");
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* name;  // the name the next load reads
  };
  std::filesystem::path other = dir.string() + "_other";
  std::filesystem::create_directories(other / "puppets");
  std::ofstream(other / "puppets/walker.json") << renamed;
  const Case cases[] = {
      {"cache cleared", [] { SkeletonData::ClearCache(); }, "walker"},
      {"file rewritten", [&] { Write("puppets/walker.json", renamed + "\n"); }, "strider"},
      {"other data folder", [&] { Paths::streamingAssets = other.string(); }, "strider"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases change the folder or the file, so each starts from the original of both.
    Paths::streamingAssets = dir.string();
    Write("puppets/walker.json", kWalker);
    auto before = SkeletonData::Load("walker");
    ASSERT_TRUE(before);
    ASSERT_EQ(SkeletonData::Load("walker"), before);  // unchanged: served from the cache
    // The weak pointer watches the old data without keeping it alive.
    std::weak_ptr<SkeletonData> old = before;
    c.change();
    auto after = SkeletonData::Load("walker");
    ASSERT_TRUE(after);
    // The old data is still held here, so the new one cannot have taken over its address and
    // different pointers do mean a new read.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->name, c.name);
    EXPECT_EQ(SkeletonData::CachedCount(), 1u);
    // This lets go of the test's last hold on the old data; if it still exists after that, the
    // cache is keeping it.
    before.reset();
    EXPECT_TRUE(old.expired());  // the cache no longer holds what it replaced
  }
  // The path is global, so it is set back before the other folder is deleted.
  Paths::streamingAssets = dir.string();
  std::filesystem::remove_all(other);

  // A puppet whose file went away is an error, not the last copy read.
  ASSERT_TRUE(SkeletonData::Load("walker"));
  // The load just before put the puppet in the cache, so a null now shows that a deleted file is
  // not answered from there.
  std::filesystem::remove(dir / "puppets/walker.json");
  EXPECT_EQ(SkeletonData::Load("walker"), nullptr);
  EXPECT_FALSE(errors.empty());
}

// A puppet holds its pictures from the start: the clean-up after a scene load, which drops the
// pictures nothing holds, must not take them before the puppet is first drawn.
TEST_F(AnimSceneTest, PuppetHoldsItsPicturesBeforeItIsDrawn) {
  Load(R"({"objects": [{"name": "w", "components": [{"type": "SkeletonAnimation", "skeletonData": "walker"}]}]})");
  ASSERT_TRUE(Find<SkeletonAnimation>("w")->valid());
  // Nothing has been drawn yet, so what keeps the two pictures is the puppet's own hold on them.
  Textures::UnloadUnused();
  EXPECT_TRUE(Textures::Find("t/body"));
  EXPECT_TRUE(Textures::Find("t/head"));
  DrawList dl;
  Find<SkeletonAnimation>("w")->Draw(dl, Affine{}, MaterialParams{});
  // Two slots with their pictures give two quads of four vertices.
  EXPECT_EQ(dl.VertexCount(), 8u);
}
