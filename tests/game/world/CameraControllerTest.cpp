#include <gtest/gtest.h>

#include "game/world/CameraController.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using MinMax = CameraController::MinMax;

TEST(CameraControllerRules, OffsetsStayWithinTheirLimits) {
  struct Case {
    const char* what;
    float off, base;
    MinMax range;
    float expected;
  };
  // The child starts 10 behind the rig (z -10) and stays 2..20 behind: its z within -20..-2.
  const Case stretch[] = {
      {"inside", 3, -10, {2, 20}, 3},
      {"too close", 9, -10, {2, 20}, 8},
      {"too far", -15, -10, {2, 20}, -10},
  };
  for (const Case& c : stretch) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(CameraController::ClampStretch(c.off, c.base, c.range), c.expected);
  }
  // A turn from a base angle of 30 stays within -45..45 in all: an offset of -75..15.
  const Case turn[] = {
      {"inside", 10, 30, {-45, 45}, 10},
      {"past the top", 30, 30, {-45, 45}, 15},
      {"past the bottom", -90, 30, {-45, 45}, -75},
  };
  for (const Case& c : turn) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(CameraController::ClampTurn(c.off, c.base, c.range), c.expected);
  }
  // Turning towards a target gets there in steps and ends on it.
  yl::Vec3 e{0, 0, 0};
  for (int i = 0; i < 200; ++i) e = CameraController::TurnTowards(e, {20, 40, 0}, 0.05f);
  EXPECT_NEAR(e.x, 20, 0.01);
  EXPECT_NEAR(e.y, 40, 0.01);
  yl::Vec3 half = CameraController::TurnTowards({0, 0, 0}, {0, 40, 0}, 0.5f);
  EXPECT_NEAR(half.y, 20, 0.01);
}

class CameraRig : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Load(R"({"objects": [{"name": "Rig", "components": [{"type": "CameraController", "moveSpeed": 2,
        "stretchSpeed": 1, "rotateSpeed": 2, "clampDis": [2, 20], "ignoreRotateX": false, "clampRotateX": [-30, 30],
        "clampRotateY": [-10, 10], "useTouch": true}],
      "children": [{"name": "Cam", "position": [0, 0, -10]}]},
      {"name": "Bare", "components": [{"type": "CameraController", "useTouch": false}]}]})");
    rig = On<CameraController>("Rig");
    Step();
  }
  yl::Touch Finger(int id, yl::Vec2 pos, yl::TouchPhase phase, yl::Vec2 delta = {}) {
    yl::Touch t;
    t.fingerId = id;
    t.position = pos;
    t.phase = phase;
    t.deltaPosition = delta;
    return t;
  }
  float CamZ() { return rig->childTrans->localPosition().z; }
  CameraController* rig = nullptr;
};

TEST_F(CameraRig, MovesZoomsAndOrbitsWithinItsLimits) {
  ASSERT_TRUE(rig->childTrans);
  EXPECT_FLOAT_EQ(rig->baseChildPos.z, -10);
  const float dt = 0.1f;

  CameraController::FrameInput walk;
  walk.horizontal = 1;
  walk.vertical = 1;
  rig->Tick(walk, dt);
  yl::Vec3 p = rig->transform()->position();
  EXPECT_NEAR(p.x, 0.2f, 1e-4) << "right";
  EXPECT_NEAR(p.z, 0.2f, 1e-4) << "forward along the ground";

  // The wheel pulls the camera in, step by step, no closer than 2.
  CameraController::FrameInput wheel;
  wheel.scrollWheel = 5;
  rig->Tick(wheel, dt);
  EXPECT_FLOAT_EQ(rig->stretchOffZ, 5);
  EXPECT_NEAR(CamZ(), -10 + 5 * 0.5f, 1e-4) << "half the gap at 5 x 0.1 s";
  for (int i = 0; i < 3; ++i) rig->Tick(wheel, dt);
  EXPECT_FLOAT_EQ(rig->stretchOffZ, 8) << "the child stays 2 behind";

  // A pinch: two fingers down, then 50 pixels further apart; a 1-pixel wobble does nothing.
  rig->useMouse = false;
  CameraController::FrameInput pinch;
  pinch.touches = {Finger(0, {100, 100}, yl::TouchPhase::Began), Finger(1, {200, 100}, yl::TouchPhase::Began)};
  rig->Tick(pinch, dt);
  pinch.touches = {Finger(0, {100, 100}, yl::TouchPhase::Stationary), Finger(1, {250, 100}, yl::TouchPhase::Moved)};
  rig->stretchOffZ = 0;
  rig->Tick(pinch, dt);
  EXPECT_NEAR(rig->stretchOffZ, 5, 1e-4);
  pinch.touches[1].position = {251, 100};
  rig->Tick(pinch, dt);
  EXPECT_NEAR(rig->stretchOffZ, 5, 1e-4);

  // Orbit with the right button, clamped to the yaw and pitch ranges.
  rig->useMouse = true;
  CameraController::FrameInput turn;
  turn.rightMouse = true;
  turn.mouseX = 100;
  turn.mouseY = -100;
  rig->Tick(turn, dt);
  EXPECT_FLOAT_EQ(rig->rotateOffX, 30);
  EXPECT_FLOAT_EQ(rig->rotateOffY, 10);
  for (int i = 0; i < 100; ++i) rig->Tick(turn, dt);
  yl::Vec3 e = rig->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 10, 0.05);
  EXPECT_NEAR(e.y, 30, 0.05);

  // Over the interface the rig does not turn.
  CameraController::FrameInput overUI = turn;
  overUI.pointerOverUI = true;
  overUI.mouseX = -100;
  rig->Tick(overUI, dt);
  EXPECT_FLOAT_EQ(rig->rotateOffX, 30);
}

TEST_F(CameraRig, ARigWithoutAChildSaysSo) {
  LogCapture log;
  Load(R"({"objects": [{"name": "Bare", "components": [{"type": "CameraController", "useTouch": false}]}]})");
  Step();
  EXPECT_TRUE(log.Has(yl::LogType::Error, "没有子对象"));
  On<CameraController>("Bare")->Tick(CameraController::FrameInput{}, 0.1f);  // and does not fall over
}

}  // namespace
