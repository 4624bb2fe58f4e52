/*
 * Gives each test a fresh engine with a software-readable frame, plus helpers that fill the world
 * with cameras and sprites. SetUp clears the global world, tweens and time before it configures
 * the engine and adds the render system. A test then builds its objects, calls Render() to draw
 * and keep a frame in `shot`, and checks it with Pixel(). Pixel() needs an earlier Render().
 */
#pragma once
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

// A headless engine with the render system on a 320x180 off-screen surface and the source
// content folder as data folder. Pixel() reads the last rendered frame.
class RenderTest : public ::testing::Test {
 protected:
  // SetUp reads both sizes, so a derived fixture changes the frame size by overriding them.
  virtual int Width() const { return 320; }
  virtual int Height() const { return 180; }
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Time::Reset();
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = std::string(YENLO_SOURCE_DIR) + "/content";
    o.width = Width();
    o.height = Height();
    yl::Engine::Get().Configure(o);
    yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>());
    rs = yl::RenderSystem::Instance();
    ASSERT_NE(rs, nullptr);
    ASSERT_NE(rs->renderer(), nullptr);
  }
  void TearDown() override {
    if (shot) SDL_FreeSurface(shot);
    yl::Engine::Get().Shutdown();
    yl::Textures::Clear();
  }
  yl::Camera* MakeCamera(float size = 1, yl::Color bg = yl::Color::Black()) {
    auto* go = yl::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    auto* c = go->AddComponent<yl::Camera>();
    c->orthographicSize = size;
    c->backgroundColor = bg;
    return c;
  }
  // A white square texture of n x n pixels, cached under `name`.
  yl::TexturePtr White(int n = 16, const std::string& name = "white") {
    auto t = yl::Texture::Blank(n, n, name);
    // All four bytes are 0xff, so the fill is opaque white in whatever order the surface keeps its
    // channels.
    SDL_FillRect(t->surface(), nullptr, 0xffffffffu);
    t->MarkDirty();
    return t;
  }
  // `ppu` is texture pixels per world unit: 16 pixels at 16 is one unit, or 90 screen pixels with
  // camera size 1.
  yl::SpriteRenderer* MakeSprite(yl::TexturePtr tex, yl::Vec3 pos, float ppu, yl::Color c = yl::Color::White(),
                                 const std::string& name = "sprite") {
    auto* go = yl::GameObject::Create(name);
    go->transform()->SetPosition(pos);
    auto* sr = go->AddComponent<yl::SpriteRenderer>();
    sr->sprite = yl::Sprite::Whole(tex, ppu);
    sr->color = c;
    return sr;
  }
  void Render() {
    rs->RenderNow();
    // The fixture owns one frame at a time, so the last one is freed before its pointer is
    // replaced.
    if (shot) SDL_FreeSurface(shot);
    shot = rs->ReadPixels();
  }
  SDL_Color Pixel(int x, int y) const {
    // Rows are `pitch` bytes apart and pixels 4: with a pitch of 1280, (160, 90) starts at byte
    // 115840.
    const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  yl::RenderSystem* rs = nullptr;
  SDL_Surface* shot = nullptr;
};

// Copies `px` once, so a Pixel() call passed in runs a single time. Alpha is not compared.
#define EXPECT_RGB_NEAR(px, R, G, B, tol)        \
  do {                                           \
    SDL_Color c_ = (px);                         \
    EXPECT_NEAR(int(c_.r), int(R), tol) << "r"; \
    EXPECT_NEAR(int(c_.g), int(G), tol) << "g"; \
    EXPECT_NEAR(int(c_.b), int(B), tol) << "b"; \
  } while (0)
