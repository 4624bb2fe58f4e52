/*
 * Checks that a film's decoded pictures reach the texture registered under the scene's chosen
 * name, byte for byte, and change only when the next picture is due. The tests step the engine in
 * 1/60 s frames and compare a copy of the texture's pixels with the player's current frame. Where
 * the render header is absent, the test bodies compile to nothing and the fixture skips them.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#if __has_include("engine/render/Texture.h")
#include <SDL.h>

#include "engine/render/Texture.h"
// Set when the header exists at compile time; the uses of SDL and Texture below depend on it.
#define YL_HAVE_RENDER 1
#endif

namespace fs = std::filesystem;
using namespace yl;

namespace {

class FilmTexture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("yl_video_tex_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A moving pattern, so consecutive frames differ.
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -t 1 -i testsrc=size=64x48:rate=10 "
                      "-c:v libtheora " + (dir / "pv.ogv").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
#ifndef YL_HAVE_RENDER
    // Returns from SetUp at once, and the test body is not run.
    GTEST_SKIP() << "engine/render is not built: films have no texture output";
#endif
    Logger::SetQuiet(true);
    World::Get().Reset();
    Time::Reset();
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    Engine::Get().Configure(o);
  }
  void TearDown() override { World::Get().Reset(); }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  static inline fs::path dir;
};

#ifdef YL_HAVE_RENDER
// Copies row by row because a surface's pitch may be wider than its picture. The result is tightly
// packed at 4 bytes a pixel, 12288 bytes for 64x48, so it can be compared directly with the
// player's frame.
std::vector<uint8_t> Pixels(const Texture& t) {
  const SDL_Surface* s = t.surface();
  std::vector<uint8_t> out(size_t(t.width()) * t.height() * 4);
  for (int y = 0; y < t.height(); ++y)
    std::memcpy(out.data() + size_t(y) * t.width() * 4, static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                size_t(t.width()) * 4);
  return out;
}
#endif

TEST_F(FilmTexture, TextureFollowsTheFramesAsTheyComeDue) {
#ifdef YL_HAVE_RENDER
  ASSERT_TRUE(SceneLoader::LoadText(
      R"({"objects": [{"id": "v", "name": "PV", "components": [{"type": "VideoPlayer", "film": "pv.ogv", "texture": "film/pv"}]}]})",
      World::Get().ActiveScene(), "pv.json"));
  auto* v = World::Get().FindObjectOfType<VideoPlayer>();
  ASSERT_TRUE(v && v->isPrepared());
  auto tex = Textures::Find("film/pv");
  ASSERT_TRUE(tex) << "the scene's name reaches the texture registry";
  EXPECT_EQ(tex, v->texture());
  EXPECT_EQ(tex->width(), 64);
  EXPECT_EQ(tex->height(), 48);
  EXPECT_EQ(Pixels(*tex), v->Frame()) << "whatever the player holds at opening";

  Step(1);
  ASSERT_EQ(v->FramesShown(), 1);
  // A copy, since the texture's own pixels change as the film goes on.
  auto first = Pixels(*tex);
  EXPECT_EQ(first, v->Frame());
  Step(3);  // still the first frame at 10 frames a second
  EXPECT_EQ(Pixels(*tex), first);
  // 8 frames make about 0.133 s, past the second picture's time of 0.1 s and before the third's at
  // 0.2 s.
  Step(4);
  ASSERT_EQ(v->FramesShown(), 2);
  auto second = Pixels(*tex);
  EXPECT_EQ(second, v->Frame());
  EXPECT_NE(second, first);

  // To the end: the last picture stays on the texture.
  Step(60);
  EXPECT_EQ(v->FramesShown(), 10);
  EXPECT_EQ(Pixels(*tex), v->Frame());
  EXPECT_NE(Pixels(*tex), second);
#endif
}

TEST_F(FilmTexture, NoTextureWithoutAFilm) {
#ifdef YL_HAVE_RENDER
  auto* go = GameObject::Create("Empty");
  auto* v = go->AddComponent<VideoPlayer>();
  // Without a film the texture is null, not an empty one, so users of it have to check.
  EXPECT_EQ(v->texture(), nullptr);
#endif
}

}  // namespace
