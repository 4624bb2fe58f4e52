/*
 * Drives one talker through dialogue lines and direct animation requests, then compares the
 * animation its skeleton plays with the state it records. The fixture writes the puppet file,
 * loads a scene that uses it and steps the world before fetching the talker. The talker directory
 * is shared static state, so it is emptied on both sides of each test.
 */
#include <vector>

#include "game/world/RoleTalkBase.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class TalkersTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Cleared before Load, because a name still registered by an earlier test would make the
    // directory refuse this "elder".
    TalkerDirectory::Clear();
    Write("data/puppets/p.json", kPuppet);
    Load(R"({"objects": [
      {"id": "elder", "name": "Elder", "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "RoleTalkBase", "rolename": "elder", "useCustomAnimas": true, "animaNames": ["idle", "idle2"]}]}
    ]})");
    Step(2);
    talker = On<RoleTalkBase>("Elder");
    ASSERT_NE(talker, nullptr);
    ASSERT_TRUE(talker->skelAnimation);
  }
  void TearDown() override {
    // Runs before the base teardown, so the directory holds no talkers while the world is taken
    // down.
    TalkerDirectory::Clear();
    WorldFixture::TearDown();
  }
  std::string Playing() const { return talker->skelAnimation->AnimationName(); }
  void Line(const std::string& anim, bool loop) {
    DialogItem item;
    item.ID = 10001001;
    DialogItem::Role role{"elder", anim, loop, 0, "end"};
    item.roleAnimations.push_back(role);
    talker->OnNewItemTalk(role, item);
  }
  RoleTalkBase* talker = nullptr;
};

TEST_F(TalkersTest, ATalkingLineReturnsToTheBaseStateAndOtherLinesKeepTheirAnimation) {
  EXPECT_EQ(talker->baseState, "idle");
  struct Case {
    const char* anim;
    const char* afterLine;
  } cases[] = {{"talk", "idle"}, {"hand_Talk", "idle"}, {"angry", "angry"}};
  for (auto& c : cases) {
    // Each case starts from "idle"; otherwise "angry" or another leftover could pass for the
    // result of the next line.
    talker->SetSkelAnimation("idle", true);
    Line(c.anim, true);
    EXPECT_TRUE(talker->isTalking);
    Step(3);
    EXPECT_EQ(Playing(), c.anim);
    std::vector<std::pair<std::string, int>> ends;
    int sub = talker->OnEndItemTalkEvent.Subscribe([&](const std::string& m, int id) { ends.emplace_back(m, id); });
    talker->OnEndItemTalk("end", 10001001);
    // The callback refers to this iteration's vector, so it must be removed before the vector goes
    // out of scope.
    talker->OnEndItemTalkEvent.Unsubscribe(sub);
    Step(2);
    EXPECT_FALSE(talker->isTalking) << c.anim;
    EXPECT_EQ(Playing(), c.afterLine) << c.anim;
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, "end");
    EXPECT_EQ(ends[0].second, 10001001);
  }
}

TEST_F(TalkersTest, QueuedCallbacksRunOnceWhenTheOneShotEnds) {
  int first = 0, second = 0, late = 0;
  talker->SetSkelAnimation("wave", false, [&] { ++first; });
  // A repeated request for the animation already playing queues nothing.
  talker->SetSkelAnimation("wave", false, [&] { ++second; });
  // Still short of the half second "wave" lasts, so no callback may have run yet.
  Step(20);
  EXPECT_EQ(first, 0);
  Step(30);  // past the half second of "wave"
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Playing(), "idle");
  EXPECT_EQ(talker->currentState, "idle");
  // Looping animations never call back; the next one-shot does, once.
  talker->SetSkelAnimation("wave", false, [&] {
    ++late;
    // Queued while the completion runs: it belongs to this completion too.
    talker->list_SkelNoLoopAction.push_back([&] { ++late; });
  });
  // Runs well past the end of "wave", so a callback left in the queue would have time to show up
  // as an extra count.
  Step(120);
  EXPECT_EQ(first, 1);
  // One count from the callback itself and one from the callback it queued, so the completion has
  // to cope with its list growing while it runs.
  EXPECT_EQ(late, 2);
  EXPECT_TRUE(talker->list_SkelNoLoopAction.empty());
}

TEST_F(TalkersTest, AnUnknownAnimationIsSwallowedAndTheStateIsStillRecorded) {
  talker->SetSkelAnimation("no_such_animation", true);
  Step(2);
  // The recorded state follows the request, not what the skeleton could play, so the two can
  // differ after an unknown name.
  EXPECT_EQ(talker->currentState, "no_such_animation");
  talker->SetSkelAnimation("idle2", true);
  Step(2);
  EXPECT_EQ(Playing(), "idle2");
}

TEST_F(TalkersTest, TheDirectoryRefusesASecondNameAndForgetsDestroyedTalkers) {
  EXPECT_EQ(TalkerDirectory::FindTalker("elder"), talker);
  // Never attached to an object; it merely supplies a second address to register.
  RoleTalkBase other;
  EXPECT_FALSE(TalkerDirectory::AddTalker("elder", &other));
  EXPECT_FALSE(TalkerDirectory::AddTalker("", &other));
  EXPECT_EQ(TalkerDirectory::FindTalker("elder"), talker);
  // From the Step below on, the talker pointer must not be used, so the remaining checks go by
  // name.
  yl::Destroy(talker->gameObject());
  Step(1);
  // A destroyed talker is never handed out; its name is free again.
  EXPECT_EQ(TalkerDirectory::FindTalker("elder"), nullptr);
  EXPECT_TRUE(TalkerDirectory::AddTalker("elder", &other));
  // The directory would otherwise keep the address of a local variable after the test body ends.
  TalkerDirectory::RemoveTalker("elder");
}

}  // namespace
