#pragma once
// The world tests: the game fixture, with scenes and puppets written by the test.
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "tests/game/core/GameFixture.h"

// Physics back at its defaults and a fixed random sequence, so creatures wander the same way.
class WorldFixture : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    yl::Physics2D::ResetSettings();
    yl::Random::Seed(7);
  }
};

// A puppet without pictures: looping "idle", "idle2", "talk", "angry", "idel", "run", "walk" and
// the one-shot "wave" of half a second.
inline const char* kPuppet = R"({"name": "p", "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "animations": {
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
    "idle2": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]}}},
    "talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 30}]}}},
    "hand_Talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 35}]}}},
    "angry": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": -30}]}}},
    "idel": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
    "run": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.3, "angle": 40}]}}},
    "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": 20}]}}},
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}}
  }})";
