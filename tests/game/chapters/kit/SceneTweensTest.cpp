/*
 * Binds tween steps written as JSON to a BindableEvent, invokes the event and steps the loop to
 * see what happens to the scene. Working steps are checked partway and just after their end, and
 * an awaited one by when the step behind it runs. Faulty steps are never invoked: they must be
 * refused while binding, with one logged error and nothing added to the event. Targets are looked
 * up in the loaded scene, so the scene has to be there before a list is bound.
 */
#include <functional>

#include "engine/render/SpriteRenderer.h"
#include "game/chapters/kit/SceneTweens.h"
#include "game/fx/RendererGroups.h"
#include "tests/game/chapters/kit/BindFixture.h"

namespace {

using yl::GameObject;

// A target at (1, 2, 0.5) with two loose sprites below it, a group-faded one, and a bystander.
class SceneTweensTest : public BindTest {
 protected:
  // The verb test calls this again for each case, so it must build the whole scene anew and
  // refresh t, which would otherwise point into the previous one.
  void SetUp() override {
    BindTest::SetUp();
    Load(R"({"objects": [
      {"id": "t", "name": "T", "position": [1, 2, 0.5], "children": [
        {"name": "S1", "components": [{"type": "SpriteRenderer"}]},
        {"name": "S2", "components": [{"type": "SpriteRenderer"}]}]},
      {"id": "g", "name": "G", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]},
      {"id": "o", "name": "O"}]})");
    t = yl::World::Get().Find("T");
    ASSERT_TRUE(t);
  }
  std::vector<yl::SpriteRenderer*> Sprites() { return t->GetComponentsInChildren<yl::SpriteRenderer>(true); }
  GameObject* t = nullptr;
};

TEST_F(SceneTweensTest, EachVerbDrivesItsTargetFromWhereItIsToItsEnd) {
  using yl::Vec3;
  // Both times count from the invoke, so `end` includes `midway`. A midway of 0 with `there` is
  // for cases where only the end matters.
  struct Case {
    const char* name;
    const char* step;
    float midway;  // seconds at which `atMid` holds
    std::function<bool(GameObject*)> atMid;
    float end;
    std::function<bool(GameObject*)> atEnd;
  };
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  auto pos = [near](float x, float y, float z) {
    return [=](GameObject* g) {
      Vec3 p = g->transform()->position();
      return near(p.x, x) && near(p.y, y) && near(p.z, z);
    };
  };
  // Passes only if all sprites at or below the object have this alpha, inactive ones included.
  auto alphas = [near](float a) {
    return [=](GameObject* g) {
      for (auto* sr : g->GetComponentsInChildren<yl::SpriteRenderer>(true))
        if (!near(sr->color.a, a)) return false;
      return true;
    };
  };
  // These two ask the world by name and ignore their argument, because the pointer to a destroyed
  // target must not be used.
  auto gone = [](GameObject*) { return yl::World::Get().Find("T", true) == nullptr; };
  auto there = [](GameObject*) { return yl::World::Get().Find("T", true) != nullptr; };
  // The midway positions rely on the Linear ease: halfway from (1, 2) to (4, 6) is (2.5, 4). A
  // two-number `to` or `by` leaves z at 0.5, while the three numbers of localMove set it to 0. The
  // end times lie a little past the duration, such as 1.05 for 1 second, so that frame rounding
  // cannot leave a tween unfinished.
  const Case cases[] = {
      {"move keeps its depth", R"({"tween": "move", "target": "t", "to": [4, 6], "duration": 1, "ease": "Linear"})",
       0.5f, pos(2.5f, 4, 0.5f), 1.05f, pos(4, 6, 0.5f)},
      {"move by", R"({"tween": "move", "target": "t", "by": [1, -1], "duration": 0.5})", 0, there, 0.55f,
       pos(2, 1, 0.5f)},
      {"moveX", R"({"tween": "moveX", "target": "t", "to": 5, "duration": 1, "ease": "Linear"})", 0.5f,
       pos(3, 2, 0.5f), 1.05f, pos(5, 2, 0.5f)},
      {"moveY by", R"({"tween": "moveY", "target": "t", "by": -2, "duration": 0.5})", 0, there, 0.55f,
       pos(1, 0, 0.5f)},
      {"delay holds the start", R"({"tween": "moveY", "target": "t", "to": 0, "duration": 0.5, "delay": 0.5})", 0.45f,
       pos(1, 2, 0.5f), 1.05f, pos(1, 0, 0.5f)},
      {"localMove", R"({"tween": "localMove", "target": "t", "to": [3, 3, 0], "duration": 0.5})", 0, there,
       0.55f, pos(3, 3, 0)},
      {"rotate", R"({"tween": "rotate", "target": "t", "to": 90, "duration": 0.5})", 0, there, 0.55f,
       [near](GameObject* g) { return near(g->transform()->eulerAngles().z, 90); }},
      {"scale", R"({"tween": "scale", "target": "t", "to": 2, "duration": 0.5})", 0, there, 0.55f,
       [near](GameObject* g) { return near(g->transform()->localScale().x, 2) && near(g->transform()->localScale().y, 2); }},
      {"fade with a time of its own per sprite", R"({"tween": "fade", "target": "t", "to": 0, "duration": [0.5, 1]})",
       0.45f, [](GameObject* g) {
         for (auto* sr : g->GetComponentsInChildren<yl::SpriteRenderer>(true))
           if (sr->color.a < 0.05f) return false;
         return true;
       },
       1.05f, alphas(0)},
      {"punch settles back on its start", R"({"tween": "punch", "target": "t", "by": [0, 1], "duration": 1, "vibrato": 3})",
       0.15f, [](GameObject* g) { return g->transform()->position().y > 2.1f; }, 1.05f, pos(1, 2, 0.5f)},
      {"destroyAfter", R"({"tween": "moveX", "target": "t", "to": 0, "duration": 0.5, "destroyAfter": true})", 0.45f,
       there, 0.6f, gone},
      {"destroy after its delay", R"({"tween": "destroy", "target": "t", "delay": 0.3})", 0.25f, there, 0.4f, gone},
  };
  for (const Case& c : cases) {
    // A fresh scene per case, since each expects T at (1, 2, 0.5) and some destroy it.
    SetUp();
    yl::BindableEvent ev;
    Bind(ev, std::string("[") + c.step + "]");
    // Stops here if the step was refused, which would otherwise show up only as a wrong position
    // later.
    ASSERT_EQ(ev.Count(), 1u) << c.name;
    ev.InvokeWith({});
    Step(1);
    // The step above already used one frame, so it is taken off: for 0.5 that is 1/60 plus about
    // 0.483.
    if (c.midway > 0) Seconds(c.midway - 1 / 60.f);
    EXPECT_TRUE(c.atMid(t)) << c.name << " midway";
    Seconds(c.end - c.midway);
    EXPECT_TRUE(c.atEnd(t)) << c.name << " at the end";
    TearDown();
  }
}

TEST_F(SceneTweensTest, AFadeOfASpriteGroupFadesTheGroup) {
  auto* g = On<SpriteRendererGroup>("G");
  ASSERT_TRUE(g);
  yl::BindableEvent ev;
  Bind(ev, R"([{"tween": "fade", "target": "g", "to": 0.25, "duration": 0.5}])");
  ev.InvokeWith({});
  Seconds(0.6f);
  // G has both a sprite and a group. Fading only the sprite would leave the group's alpha
  // unchanged, so both are checked.
  EXPECT_NEAR(g->color.a, 0.25f, 1e-3);
  EXPECT_NEAR(On<yl::SpriteRenderer>("G")->color.a, 0.25f, 1e-3);
}

TEST_F(SceneTweensTest, AnAwaitedTweenHoldsTheRestOfTheListUntilItEndsEvenWhenItsTargetGoes) {
  GameObject* o = yl::World::Get().Find("O");
  yl::BindableEvent ev;
  // Switching O off serves as the marker: while O is active, the list is still waiting at the
  // tween.
  Bind(ev, R"([{"tween": "moveX", "target": "t", "to": 5, "duration": 0.5, "await": true},
               {"target": "o", "action": "SetActive", "args": [false]}])");
  ev.InvokeWith({});
  // 0.45 seconds is just short of the tween's 0.5, and the further 0.1 takes it past the end.
  Seconds(0.45f);
  EXPECT_TRUE(o->activeSelf());
  Seconds(0.1f);
  EXPECT_FALSE(o->activeSelf());

  o->SetActive(true);
  ev.InvokeWith({});
  // Only 0.25 seconds pass in this second run, half the tween's duration, so nothing but the loss
  // of its target can let the list go on.
  Seconds(0.2f);
  yl::Destroy(t);  // the tween ends with its target, and the list goes on
  Seconds(0.05f);
  EXPECT_FALSE(o->activeSelf());
  // No list may be left waiting on a tween that is gone.
  EXPECT_EQ(ev.Pending(), 0);
}

TEST_F(SceneTweensTest, AStepThatCannotRunIsALoadErrorNamingWhy) {
  struct Case {
    const char* step;
    const char* says;
  };
  // Each `says` is a fragment of the expected message, so the wording around it may change. The
  // shape of `to` depends on the verb: moveX takes one number and refuses a pair, move does the
  // opposite. A misspelt key such as "easing" is an error too, not silently ignored.
  const Case cases[] = {
      {R"({"tween": "spin", "target": "t", "to": 1, "duration": 1})", "unknown tween"},
      {R"({"tween": "moveX", "target": "t", "to": 1})", "needs a duration"},
      {R"({"tween": "moveX", "target": "t", "to": 1, "duration": -1})", "duration"},
      {R"({"tween": "moveX", "target": "t", "to": 1, "duration": 1, "ease": "Bouncy"})", "unknown ease"},
      {R"({"tween": "moveX", "target": "t", "to": 1, "by": 1, "duration": 1})", "one of"},
      {R"({"tween": "moveX", "target": "t", "to": [1, 2], "duration": 1})", "wrong shape"},
      {R"({"tween": "move", "target": "t", "to": 3, "duration": 1})", "wrong shape"},
      {R"({"tween": "fade", "target": "t", "by": -1, "duration": 1})", "fade needs"},
      {R"({"tween": "punch", "target": "t", "to": [1, 0], "duration": 1})", "punch needs"},
      {R"({"tween": "moveX", "target": "ghost", "to": 1, "duration": 1})", "does not resolve"},
      {R"({"tween": "moveX", "target": "t", "to": 1, "duration": 1, "easing": "Linear"})", "unknown key \"easing\""},
      {R"({"add": "held", "to": 2})", "unknown key \"to\""},
      {R"({"set": "", "to": 2})", "takes a name"},
      {R"({"test": "held >="})", "number is missing"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, or errors from earlier ones would spoil the count of exactly one.
    log.lines.clear();
    yl::BindableEvent ev;
    Bind(ev, std::string("[") + c.step + "]");
    EXPECT_EQ(ev.Count(), 0u) << c.step;
    auto errs = log.Of(yl::LogType::Error);
    // Must stop the test on failure, because errs[0] is read next.
    ASSERT_EQ(errs.size(), 1u) << c.step;
    EXPECT_NE(errs[0].find(c.says), std::string::npos) << errs[0];
  }
}

}  // namespace
