/*
 * Drives the render system through a shared fixture and checks what comes out: pixels of a
 * finished frame, files on disk, events passed on, and the texture cache. A typical test makes a
 * camera, adds sprites, renders, then reads single pixels or loads a saved picture back. The
 * fixture's rs points at the current render system, so tests that shut the engine down and add a
 * new system must fetch it again. The engine, the texture cache and the logger are shared by the
 * whole process, which is why tests take their listeners off and put changed budgets back.
 * Expected colours are the 0 to 1 channel values times 255.
 */
#include <array>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "RenderFixture.h"
#include "engine/core/Files.h"
#include "engine/render/Effects.h"
#include "engine/render/SpriteRenderer.h"

TEST_F(RenderTest, EventsArePumpedToListenersAndQuitStopsTheEngine) {
  std::vector<Uint32> seen;
  // The listener fills a local vector by reference, so it may only be called while this test runs.
  rs->sdlEvent.Subscribe([&](const SDL_Event& e) { seen.push_back(e.type); });
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  // SDL copies the event into its queue, so the same variable can be changed and pushed again.
  SDL_PushEvent(&e);
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // Pushing alone changes nothing; the queue is read in BeginFrame, and that is where the quit
  // request takes effect.
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
  rs->BeginFrame();
  EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_USEREVENT)), seen.end());
  EXPECT_TRUE(yl::Engine::Get().QuitRequested());
}

TEST_F(RenderTest, FullscreenKeysComeFromSettings) {
  // Each press gets a frame of its own, so the fullscreen state can be checked between presses.
  // The lambda reads rs at the time of the call, so it also works on the replacement system below.
  auto key = [&](SDL_Keycode k, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    rs->BeginFrame();
  };
  key(SDLK_RETURN, 0);  // Return alone is not the shortcut
  EXPECT_FALSE(rs->IsFullscreen());
  key(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(rs->IsFullscreen());
  key(SDLK_F11, 0);
  EXPECT_FALSE(rs->IsFullscreen());
  // a system configured with other keys ignores F11
  yl::Engine::Get().Shutdown();
  // The options are unchanged; only the window settings handed to the new render system differ.
  yl::Engine::Get().Configure(yl::Engine::Get().Options());
  yl::WindowSettings ws;
  ws.fullscreenKeys = {"Ctrl+F"};
  yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>(ws));
  // The earlier system went with the shutdown, so the pointer must be fetched again before key()
  // uses it.
  rs = yl::RenderSystem::Instance();
  key(SDLK_F11, 0);
  EXPECT_FALSE(rs->IsFullscreen());
  key(SDLK_f, KMOD_LCTRL);
  EXPECT_TRUE(rs->IsFullscreen());
}

TEST_F(RenderTest, MinimisingPausesTheApplication) {
  std::vector<bool> pauses;
  yl::Engine::Get().applicationPause.Subscribe([&](bool p) { pauses.push_back(p); });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  // Both window events wait in the queue and are handled by one BeginFrame. The expected {true,
  // false} therefore checks their order as well as their number.
  SDL_PushEvent(&e);
  rs->BeginFrame();
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  // The listener refers to the local vector, so it has to go before that vector does.
  yl::Engine::Get().applicationPause.Clear();
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheFrame) {
  MakeCamera(1, {0.2f, 0.4f, 0.6f, 1});
  MakeSprite(White(), {0, 0, 0}, 16, {1, 0, 0, 1});
  Render();
  // The process id in the name keeps test runs going on at the same time from writing to one file.
  auto path = std::filesystem::temp_directory_path() / ("yl_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(rs->SaveScreenshot(path.string()));
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  // An opaque PNG can load with three bytes per pixel. Converting to RGBA32 lets px step by four
  // bytes and read an alpha value.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(png);
  EXPECT_EQ(rgba->w, 320);
  EXPECT_EQ(rgba->h, 180);
  // Rows are stepped by pitch rather than by width * 4, since a surface may pad its rows.
  auto px = [&](int x, int y) { return static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4; };
  EXPECT_NEAR(px(160, 90)[0], 255, 1);
  // Pixel (5, 5) lies outside the sprite and shows the camera's background: blue 0.6 * 255 = 153.
  // The centre pixel above is the red sprite.
  EXPECT_NEAR(px(5, 5)[2], 153, 1);
  EXPECT_EQ(px(5, 5)[3], 255);
  SDL_FreeSurface(rgba);
  std::filesystem::remove(path);
  EXPECT_FALSE(rs->SaveScreenshot("/nonexistent-dir/x.png"));  // a failure says so
}

TEST_F(RenderTest, CaptureNextFrameHandsOverThePicture) {
  MakeCamera(1, {0, 1, 0, 1});
  yl::TexturePtr got;
  // This only leaves a request. The callback runs during the next rendered frame, so the pointer
  // is still null until RenderNow.
  rs->CaptureNextFrame([&](yl::TexturePtr t) { got = t; });
  EXPECT_EQ(got, nullptr);
  rs->RenderNow();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->width(), 320);
  EXPECT_NEAR(got->AlphaAt(3, 3), 1, 1e-3);
}

TEST_F(RenderTest, BlurredSnapshotSoftensEdges) {
  MakeCamera(1);
  auto* s = MakeSprite(White(), {-1, 0, 0}, 16);  // white left half
  s->transform()->SetLocalScale({2, 4, 1});
  Render();
  auto blurred = rs->BlurredSnapshot(4, 4);
  ASSERT_NE(blurred, nullptr);
  // The first argument divides the size: 320 / 4 = 80. The positions below are in that smaller
  // picture, where the screen's middle, x = 160, becomes x = 40.
  EXPECT_EQ(blurred->width(), 80);
  // Reads only the red byte, which is enough because the scene is black and white.
  auto px = [&](int x, int y) { return static_cast<uint8_t*>(blurred->surface()->pixels)[y * blurred->surface()->pitch + x * 4]; };
  EXPECT_GT(px(10, 20), 240);  // deep in the white
  EXPECT_LT(px(70, 20), 15);   // deep in the black
  int edge = px(40, 20);       // the sharp edge at x = 160 px became a ramp
  // A hard edge would give a value near 0 or 255 here; anything from 41 to 214 shows that both
  // sides were mixed.
  EXPECT_GT(edge, 40);
  EXPECT_LT(edge, 215);
}

TEST_F(RenderTest, TexturesLoadOnceAndMissingOnesAreNull) {
  auto a = yl::Textures::Load("textures/sandbox/white.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), 64);
  // Compares pointers, not contents: the second load must hand back the very same texture object.
  EXPECT_EQ(yl::Textures::Load("textures/sandbox/white.png"), a);
  EXPECT_EQ(yl::Textures::Load("textures/sandbox/missing.png"), nullptr);
  // a sprite whose picture is missing draws nothing rather than failing
  MakeCamera(1);
  auto* s = MakeSprite(nullptr, {0, 0, 0}, 100);
  EXPECT_FALSE(s->sprite.valid());
  Render();
  // The untouched black background shows where the sprite would have been.
  EXPECT_RGB_NEAR(Pixel(160, 90), 0, 0, 0, 1);
}

TEST_F(RenderTest, UnusedTexturesAreForgottenAndUsedOnesKept) {
  auto kept = yl::Textures::Load("textures/sandbox/white.png");
  // The returned pointer is dropped at once, leaving the cache as the only holder, while kept
  // still holds the white picture.
  yl::Textures::Load("textures/sandbox/glow.png");  // nobody holds it
  yl::Textures::Load("textures/sandbox/nothing-here.png");  // a remembered failure
  // The count includes failures: glow.png and the remembered miss make 2. White.png is held here
  // and is not counted.
  EXPECT_EQ(yl::Textures::UnloadUnused(), 2u);
  EXPECT_EQ(yl::Textures::Find("textures/sandbox/white.png"), kept);
  EXPECT_EQ(yl::Textures::Find("textures/sandbox/glow.png"), nullptr);
}

TEST_F(RenderTest, PrefetchDecodesThePicturesAmongTextsOnceAndLeavesFailuresToLoad) {
  std::vector<std::string> errors;
  int id = yl::Logger::AddListener([&](yl::LogType t, const std::string& m, const std::string&) {
    if (t == yl::LogType::Error) errors.push_back(m);
  });
  auto kept = yl::Textures::Load("textures/sandbox/white.png");
  // Of six entries two are decoded: glow.png, once although it is listed twice, and quadrants.png.
  // White.png is already cached, the label is no picture, and missing.png cannot be read.
  EXPECT_EQ(yl::Textures::Prefetch({"textures/sandbox/white.png", "textures/sandbox/glow.png", "a label",
                                    "textures/sandbox/quadrants.png", "textures/sandbox/glow.png",
                                    "textures/sandbox/missing.png"}),
            2u);
  EXPECT_EQ(yl::Textures::Find("textures/sandbox/white.png"), kept);  // cached ones are left alone
  auto q = yl::Textures::Find("textures/sandbox/quadrants.png");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->width(), 128);
  EXPECT_EQ(yl::Textures::Load("textures/sandbox/quadrants.png"), q);
  EXPECT_TRUE(errors.empty()) << "prefetching says nothing";
  // A failed prefetch must not be remembered as a failed load, or this call would return null
  // without logging the error expected below.
  EXPECT_EQ(yl::Textures::Load("textures/sandbox/missing.png"), nullptr);
  EXPECT_EQ(errors.size(), 1u) << "the load still reports the missing picture";
  // The listener writes to the local errors vector, so it must be removed before the test returns.
  yl::Logger::RemoveListener(id);
}

TEST_F(RenderTest, AHeadlessRunThatPaintsNoFrameDecodesPicturesOnlyWhenAsked) {
  std::vector<std::string> errors;
  int id = yl::Logger::AddListener([&](yl::LogType t, const std::string& m, const std::string&) {
    if (t == yl::LogType::Error) errors.push_back(m);
  });
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("yl_lazy_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(YENLO_SOURCE_DIR) / "content/textures/sandbox/quadrants.png", dir / "q.png",
                fs::copy_options::overwrite_existing);
  {  // a picture whose header is whole and whose data is not
    auto bytes = yl::Files::ReadBytes((dir / "q.png").string());
    ASSERT_TRUE(bytes.has_value());
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Forty
    // bytes keep the picture's size readable but cut off its pixel data.
    bytes->resize(40);
    std::ofstream((dir / "broken.png").string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  // Must come before the prefetch and the loads: with drawing off they read sizes only and put off
  // decoding.
  rs->SetDrawEveryFrame(false);
  const std::string q = (dir / "q.png").string(), broken = (dir / "broken.png").string();
  EXPECT_EQ(yl::Textures::Prefetch({q, broken}), 0u) << "nothing decoded ahead";
  auto t = yl::Textures::Load(q);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 128);
  EXPECT_EQ(t->height(), 128);
  // The size is known although nothing has been decoded, so layout code can use width and height
  // without paying for pixels.
  EXPECT_FALSE(t->HasPixels());
  MakeCamera(1);
  MakeSprite(t, {0, 0, 0}, 64);
  rs->RenderNow();  // a frame nobody looks at
  EXPECT_FALSE(t->HasPixels());
  EXPECT_GT(t->AlphaAt(5, 5), 0.f);  // a hit test decodes it
  EXPECT_TRUE(t->HasPixels());
  // A screenshot paints its frame: the picture reaches the renderer, then its pixels go.
  EXPECT_TRUE(rs->SaveScreenshot((dir / "shot.png").string()));
  // Native is non-null once the renderer has its own copy, and that copy makes the decoded pixels
  // unnecessary.
  EXPECT_NE(t->Native(), nullptr);
  EXPECT_FALSE(t->HasPixels());

  auto b = yl::Textures::Load(broken);
  ASSERT_NE(b, nullptr) << "its header is all a load reads";
  EXPECT_TRUE(errors.empty());
  // A picture that fails to decode reads as fully transparent. The failure is remembered, so three
  // looks log one error.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b->AlphaAt(1, 1), 0.f);
  EXPECT_EQ(errors.size(), 1u) << "one line for the broken picture, not one per look";
  rs->SetDrawEveryFrame(true);
  yl::Logger::RemoveListener(id);
  fs::remove_all(dir);
}

TEST_F(RenderTest, ACoverBackgroundGrowsToFillTheViewButNeverShrinks) {
  MakeCamera(1);  // 2 units tall; the 320 x 180 screen makes it 3.56 wide
  auto* wide = MakeSprite(White(16), {0, 0, 0}, 16, yl::Color::White(), "wide");  // 1 x 1 unit
  auto* big = MakeSprite(White(16), {0, 0, 0}, 16, yl::Color::White(), "big");
  big->transform()->SetLocalScale({5, 5, 1});
  auto* fitWide = wide->gameObject()->AddComponent<yl::CoverCameraView>();
  auto* fitBig = big->gameObject()->AddComponent<yl::CoverCameraView>();
  // Fit is called directly so that the result can be checked without running a frame.
  fitWide->Fit();
  fitBig->Fit();
  // The view is 320 / 180 * 2 = 3.56 units wide and 2 tall. A 1 x 1 sprite needs the larger of the
  // two as its scale to cover both directions.
  EXPECT_NEAR(wide->transform()->localScale().x, 320.f / 180.f * 2, 1e-3);
  EXPECT_NEAR(wide->transform()->localScale().y, 320.f / 180.f * 2, 1e-3);  // uniform: no stretching
  // A scale of 5 already covers 3.56, so it is left alone.
  EXPECT_FLOAT_EQ(big->transform()->localScale().x, 5);
  rs->SetSize(400, 100);  // a much wider screen: 8 units across
  fitWide->Fit();
  fitBig->Fit();
  EXPECT_NEAR(wide->transform()->localScale().x, 8, 1e-3);
  // The view is now 400 / 100 * 2 = 8 units wide, more than 5, so this time the big sprite has to
  // grow too.
  EXPECT_NEAR(big->transform()->localScale().x, 8, 1e-3);
  Render();
  EXPECT_RGB_NEAR(Pixel(2, 50), 255, 255, 255, 1);  // the edges are covered
  EXPECT_RGB_NEAR(Pixel(397, 50), 255, 255, 255, 1);
}

TEST_F(RenderTest, TexturesDecodeFromBytesAndRejectGarbage) {
  auto bytes = yl::Files::ReadBytes(std::string(YENLO_SOURCE_DIR) + "/content/textures/sandbox/quadrants.png");
  ASSERT_TRUE(bytes.has_value());
  // The name is the key in the cache, and Find below must return this same object for it. It need
  // not be a path or plain ASCII.
  auto t = yl::Textures::LoadFromMemory("笔", bytes->data(), bytes->size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 128);
  EXPECT_EQ(yl::Textures::Find("笔"), t);
  const char junk[] = "not a picture at all";
  EXPECT_EQ(yl::Textures::LoadFromMemory("junk", junk, sizeof junk), nullptr);
  // Null data with a length of zero is refused with a null texture, just like bytes that are no
  // picture.
  EXPECT_EQ(yl::Textures::LoadFromMemory("empty", nullptr, 0), nullptr);
}

TEST_F(RenderTest, PicturesKeepOnlyTheRenderersCopyAndReadTheirPixelsBackWhenAsked) {
  const std::string rel = "textures/sandbox/quadrants.png";
  auto bytes = yl::Files::ReadBytes(std::string(YENLO_SOURCE_DIR) + "/content/" + rel);
  ASSERT_TRUE(bytes.has_value());
  SDL_Surface* file = IMG_Load((std::string(YENLO_SOURCE_DIR) + "/content/" + rel).c_str());
  ASSERT_NE(file, nullptr);
  // The reference is decoded by SDL_image alone, so the texture's pixels are compared with
  // something the cache never touched.
  SDL_Surface* ref = SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(file);
  ASSERT_NE(ref, nullptr);
  auto at = [](SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  struct Case {
    const char* from;
    yl::TexturePtr t;
  } cases[] = {{"a file", yl::Textures::Load(rel)},
               {"bytes", yl::Textures::LoadFromMemory("quadrants from bytes", bytes->data(), bytes->size())}};
  for (Case& c : cases) {
    ASSERT_NE(c.t, nullptr) << c.from;
    EXPECT_TRUE(c.t->HasPixels()) << c.from;
    // Asking for Native uploads the picture, and the upload lets the pixels in memory go.
    // HasPixels therefore has to be checked both before and after this line.
    ASSERT_NE(c.t->Native(), nullptr) << c.from;
    EXPECT_FALSE(c.t->HasPixels()) << c.from << ": the renderer's copy is enough";
    // One point near each corner of the 128 x 128 picture, so a flipped or shifted read-back would
    // land in the wrong quarter.
    for (auto [x, y] : {std::pair{5, 5}, {120, 5}, {5, 120}, {120, 120}}) {
      // Calling surface() brings the pixels back from the renderer, so it does more than return a
      // pointer.
      ASSERT_NE(c.t->surface(), nullptr) << c.from;
      EXPECT_EQ(at(c.t->surface(), x, y), at(ref, x, y)) << c.from << " at " << x << "," << y;
      EXPECT_FLOAT_EQ(c.t->AlphaAt(x, y), at(ref, x, y)[3] / 255.f) << c.from;
    }
  }
  SDL_FreeSurface(ref);
  // Pixels read back stay until the next upload; a new renderer makes its copy again from them.
  MakeCamera(1);
  // At 64 pixels per unit the picture is 2 units across and fills the view's height, covering x
  // from 70 to 250 on screen. The two sampled points fall in its upper left and lower right
  // quarters.
  MakeSprite(cases[0].t, {0, 0, 0}, 64);
  Render();
  SDL_Color before[2] = {Pixel(100, 50), Pixel(220, 130)};
  // The size stays the same on purpose: the renderer is still replaced, and the pixels can be
  // compared at the same positions.
  rs->SetSize(320, 180);
  Render();
  EXPECT_FALSE(cases[0].t->HasPixels());  // uploaded again, then let go again
  EXPECT_RGB_NEAR(Pixel(100, 50), before[0].r, before[0].g, before[0].b, 1);
  EXPECT_RGB_NEAR(Pixel(220, 130), before[1].r, before[1].g, before[1].b, 1);
}

TEST_F(RenderTest, PixelsPastTheBudgetGoOldestUseFirstAndComeBackWhenAsked) {
  auto bytes = yl::Files::ReadBytes(std::string(YENLO_SOURCE_DIR) + "/content/textures/sandbox/quadrants.png");
  ASSERT_TRUE(bytes.has_value());
  auto load = [&](const std::string& name) { return yl::Textures::LoadFromMemory(name, bytes->data(), bytes->size()); };
  // Four bytes for each pixel of a 128 x 128 picture: 65536 bytes.
  const size_t one = 128 * 128 * 4;
  yl::Textures::SetPixelBudget(0);
  yl::Textures::TrimPixels();  // whatever earlier tests left goes first
  // Room for two of the pictures, so holding a third forces one out at the next trim.
  yl::Textures::SetPixelBudget(2 * one);
  auto a = load("budget a");
  yl::Textures::TrimPixels();
  auto b = load("budget b");
  yl::Textures::TrimPixels();
  // This makes the order of last use b, a, c once c is loaded, although a was loaded first.
  float alpha = a->AlphaAt(5, 5);  // a hit test: a is in use again
  yl::Textures::TrimPixels();
  auto blank = yl::Texture::Blank(128, 128, "budget blank");  // made in code: nothing to read back
  auto c = load("budget c");
  // Only a, b and c count. The blank texture has pixels too, but they cannot be recovered and stay
  // outside the budget.
  EXPECT_EQ(yl::Textures::HeldPixelBytes(), 3 * one);
  EXPECT_EQ(yl::Textures::TrimPixels(), 1u);
  EXPECT_TRUE(a->HasPixels());
  EXPECT_FALSE(b->HasPixels()) << "the one used longest ago goes";
  EXPECT_TRUE(c->HasPixels());
  EXPECT_TRUE(blank->HasPixels());
  EXPECT_EQ(yl::Textures::HeldPixelBytes(), 2 * one);

  // Read back when asked, the same pixels; then a, the oldest use now, makes room.
  ASSERT_NE(b->surface(), nullptr);
  // All the pictures come from the same bytes, so the alpha read from a earlier is the right value
  // for b.
  EXPECT_FLOAT_EQ(b->AlphaAt(5, 5), alpha);
  EXPECT_EQ(yl::Textures::TrimPixels(), 1u);
  EXPECT_FALSE(a->HasPixels());
  EXPECT_TRUE(b->HasPixels() && c->HasPixels());

  // Pixels edited since their upload are kept whatever the budget, and so are those made in code.
  auto edited = load("budget edited");
  // The upload has to come first: the edit below then makes the pixels in memory differ from the
  // renderer's copy.
  ASSERT_NE(edited->Native(), nullptr);
  static_cast<uint8_t*>(edited->surface()->pixels)[3] = 7;
  // Writing through the surface pointer goes unnoticed by the texture. MarkDirty tells it that the
  // pixels are newer than the upload and must not be dropped.
  edited->MarkDirty();
  yl::Textures::SetPixelBudget(0);
  yl::Textures::TrimPixels();
  EXPECT_FALSE(b->HasPixels() || c->HasPixels());
  EXPECT_TRUE(edited->HasPixels());
  EXPECT_EQ(static_cast<uint8_t*>(edited->surface()->pixels)[3], 7);
  EXPECT_TRUE(blank->HasPixels());
  // Drawn without their pixels: uploaded from a read-back copy.
  ASSERT_NE(c->Native(), nullptr);
  // The budget belongs to the whole process, so later tests would otherwise run with none.
  yl::Textures::SetPixelBudget(yl::Textures::kDefaultPixelBudget);
}

TEST_F(RenderTest, TexturesSurviveTheRendererBeingReplaced) {
  MakeCamera(1);
  MakeSprite(White(), {0, 0, 0}, 16, {0, 0, 1, 1});
  Render();
  rs->SetSize(160, 90);  // a new renderer: native textures are made again
  Render();
  EXPECT_EQ(shot->w, 160);
  EXPECT_RGB_NEAR(Pixel(80, 45), 0, 0, 255, 1);
}

TEST_F(RenderTest, ShineBandSweepsAcrossARectangle) {
  yl::ShineSweep sweep;
  // One cycle lasts duration + pause = 2 seconds. The advances add up to 0.25, 1.25 and 2.5
  // seconds: a quarter through, resting, and (2.5 - 2) / 1 = 0.5 of the second sweep.
  sweep.duration = 1;
  sweep.pause = 1;
  sweep.Advance(0.25f);
  EXPECT_NEAR(sweep.Location(), 0.25f, 1e-5);
  sweep.Advance(1.0f);  // resting between sweeps
  EXPECT_EQ(sweep.Location(), 0);
  sweep.Advance(1.25f);  // second sweep (from t = 2), halfway
  EXPECT_NEAR(sweep.Location(), 0.5f, 1e-4);
  yl::DrawList dl;
  dl.AddRect({0, 0, 320, 180}, {0.2f, 0.2f, 0.2f, 1}, yl::BlendMode::None);
  // The rectangle spans x from 100 to 200, so location 0.5 puts the band's middle at x = 150. At x
  // = 110 the grey base of 0.2 * 255 = 51 must remain.
  yl::DrawShineBand(dl, {100, 50, 100, 40}, 0.5f, 0.2f, {1, 1, 1, 1}, 0);
  dl.Submit(rs->renderer());
  // This test draws straight to the renderer instead of calling Render, so it replaces the
  // fixture's picture itself. The old surface is freed first, as Pixel reads from shot.
  if (shot) SDL_FreeSurface(shot);
  shot = rs->ReadPixels();
  EXPECT_GT(Pixel(150, 70).r, 200);  // the band's middle
  EXPECT_NEAR(Pixel(110, 70).r, 51, 2);  // far from it
}

TEST_F(RenderTest, WindowedModeOpensAResizableWindowWithAMinimumSize) {
  // the dummy video driver gives a real window with a software framebuffer
  yl::Engine::Get().Shutdown();
  yl::EngineOptions o = yl::Engine::Get().Options();
  // Headless is switched off between shutdown and Configure, so the new render system starts out
  // with a window.
  o.headless = false;
  yl::Engine::Get().Configure(o);
  yl::WindowSettings ws;
  ws.width = 400;
  ws.height = 300;
  yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>(ws));
  rs = yl::RenderSystem::Instance();
  if (!rs->window()) GTEST_SKIP() << "this video driver makes no windows";
  EXPECT_TRUE(SDL_GetWindowFlags(rs->window()) & SDL_WINDOW_RESIZABLE);
  int mw = 0, mh = 0;
  SDL_GetWindowMinimumSize(rs->window(), &mw, &mh);
  EXPECT_EQ(mw, 640);
  EXPECT_EQ(mh, 360);
  MakeCamera(1, {1, 0, 0, 1});
  // The blue strip covers x from 390 to 399 of the top rows, over the camera's red. The check at x
  // = 395 finds red there if overlays are left out.
  rs->AddOverlay(0, [](yl::DrawList& dl) { dl.AddRect({390, 0, 10, 10}, {0, 0, 1, 1}); });
  // A frame is presented first, so the screenshot cannot rely on a back buffer that nobody has
  // shown yet.
  rs->RenderNow();
  auto path = std::filesystem::temp_directory_path() / ("yl_win_" + std::to_string(::getpid()) + ".png");
  // a presented window's back buffer is drawn again for the picture
  ASSERT_TRUE(rs->SaveScreenshot(path.string()));
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(static_cast<uint8_t*>(rgba->pixels)[0], 255);
  const uint8_t* corner = static_cast<uint8_t*>(rgba->pixels) + 395 * 4;  // the UI is in the picture too
  EXPECT_EQ(corner[2], 255);
  EXPECT_EQ(corner[0], 0);
  SDL_FreeSurface(png);
  SDL_FreeSurface(rgba);
  std::filesystem::remove(path);
}

TEST_F(RenderTest, SaveTextureWritesPngOrJpegAndRefusesEmptyOnes) {
  auto t = White(8, "w");
  auto dir = std::filesystem::temp_directory_path();
  auto png = dir / ("yl_tex_" + std::to_string(::getpid()) + ".png");
  auto jpg = dir / ("yl_tex_" + std::to_string(::getpid()) + ".jpg");
  {
    FILE* f = std::fopen(png.c_str(), "wb");  // an old file is replaced
    std::fputs("old", f);
    std::fclose(f);
  }
  EXPECT_TRUE(yl::SaveTexture(t.get(), png.string(), true));
  // The last argument picks the format: true writes PNG, false writes JPEG. The file's extension
  // is not what decides here.
  EXPECT_TRUE(yl::SaveTexture(t.get(), jpg.string(), false));
  for (auto& p : {png, jpg}) {
    SDL_Surface* s = IMG_Load(p.c_str());
    ASSERT_NE(s, nullptr) << p;
    EXPECT_EQ(s->w, 8);
    SDL_FreeSurface(s);
    // Removing the files also prepares the last check, which expects that a null texture leaves no
    // file behind.
    std::filesystem::remove(p);
  }
  EXPECT_FALSE(yl::SaveTexture(nullptr, png.string(), true));
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(RenderTest, SkippedFramesStillGiveTrueScreenshots) {
  rs->SetDrawEveryFrame(false);
  yl::Camera* cam = MakeCamera(1, {0, 0, 1, 1});
  yl::Engine::Get().Frame(1.f / 60);
  EXPECT_EQ(rs->Stats().drawCalls, 0);  // nothing drawn by the loop
  // The colour changes after the skipped frame, so a green picture proves a fresh drawing and a
  // blue one would be stale.
  cam->backgroundColor = {0, 1, 0, 1};
  auto path = std::filesystem::temp_directory_path() / ("yl_skip_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(rs->SaveScreenshot(path.string()));
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  const uint8_t* p = static_cast<uint8_t*>(rgba->pixels);
  EXPECT_EQ(p[1], 255);  // the current state, not a stale frame
  EXPECT_EQ(p[2], 0);
  SDL_FreeSurface(png);
  SDL_FreeSurface(rgba);
  std::filesystem::remove(path);
  yl::TexturePtr got;
  rs->CaptureNextFrame([&](yl::TexturePtr t) { got = t; });
  // Drawing is still switched off, so only the pending capture makes this frame paint.
  yl::Engine::Get().Frame(1.f / 60);
  ASSERT_NE(got, nullptr);  // a capture request draws that frame
}

// Written PNGs read back pixel for pixel: opaque pictures without their alpha channel, pictures
// with see-through pixels with it, at sizes that are not a multiple of anything.
TEST_F(RenderTest, PngFilesReadBackPixelForPixel) {
  struct Case {
    const char* what;
    int w, h;
    bool seeThrough;
  };
  // The widths 37, 3 and 1 give opaque rows of 111 bytes and see-through rows of 12 and 4, so an
  // encoder that mixes up row length and pitch is caught.
  const Case cases[] = {{"opaque", 37, 5, false}, {"see-through", 3, 41, true}, {"one pixel", 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint8_t* p = px + y * s->pitch + x * 4;
        // Values wrap at 256, so neighbouring pixels differ: at x = 36, y = 4 red is 1336 - 1280 =
        // 56. See-through alpha runs from 0 to 2 * 90 + 40 = 220 and never reaches 255.
        p[0] = uint8_t(x * 37 + y), p[1] = uint8_t(y * 11), p[2] = uint8_t(x ^ y), p[3] = c.seeThrough ? uint8_t(x * 90 + y) : 255;
      }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(yl::EncodePng(s, bytes));
    // The stream reads straight from bytes, which must stay alive during the load. The final 1
    // makes SDL_image close the stream.
    SDL_Surface* back = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    ASSERT_NE(back, nullptr);
    // Checked before converting, since RGBA32 would hide whether the file carried an alpha
    // channel.
    EXPECT_EQ(back->format->BytesPerPixel, c.seeThrough ? 4 : 3);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_EQ(rgba->w, c.w);
    ASSERT_EQ(rgba->h, c.h);
    // Rows are compared one at a time because the two surfaces may pad them differently, and
    // padding bytes have no defined value.
    for (int y = 0; y < c.h; ++y)
      ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, px + y * s->pitch, size_t(c.w) * 4), 0)
          << "row " << y;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);
    SDL_FreeSurface(s);
  }
}
