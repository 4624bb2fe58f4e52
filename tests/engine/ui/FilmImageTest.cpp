// A raw image naming a film's texture in the scene file: the film registers the texture when it
// opens, which comes after the image's settings are read.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/core/SceneLoader.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoPlayer.h"
#include "UIFixture.h"

namespace fs = std::filesystem;
using namespace yl;

namespace {

class FilmImage : public UITest {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("yl_ui_film_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -t 0.5 -i testsrc=size=32x24:rate=10 "
                      "-c:v libtheora " + (dir / "pv.ogv").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    UITest::SetUp();
    Paths::streamingAssets = dir.string();
    Textures::Put("film/ui", nullptr);
  }
  // The image (moved under the canvas), the player beside it; `film` goes into the player's settings.
  RawImage* Load(const std::string& film) {
    std::string text = R"({"objects": [
      {"id": "pic", "name": "Picture", "components": [
        {"type": "RectTransform", "size": [320, 240]},
        {"type": "RawImage", "texture": "film/ui"}]},
      {"id": "v", "name": "Player", "components": [{"type": "VideoPlayer", "texture": "film/ui")" + film + R"(}]}]})";
    EXPECT_TRUE(SceneLoader::LoadText(text, World::Get().ActiveScene(), "film_ui.json"));
    auto* img = World::Get().FindObjectOfType<RawImage>();
    if (img) img->transform()->SetParent(canvas->transform(), false);
    return img;
  }
  // Textures of everything the canvas draws.
  std::vector<TexturePtr> Drawn() {
    DrawList dl;
    canvas->Draw(dl);
    std::vector<TexturePtr> out;
    for (auto& b : dl.Batches()) out.push_back(b.texture);
    return out;
  }
  static inline fs::path dir;
};

TEST_F(FilmImage, ShowsTheFilmOpenedWithTheScene) {
  RawImage* img = Load(R"(, "film": "pv.ogv")");
  ASSERT_TRUE(img);
  auto* v = World::Get().FindObjectOfType<VideoPlayer>();
  ASSERT_TRUE(v && v->isPrepared());
  TexturePtr tex = Textures::Find("film/ui");
  ASSERT_TRUE(tex);
  EXPECT_EQ(Drawn(), std::vector<TexturePtr>{tex});
  EXPECT_EQ(img->texture, tex);
  EXPECT_EQ(img->PreferredSize(), Vec2(32, 24)) << "layout sees the film's size once drawn";
}

TEST_F(FilmImage, ShowsAFilmOpenedLater) {
  RawImage* img = Load("");
  ASSERT_TRUE(img);
  auto* v = World::Get().FindObjectOfType<VideoPlayer>();
  ASSERT_TRUE(v);
  EXPECT_EQ(Drawn(), std::vector<TexturePtr>{nullptr}) << "a plain quad until there is a film";
  ASSERT_TRUE(v->Open("pv.ogv"));
  TexturePtr tex = Textures::Find("film/ui");
  ASSERT_TRUE(tex);
  EXPECT_EQ(Drawn(), std::vector<TexturePtr>{tex});
}

// A texture given by code stays: the name only fills in a missing one.
TEST_F(FilmImage, TextureSetByCodeIsKept) {
  RawImage* img = Load(R"(, "film": "pv.ogv")");
  ASSERT_TRUE(img);
  TexturePtr own = Texture::Blank(4, 4, "own");
  ASSERT_TRUE(own);
  img->texture = own;
  EXPECT_EQ(Drawn(), std::vector<TexturePtr>{own});
}

}  // namespace
