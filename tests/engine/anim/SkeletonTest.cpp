// Puppet rules: poses at given times, loops, queues, mixes, time scale, mirroring, bone world
// positions and the errors a hand-written puppet file can contain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/core/Log.h"

using namespace yl;

namespace {

// An arm 100 px right of the root with a hand 50 px further along it.
const char* kArm = R"({
  "name": "arm", "pixelsPerUnit": 100,
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 100, "length": 50},
    {"name": "hand", "parent": "arm", "x": 50}
  ],
  "slots": [
    {"name": "sleeve", "bone": "arm", "image": "textures/t/sleeve.png", "width": 40, "height": 20},
    {"name": "palm", "bone": "hand", "attachment": "open", "color": "#ffffff80"}
  ],
  "skins": {"default": {"palm": {
    "open": {"image": "textures/t/open.png", "width": 10, "height": 10},
    "fist": {"image": "textures/t/fist.png", "width": 8, "height": 8}}}},
  "events": {"hit": {"int": 1, "float": 0.5, "string": "thud"}},
  "animations": {
    "swing": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
      "events": [{"time": 0.5, "name": "hit", "int": 3}]
    },
    "step": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"},
                                       {"time": 0.5, "x": 10, "y": 0}, {"time": 1, "x": 10, "y": 0}]}}
    },
    "ease": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0, "curve": [0.5, 0, 0.5, 1]},
                                    {"time": 1, "angle": 100}]}}
    },
    "wave": {
      "bones": {"hand": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 30}]}},
      "events": [{"time": 0.25, "name": "hit"}]
    },
    "grip": {
      "bones": {"hand": {"scale": [{"time": 0, "x": 2, "y": 0.5}]}},
      "slots": {"palm": {"color": [{"time": 0, "color": "#ff000000"}, {"time": 1, "color": "#ff0000ff"}],
                          "attachment": [{"time": 0.5, "name": "fist"}]}}
    }
  }
})";

// Each test gets its own parsed puppet, skeleton and state. Listeners copy what happens into plain
// vectors, so a test can drive time with Run and afterwards compare both the pose and the exact
// order of callbacks.
class PuppetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetQuiet(true);
    // Errors are collected so that tests can count them. The listener captures this fixture, which
    // is why TearDown has to remove it before the fixture is destroyed.
    logId = Logger::AddListener([this](LogType t, const std::string& m, const std::string&) {
      if (t == LogType::Error) errors.push_back(m);
    });
    std::string err;
    data = SkeletonData::Parse(kArm, "arm.json", &err);
    ASSERT_TRUE(data) << err;
    sk = std::make_unique<Skeleton>(data);
    state = std::make_unique<AnimationState>(data);
    // Names are copied out instead of keeping references to the entries, so the record doesn't
    // depend on how long an entry lives.
    state->complete += [this](TrackEntry& e) { completes.push_back(e.Name()); };
    state->start += [this](TrackEntry& e) { starts.push_back(e.Name()); };
    state->end += [this](TrackEntry& e) { ends.push_back(e.Name()); };
    state->event += [this](TrackEntry&, const EventData& ev) { events.push_back(ev); };
  }
  void TearDown() override { Logger::RemoveListener(logId); }

  // Advances in frames of 1/60 s (the way the game drives it) and poses the skeleton.
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame, since 0.1f * 60 need not come out as exactly
    // 6. Run(0.45f) makes 27 frames and Run(0.25f) makes 15.
    int frames = int(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) state->Update(1.f / 60.f);
    Pose();
  }
  // The order matters: Apply writes the bones' local values, and UpdateWorldTransform then derives
  // world positions from them. Run calls this once after its last update, so the frames in between
  // only move time and fire callbacks.
  void Pose() {
    state->Apply(*sk);
    sk->UpdateWorldTransform();
  }
  float ArmRotation() { return sk->FindBone("arm")->local.rotation; }

  std::shared_ptr<SkeletonData> data;
  std::unique_ptr<Skeleton> sk;
  std::unique_ptr<AnimationState> state;
  std::vector<std::string> completes, starts, ends, errors;
  std::vector<EventData> events;
  int logId = 0;
};

// Swing turns the arm from 0 to 90 degrees over one second, so a quarter of a second gives 22.5.
TEST_F(PuppetTest, PoseAtTimeFollowsKeysAndCurves) {
  state->SetAnimation(0, "swing", false);
  Run(0.25f);
  EXPECT_NEAR(ArmRotation(), 22.5f, 1e-3);

  // Stepped keys hold until the next key, then jump.
  state->SetAnimation(0, "step", false);
  Run(0.45f);
  // Translate keys are offsets from the setup pose: the arm rests at x 100, so the key value 0
  // reads as 100 and the key value 10 as 110. The runs stop at 0.45 and 0.55 seconds, on either
  // side of the key at 0.5.
  EXPECT_FLOAT_EQ(sk->FindBone("arm")->local.x, 100.f);
  Run(0.1f);
  EXPECT_FLOAT_EQ(sk->FindBone("arm")->local.x, 110.f);

  // An ease-in-out handle pair: slower than linear early on, symmetric around the middle.
  auto e = state->SetAnimation(0, "ease", false);
  // Setting the track time places the entry directly without an Update, so Pose alone is enough to
  // see the result. With handles (0.5, 0) and (0.5, 1) the curve gives about 10 degrees here,
  // where a straight line would give 25.
  e->SetTrackTime(0.25f);
  Pose();
  EXPECT_LT(ArmRotation(), 20.f);
  EXPECT_GT(ArmRotation(), 0.f);
  e->SetTrackTime(0.5f);
  Pose();
  EXPECT_NEAR(ArmRotation(), 50.f, 0.5f);
}

// World units are pixels divided by pixelsPerUnit, here 100. The arm's origin stays at (1, 0), and
// turning it by 90 degrees swings the hand's 50 pixels upward, which gives (1.0, 0.5).
TEST_F(PuppetTest, BoneWorldPositionsFollowTheirParents) {
  auto e = state->SetAnimation(0, "swing", false);
  e->SetTrackTime(1.f);  // arm turned 90 degrees: the hand points up
  Pose();
  Vec2 hand = sk->FindBone("hand")->WorldPosition();
  EXPECT_NEAR(hand.x, 1.0f, 1e-4);
  EXPECT_NEAR(hand.y, 0.5f, 1e-4);
  EXPECT_NEAR(sk->FindBone("hand")->WorldRotation(), 90.f, 1e-3);

  // Moving the whole puppet moves every bone with it.
  sk->SetRootMatrix(Affine::TRS({3, -2}, 0, {1, 1}));
  // A new root matrix reaches the bones only through this call. No new Apply is needed, because
  // the local pose has not changed; the hand moves by (3, -2) from (1.0, 0.5) to (4.0, -1.5).
  sk->UpdateWorldTransform();
  hand = sk->FindBone("hand")->WorldPosition();
  EXPECT_NEAR(hand.x, 4.0f, 1e-4);
  EXPECT_NEAR(hand.y, -1.5f, 1e-4);
  // An unknown bone gives null and not an error, so callers have to check the pointer.
  EXPECT_EQ(sk->FindBone("nose"), nullptr);
}

TEST_F(PuppetTest, MirroringFlipsBonesAndPictures) {
  // With no animation set the setup pose applies, where the hand lies at 100 + 50 pixels, or x
  // 1.5, before mirroring.
  sk->scaleX = -1;
  Pose();
  EXPECT_NEAR(sk->FindBone("hand")->WorldPosition().x, -1.5f, 1e-4);
  // The sleeve's picture spans the other way round the arm bone.
  AttachmentQuad q = sk->Quad(*sk->FindSlot("sleeve"), 0, 0);
  // The sleeve is 40 pixels wide and centred on the arm at x 1.0, so unmirrored it spans 0.8 to
  // 1.2. Mirroring negates the corners but keeps their order, so the first corner is now the one
  // further right.
  EXPECT_NEAR(q.corners[0].x, -0.8f, 1e-4);
  EXPECT_NEAR(q.corners[1].x, -1.2f, 1e-4);
}

// The first run ends a quarter into the second loop, which gives 22.5 degrees again. The second
// brings the total to 3.25 seconds, so three loop ends have passed.
TEST_F(PuppetTest, LoopWrapsAndCompletesEveryLoopOneShotHoldsAndCompletesOnce) {
  state->SetAnimation(0, "swing", true);
  Run(1.25f);
  EXPECT_NEAR(ArmRotation(), 22.5f, 0.2f);
  Run(2.0f);
  EXPECT_EQ(completes, (std::vector<std::string>{"swing", "swing", "swing"}));

  completes.clear();
  state->SetAnimation(0, "swing", false);
  // Five times the clip's length shows that a finished one-shot stays on its track, holds its last
  // key and does not complete again.
  Run(5.f);
  EXPECT_FLOAT_EQ(ArmRotation(), 90.f);
  EXPECT_EQ(completes, std::vector<std::string>{"swing"});
  EXPECT_TRUE(state->GetCurrent(0)->IsComplete());
}

// Swing's event lies at 0.5 seconds, between the stops at 0.45 and 0.55. The key overrides only
// the int, and the float and string come from the event's definition.
TEST_F(PuppetTest, EventsFireAtTheirTimesWithTheirValues) {
  state->SetAnimation(0, "swing", false);
  Run(0.45f);
  EXPECT_TRUE(events.empty());
  Run(0.1f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "hit");
  EXPECT_EQ(events[0].intValue, 3);         // the key's own value
  EXPECT_FLOAT_EQ(events[0].floatValue, 0.5f);  // the event's default
  EXPECT_EQ(events[0].stringValue, "thud");
  Run(2.f);
  EXPECT_EQ(events.size(), 1u);

  // In a loop once per loop, even when one update spans several loops.
  events.clear();
  state->SetAnimation(0, "wave", true);
  // Wave lasts 0.5 seconds, the time of its last key, with its event at 0.25. One step of 1.6
  // seconds crosses it at 0.25, 0.75 and 1.25; the next would come at 1.75.
  state->Update(1.6f);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(PuppetTest, AddAnimationQueuesBehindTheCurrentOne) {
  state->SetAnimation(0, "swing", false);
  // A delay of 0 means after the entry in front has finished, here at 1 second. The two runs look
  // at 0.9 and 1.1 seconds to catch the change in between.
  auto waved = state->AddAnimation(0, "wave", true, 0);
  ASSERT_TRUE(waved);
  Run(0.9f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "swing");
  Run(0.2f);
  EXPECT_EQ(state->GetCurrent(0), waved);
  EXPECT_EQ(starts, (std::vector<std::string>{"swing", "wave"}));
  EXPECT_EQ(ends, std::vector<std::string>{"swing"});
  // The hand waves on while the arm keeps no key: it falls back to the setup pose.
  EXPECT_FLOAT_EQ(ArmRotation(), 0.f);

  // A positive delay counts from the start of the entry before it.
  state->SetAnimation(0, "step", false);
  // Step would last a full second, but a delay of 0.3 cuts it short: at 0.25 seconds it still
  // plays, and at 0.35 swing has taken over.
  state->AddAnimation(0, "swing", false, 0.3f);
  Run(0.25f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "step");
  Run(0.1f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "swing");

  // Behind a loop, delay 0 waits for the end of the loop that is running.
  state->SetAnimation(0, "wave", true);
  Run(0.6f);  // into the second loop
  // The queueing happens at 0.6 seconds, inside the loop from 0.5 to 1.0. Wave is therefore still
  // current at 0.9, and swing has started by 1.05.
  state->AddAnimation(0, "swing", false, 0);
  Run(0.3f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "wave");
  Run(0.15f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "swing");
}

TEST_F(PuppetTest, SetAnimationDropsWhatWasQueued) {
  state->SetAnimation(0, "swing", false);
  auto queued = state->AddAnimation(0, "wave", true, 0);
  Run(0.1f);
  state->SetAnimation(0, "step", false);
  Run(2.f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "step");
  // The handle from AddAnimation can still be asked after its entry has been dropped, and it
  // reports the entry as inactive.
  EXPECT_FALSE(queued->IsActive());
  // A queued entry that never played still gets one end callback, so code that cleans up on end
  // also runs for dropped entries.
  EXPECT_EQ(std::count(ends.begin(), ends.end(), "wave"), 1);
}

TEST_F(PuppetTest, EmptyAnimationMixesBackToTheSetupPose) {
  auto swing = state->SetAnimation(0, "swing", false);
  int ended = 0;
  swing->onEnd += [&](TrackEntry&) { ++ended; };
  Run(1.f);
  EXPECT_FLOAT_EQ(ArmRotation(), 90.f);

  // An empty animation keys nothing, so mixing to it fades the arm towards the setup angle of 0.
  // Halfway through the 0.5 seconds the held 90 has become 45.
  state->SetEmptyAnimation(0, 0.5f);
  Run(0.25f);
  EXPECT_NEAR(ArmRotation(), 45.f, 1.f);
  EXPECT_EQ(ended, 0);  // still mixing out
  Run(0.3f);
  EXPECT_FLOAT_EQ(ArmRotation(), 0.f);
  // End is raised when the mix is over and not when the entry is replaced, because the old entry
  // still feeds the pose until then.
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(state->GetCurrent(0)->IsEmptyAnimation());

  // Queued empty with mix: fades out so that it has faded when the one-shot ends.
  state->SetAnimation(0, "swing", false);
  // With delay 0 the mix time is taken off the wait, so the empty entry starts at 1.0 - 0.5 = 0.5
  // seconds while swing is still turning.
  state->AddEmptyAnimation(0, 0.5f, 0);
  Run(0.75f);  // mix began at 0.5 s, halfway at 0.75 s: halfway between 67.5 and setup 0
  EXPECT_NEAR(ArmRotation(), 33.75f, 1.5f);
  Run(0.3f);
  EXPECT_FLOAT_EQ(ArmRotation(), 0.f);
}

TEST_F(PuppetTest, CrossfadeBlendsFromTheOldEntry) {
  state->defaultMix = 0.2f;
  // A mix set for a pair wins over the default, and only in that direction and for those names.
  // Going from swing to step takes 0.4 seconds, while step to wave has no entry of its own and
  // gets 0.2.
  state->SetMix("swing", "step", 0.4f);
  state->SetAnimation(0, "swing", false);
  Run(1.f);
  auto step = state->SetAnimation(0, "step", false);
  EXPECT_FLOAT_EQ(step->mixDuration, 0.4f);
  Run(0.2f);
  EXPECT_NEAR(ArmRotation(), 45.f, 1.f);  // half of swing's held 90
  Run(0.25f);
  // At 0.45 seconds the 0.4 second mix is over. Step has no rotation key, so nothing holds the arm
  // at swing's angle any more.
  EXPECT_FLOAT_EQ(ArmRotation(), 0.f);
  EXPECT_EQ(state->SetAnimation(0, "wave", true)->mixDuration, 0.2f);
}

// Scale 2 covers 0.5 seconds of swing in the first quarter second. Halving the entry makes the
// product 1, so the next quarter second adds just 0.25 and gives 0.75 * 90 = 67.5 degrees.
TEST_F(PuppetTest, TimeScalesOfStateAndEntryMultiply) {
  state->timeScale = 2;
  auto e = state->SetAnimation(0, "swing", false);
  Run(0.25f);
  EXPECT_NEAR(ArmRotation(), 45.f, 1e-2);
  e->timeScale = 0.5f;
  Run(0.25f);
  EXPECT_NEAR(ArmRotation(), 67.5f, 1e-2);
  Run(0.3f);
  EXPECT_FLOAT_EQ(ArmRotation(), 90.f);
  EXPECT_EQ(completes.size(), 1u);
  // A state scale of 0 freezes time, so even after a second of updates the new entry still shows
  // its first key.
  state->timeScale = 0;
  state->SetAnimation(0, "swing", false);
  Run(1.f);
  EXPECT_FLOAT_EQ(ArmRotation(), 0.f);
}

// Each of the three failed calls returns null and logs one error. A failed SetAnimation must not
// clear the track, so the swing set at the start is still the same entry afterwards.
TEST_F(PuppetTest, UnknownNamesLogAndLeaveTheTrackAlone) {
  auto e = state->SetAnimation(0, "swing", true);
  EXPECT_EQ(state->SetAnimation(0, "dance", true), nullptr);
  EXPECT_EQ(state->AddAnimation(0, "dance", false, 0), nullptr);
  EXPECT_EQ(state->AddAnimation(3, "", false, 0), nullptr);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("dance"), std::string::npos);
  Run(0.5f);
  EXPECT_EQ(state->GetCurrent(0), e);
  // The failed call on track 3 leaves nothing there, and asking for a track without an entry gives
  // null.
  EXPECT_EQ(state->GetCurrent(3), nullptr);
  // An attachment name the slot doesn't know and a slot that doesn't exist both give false. The
  // error count was taken earlier, so nothing here depends on whether these calls log.
  EXPECT_FALSE(sk->SetAttachment("palm", "claw"));
  EXPECT_FALSE(sk->SetAttachment("tail", "open"));
}

// The callback runs inside Update and replaces the very entry being reported, so the state has to
// cope with its tracks changing while it walks them. The loop check keeps wave's own completions
// from restarting it.
TEST_F(PuppetTest, ListenersMayStartAnimationsFromCallbacks) {
  // The talkers' pattern: when a one-shot completes, go back to the base loop.
  state->complete += [this](TrackEntry& e) {
    if (!e.loop) state->SetAnimation(0, "wave", true);
  };
  state->SetAnimation(0, "swing", false);
  Run(1.1f);
  EXPECT_EQ(state->GetCurrent(0)->Name(), "wave");
  EXPECT_EQ(starts, (std::vector<std::string>{"swing", "wave"}));
  EXPECT_EQ(ends, std::vector<std::string>{"swing"});
}

// Tracks are applied from low to high. Wave keys only the hand, so the arm keeps swing's 90
// degrees from track 0.
TEST_F(PuppetTest, HigherTracksOverrideOnlyWhatTheyKey) {
  state->SetAnimation(0, "swing", false);
  auto wave = state->SetAnimation(1, "wave", false);
  Run(1.f);
  EXPECT_FLOAT_EQ(ArmRotation(), 90.f);
  EXPECT_FLOAT_EQ(sk->FindBone("hand")->local.rotation, 30.f);
  // Alpha blends between what the lower tracks left and the track's own value: swing has no hand
  // key, so the hand goes halfway from 0 to 30.
  wave->alpha = 0.5f;
  Pose();
  EXPECT_FLOAT_EQ(sk->FindBone("hand")->local.rotation, 15.f);
  // Emptying the upper track with a mix leaves the lower one showing.
  state->SetEmptyAnimation(1, 0.2f);
  Run(0.3f);
  EXPECT_FLOAT_EQ(sk->FindBone("hand")->local.rotation, 0.f);
  EXPECT_FLOAT_EQ(ArmRotation(), 90.f);
}

TEST_F(PuppetTest, SlotTimelinesAndSkeletonColour) {
  Slot* palm = sk->FindSlot("palm");
  EXPECT_EQ(palm->attachment->name, "open");
  // The setup colour #ffffff80 has alpha 0x80, which is 128 of 255.
  EXPECT_NEAR(palm->color.a, 128 / 255.f, 1e-3);
  state->SetAnimation(0, "grip", false);
  // At 0.25 seconds the colour key has replaced the setup alpha and is a quarter of the way from 0
  // to 1. The attachment's first key is at 0.5, so until then the setup picture stays.
  Run(0.25f);
  EXPECT_EQ(palm->attachment->name, "open");
  EXPECT_NEAR(palm->color.a, 0.25f, 0.02f);
  EXPECT_FLOAT_EQ(sk->FindBone("hand")->local.scaleX, 2.f);
  Run(0.5f);
  EXPECT_EQ(palm->attachment->name, "fist");
  sk->color = Color(1, 1, 1, 0.5f);
  // The skeleton's colour multiplies the slot's: at 0.75 seconds 0.75 * 0.5 gives 0.375. Green is
  // 0 because grip's colour keys are pure red.
  EXPECT_NEAR(sk->DrawColor(*palm).a, 0.375f, 0.02f);
  EXPECT_FLOAT_EQ(sk->DrawColor(*palm).g, 0.f);
}

// Every case breaks one rule in an otherwise tiny puppet and pairs it with a fragment of the
// message. Matching a fragment leaves the wording free to change as long as it still names the
// faulty bone, key or value.
TEST(PuppetFile, BadFilesNameTheirFault) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"[1, 2]", "must hold an object"},
      {R"({"bones": []})", "at least one bone"},
      {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "z"}]})", "parent \"z\""},
      {R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})", "defined twice"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "q"}]})", "unknown bone \"q\""},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})", "no skin defines"},
      {R"({"bones": [{"name": "a", "x": "far"}]})", "must be a number"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"b": {"rotate": []}}}}})", "no such bone"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"spin": []}}}}})", "unknown timeline"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
          [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})", "not in time order"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
          [{"time": 0, "angle": 0, "curve": "wobbly"}]}}}}})", "unknown curve"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"events": [{"time": 0}]}}})", "needs a name"},
      {"{\"bones\": [", "not valid JSON"},
      // Event values that no int holds are refused, not cast into garbage.
      {R"({"bones": [{"name": "a"}], "events": {"step": {"int": 1e20}}})", "\"int\" is out of range"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"events": [{"time": 0, "name": "e", "int": -3e9}]}}})",
       "\"int\" is out of range"},
  };
  for (const auto& c : cases) {
    // A fresh string per case keeps one case's message from satisfying the next.
    std::string err;
    EXPECT_EQ(SkeletonData::Parse(c.text, "bad.json", &err), nullptr) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.text << " said: " << err;
  }
}

}  // namespace
