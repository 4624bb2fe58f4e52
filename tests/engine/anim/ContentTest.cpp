// The game's own puppets and clips: they load, carry the animations the game asks for by name,
// point at pictures that exist as art sources, and draw as ink on paper.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

using namespace yl;
namespace fs = std::filesystem;

namespace {

// Both this and the binary directory used further down are string macros set by the build. Reading
// from the source tree means the tests check the files as authored, whatever the working directory
// is.
const fs::path kContent = fs::path(YENLO_SOURCE_DIR) / "content";

// Gives null in two cases that differ in noise: a file that can't be read returns null with no
// failure recorded, while a file that fails to parse also records the parser's message. Callers
// therefore still have to check the pointer before using it.
std::shared_ptr<SkeletonData> LoadPuppet(const std::string& name) {
  auto text = Files::ReadText((kContent / "puppets" / (name + ".json")).string());
  if (!text) return nullptr;
  std::string err;
  auto d = SkeletonData::Parse(*text, name, &err);
  EXPECT_TRUE(d) << err;
  return d;
}

TEST(GamePuppets, CarryTheAnimationsTheGamePlaysAndTheirArtExists) {
  struct Case {
    const char* puppet;
    std::vector<std::string> animations;
  } cases[] = {
      {"hero", {"idle", "run", "down", "talk", "jingya", "angry", "candle_idle", "candle_move"}},
      {"hero_walk", {"idle", "run", "down", "talk", "jingya", "angry"}},
      {"hero_seated", {"idle", "shock", "fanshu", "xie"}},
      {"elder", {"idle", "idle2", "talk", "angry"}},
  };
  // The fatal asserts in this loop guard the dereferences that follow them, so one puppet or clip
  // not found ends the whole test. Duration and picture checks are not fatal and let the loop go
  // on to report more.
  for (const auto& c : cases) {
    auto d = LoadPuppet(c.puppet);
    ASSERT_TRUE(d) << c.puppet;
    for (auto& a : c.animations) {
      const Animation* an = d->FindAnimation(a);
      ASSERT_TRUE(an) << c.puppet << " lacks " << a;
      EXPECT_GT(an->duration, 0) << c.puppet << "/" << a;
    }
    // Every picture is rendered by the cook from an SVG (or copied from a PNG) under content/.
    for (auto& skin : d->skins)
      for (auto& slot : skin.attachments)
        for (auto& [n, att] : slot) {
          // An attachment stores its picture as a path relative to content/. The same path is
          // tried as written and then with .svg in place of its extension, and either one existing
          // is enough.
          fs::path png = kContent / att.image;
          fs::path svg = png;
          svg.replace_extension(".svg");
          EXPECT_TRUE(fs::exists(png) || fs::exists(svg)) << c.puppet << ": " << att.image;
        }
  }
  // The candle shows only while the hero carries it.
  auto hero = LoadPuppet("hero");
  // One skeleton and one state serve all four animations, and the list alternates between clips
  // without and with the candle. That way each change has to hide or show the slot again, which a
  // fresh skeleton per clip would not prove.
  Skeleton sk(hero);
  AnimationState st(hero);
  for (const char* a : {"idle", "candle_idle", "run", "candle_move"}) {
    st.SetAnimation(0, a, true);
    st.Update(0.1f);
    st.Apply(sk);
    bool lit = sk.FindSlot("candle")->attachment != nullptr;
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // "candle_move" gives 0 and expects a lit candle, while "run" gives npos and expects none.
    EXPECT_EQ(lit, std::string(a).rfind("candle", 0) == 0) << a;
  }
}

TEST(GameClips, TimelinesAndHandStatesRead) {
  for (auto& e : fs::directory_iterator(kContent / "timelines")) {
    std::string name = e.path().filename().string();
    // The false argument turns parse exceptions off, so broken JSON comes back as a discarded
    // value and the assert can name the file.
    auto j = nlohmann::json::parse(std::ifstream(e.path()), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << name;
    std::string err;
    // Both kinds of file end in .json, so the longer suffix has to be tested first.
    // "hand.anim.json" is read as animator clips, and whatever lacks that suffix is read as a
    // timeline.
    if (name.ends_with(".anim.json")) {
      AnimatorClips c;
      EXPECT_TRUE(c.Read(j, name, &err)) << err;
    } else {
      TimelineAsset t;
      EXPECT_TRUE(t.Read(j, name, &err)) << err;
      EXPECT_GT(t.duration, 0) << name;
    }
  }
  // The tutorial's pointing hand plays one state per step, and "null" when hidden.
  auto j = nlohmann::json::parse(std::ifstream(kContent / "timelines" / "hand.anim.json"));
  AnimatorClips hand;
  ASSERT_TRUE(hand.Read(j, "hand", nullptr));
  for (const char* s : {"null", "tip_桌", "tip_sun", "tip_zhan", "tip_clicksun", "tip_cut", "tip_clickzhan",
                        "tip_clickmao", "tip_dragbi", "tip_tap", "tip_dragtoliaomu", "tip_walk"})
    EXPECT_TRUE(hand.states.count(s)) << s;
}

// Renders the puppets' SVG art the way the cook does and draws two of them headless.
TEST(GamePuppets, DrawAsInkOnPaper) {
  // The shell returns a non-zero status when the tool is not on the path, and the test is then
  // skipped instead of failed.
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert missing";
  Logger::SetQuiet(true);
  // The process id keeps test processes running side by side out of each other's directories.
  fs::path data = fs::temp_directory_path() / ("yl_puppets_" + std::to_string(::getpid()));
  fs::create_directories(data / "scenes");
  fs::copy(kContent / "puppets", data / "puppets", fs::copy_options::recursive);
  for (auto& e : fs::recursive_directory_iterator(kContent / "textures" / "puppets")) {
    if (e.path().extension() != ".svg") continue;
    // Keeping the path relative to content/ puts a.svg from textures/puppets at
    // textures/puppets/a.png under the data directory, which is the layout the attachments' image
    // paths expect.
    fs::path out = data / fs::relative(e.path(), kContent);
    out.replace_extension(".png");
    fs::create_directories(out.parent_path());
    std::string cmd = "rsvg-convert -f png -o '" + out.string() + "' '" + e.path().string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The stream is a temporary that is destroyed at the end of this statement, so the scene is
  // flushed and closed before it is loaded.
  std::ofstream(data / "scenes" / "p.json") << R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 1.5, "backgroundColor": "#efe6d2"}]},
    {"name": "hero", "position": [-1, -1.3, 0], "components": [
      {"type": "SkeletonAnimation", "skeletonData": "hero", "animation": "candle_move", "sortingLayerName": "Player"}]},
    {"name": "elder", "position": [1.2, -1.3, 0], "components": [
      {"type": "SkeletonAnimation", "skeletonData": "elder", "animation": "talk", "flipX": true}]}]})";

  // World, tweens, time and engine are global, so whatever earlier tests left in them is cleared
  // before the engine is set up.
  World::Get().Reset();
  Tweens::KillAll();
  Time::Reset();
  EngineOptions o;
  o.headless = true;
  o.dataDir = data.string();
  o.width = 640;
  o.height = 360;
  Engine::Get().Configure(o);
  // Puppets cached under the same names would otherwise stand in for the copies in the temporary
  // data directory.
  SkeletonData::ClearCache();
  Engine::Get().AddSystem(std::make_unique<RenderSystem>());
  RenderSystem* rs = RenderSystem::Instance();
  ASSERT_TRUE(rs && rs->renderer());
  ASSERT_TRUE(World::Get().LoadSceneNow("p"));
  // Twenty fixed steps make a third of a second, so the puppets are caught at the same moment of
  // their clips on every run.
  for (int i = 0; i < 20; ++i) Engine::Get().Frame(1.f / 60);
  rs->RenderNow();
  rs->SaveScreenshot(std::string(YENLO_BINARY_DIR) + "/puppets.png");

  // Ink around the heads, paper well away from both puppets.
  SDL_Surface* s = rs->ReadPixels();
  ASSERT_TRUE(s);
  auto px = [&](Vec2 p) {
    // Rows are pitch bytes apart and a pixel takes 4 bytes, read in the order r, g, b, a. There is
    // no bounds check, so a point has to lie inside the 640 by 360 picture.
    const auto* b = static_cast<const uint8_t*>(s->pixels) + int(p.y) * s->pitch + int(p.x) * 4;
    return SDL_Color{b[0], b[1], b[2], b[3]};
  };
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  // Samples a 41 pixel square around the point at every second pixel, 21 by 21 or 441 samples, and
  // counts the dark ones. Clamping to 639 and 359 keeps samples near the border inside the
  // surface.
  auto darkNear = [&](Vec2 world) {
    Vec2 c = cam->WorldToScreenPoint({world.x, world.y, 0});
    int dark = 0;
    for (int dy = -20; dy <= 20; dy += 2)
      for (int dx = -20; dx <= 20; dx += 2) {
        SDL_Color k = px({std::clamp(c.x + dx, 0.f, 639.f), std::clamp(c.y + dy, 0.f, 359.f)});
        dark += k.r < 90 && k.g < 90;
      }
    return dark;
  };
  for (const char* who : {"hero", "elder"}) {
    auto* sa = World::Get().Find(who)->GetComponent<SkeletonAnimation>();
    // The point is given in the head bone's own space, so it moves with the pose. Asking for more
    // than 10 dark samples out of 441 accepts thin ink lines without tying the test to exact
    // pixels.
    EXPECT_GT(darkNear(sa->FindBone("head")->LocalToWorld({20, 30})), 10) << who;
  }
  // This point is high up between the hero at x -1 and the elder at x 1.2. The background #efe6d2
  // is 239, 230, 210, so the limits of 220 and 210 leave some room for rendering differences.
  SDL_Color paper = px(cam->WorldToScreenPoint({0, 1.3f, 0}));
  EXPECT_GT(paper.r, 220);
  EXPECT_GT(paper.g, 210);
  // The candle's flame glows above the hero's hand.
  auto* hero = World::Get().Find("hero")->GetComponent<SkeletonAnimation>();
  // The offset of 0.42 is in world units and is added to the hand's posed position, so the sample
  // follows the hand as candle_move moves it.
  SDL_Color flame = px(cam->WorldToScreenPoint({hero->FindBone("hand_front")->WorldPosition().x,
                                                 hero->FindBone("hand_front")->WorldPosition().y + 0.42f, 0}));
  EXPECT_GT(flame.r, 200);
  // The surface from ReadPixels belongs to the caller, and px points into it, so it is freed only
  // after the last sample.
  SDL_FreeSurface(s);
  Engine::Get().Shutdown();
  World::Get().Reset();
  fs::remove_all(data);
}

}  // namespace
