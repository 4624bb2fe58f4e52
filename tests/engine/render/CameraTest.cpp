#include "RenderFixture.h"

using yl::Vec2;
using yl::Vec3;

TEST_F(RenderTest, CameraMapsCentreAndEdgesOfTheView) {
  yl::Camera* cam = MakeCamera(5);
  cam->SetScreenSize({1280, 720});
  cam->transform()->SetPosition({2, 1, -10});
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 72);
  Vec2 c = cam->WorldToScreenPoint({2, 1, 0});
  EXPECT_FLOAT_EQ(c.x, 640);
  EXPECT_FLOAT_EQ(c.y, 360);
  // world y up, screen y down: the top of the view is row 0
  Vec2 top = cam->WorldToScreenPoint({2, 6, 0});
  EXPECT_FLOAT_EQ(top.y, 0);
  Vec2 right = cam->WorldToScreenPoint({2 + 1280.f / 72 / 2, 1, 0});
  EXPECT_NEAR(right.x, 1280, 1e-3);
  yl::Rect view = cam->WorldView();
  EXPECT_NEAR(view.h, 10, 1e-5);
  EXPECT_NEAR(view.x + view.w / 2, 2, 1e-5);
  Vec2 vp = cam->WorldToViewportPoint({2, 6, 0});
  EXPECT_NEAR(vp.x, 0.5f, 1e-5);
  EXPECT_NEAR(vp.y, 1.f, 1e-5);
}

TEST_F(RenderTest, CameraConversionsRoundTrip) {
  struct Case {
    Vec3 camPos;
    float size;
    Vec2 screen;
  } cases[] = {
      {{0, 0, -10}, 5, {1280, 720}},
      {{-37.5f, 12.25f, -10}, 3.2f, {1920, 1080}},
      {{1000, -400, -10}, 0.5f, {640, 480}},
      {{0.1f, 0.2f, -10}, 20, {321, 199}},
  };
  const Vec2 points[] = {{0, 0}, {17, 9}, {-3.5f, 250}, {640, 360}, {-0.25f, -0.75f}};
  for (const Case& k : cases) {
    yl::Camera* cam = MakeCamera(k.size);
    cam->transform()->SetPosition(k.camPos);
    cam->SetScreenSize(k.screen);
    for (Vec2 p : points) {
      Vec3 w = cam->ScreenToWorldPoint(p, 4);
      EXPECT_FLOAT_EQ(w.z, 4);
      Vec2 back = cam->WorldToScreenPoint(w);
      // floats far from the origin keep about 7 digits: allow a twentieth of a pixel
      EXPECT_NEAR(back.x, p.x, 0.05) << k.size;
      EXPECT_NEAR(back.y, p.y, 0.05) << k.size;
      Vec3 w2 = cam->ViewportToWorldPoint(cam->WorldToViewportPoint(w));
      EXPECT_NEAR(w2.x, w.x, 1e-3);
      EXPECT_NEAR(w2.y, w.y, 1e-3);
      // the affine map used for drawing agrees with the point conversion
      Vec2 m = cam->WorldToScreenMatrix().Apply(w.xy());
      EXPECT_NEAR(m.x, back.x, 0.05);
      EXPECT_NEAR(m.y, back.y, 0.05);
    }
    yl::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedOne) {
  auto* a = yl::GameObject::Create("Other")->AddComponent<yl::Camera>();
  EXPECT_EQ(yl::Camera::main(), a);
  yl::Camera* tagged = MakeCamera();
  EXPECT_EQ(yl::Camera::main(), tagged);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(yl::Camera::main(), a);
}

TEST_F(RenderTest, CameraUsesTheRenderOutputSize) {
  yl::Camera* cam = MakeCamera(1);
  Vec2 s = cam->ScreenSize();
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 180);
  rs->SetSize(400, 200);
  EXPECT_EQ(cam->ScreenSize().x, 400);
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 100);
}

TEST_F(RenderTest, StackedCamerasDrawTheirOwnLayersInDepthOrder) {
  yl::Camera* world = MakeCamera(1, {0, 0, 0, 1});
  world->cullingMask = ~(1u << 5);
  auto* uiGo = yl::GameObject::Create("Overlay Camera");
  uiGo->transform()->SetPosition({10, 0, -10});
  auto* ui = uiGo->AddComponent<yl::Camera>();
  ui->orthographicSize = 1;
  ui->depth = 5;
  ui->cullingMask = 1u << 5;
  ui->clearFlags = yl::CameraClear::Nothing;
  auto tex = White();
  MakeSprite(tex, {0, 0, 0}, 16, {1, 0, 0, 1}, "world thing");
  auto* overlay = MakeSprite(tex, {11, 0, 0}, 16, {0, 0, 1, 1}, "overlay thing");  // x 205..295 on screen
  overlay->gameObject()->SetLayer(5);
  Render();
  EXPECT_RGB_NEAR(Pixel(160, 90), 255, 0, 0, 1);  // the world camera's view, not cleared by the second
  EXPECT_RGB_NEAR(Pixel(250, 90), 0, 0, 255, 1);  // the overlay camera draws layer 5 about its own centre
  EXPECT_EQ(yl::Camera::main(), world);
  overlay->gameObject()->SetLayer(0);                  // a layer it does not see: gone from both
  Render();
  EXPECT_RGB_NEAR(Pixel(250, 90), 0, 0, 0, 1);
}
