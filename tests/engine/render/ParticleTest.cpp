#include "RenderFixture.h"
#include "engine/render/Particles.h"

class ParticleTest : public RenderTest {
 protected:
  yl::ParticleSystem* Make() {
    auto* go = yl::GameObject::Create("ps");
    auto* p = go->AddComponent<yl::ParticleSystem>();
    p->rateOverTime = 0;
    p->startLifetimeMin = p->startLifetimeMax = 1;
    p->startSpeedMin = p->startSpeedMax = 2;
    p->shapeAngle = 0;
    return p;
  }
};

TEST_F(ParticleTest, BurstsLiveTheirLifetimeThenGo) {
  auto* p = Make();
  p->bursts = {{0, 12}, {0.5f, 3}};
  p->looping = false;
  p->duration = 2;
  p->Play();
  p->Simulate(0.1f);
  EXPECT_EQ(p->particleCount(), 12);
  p->Simulate(0.5f);
  EXPECT_EQ(p->particleCount(), 15);
  p->Simulate(0.5f);  // the first burst is 1.1 s old, the second (born at 0.5 s) 0.6 s
  EXPECT_EQ(p->particleCount(), 3);
  for (auto& q : p->particles()) EXPECT_NEAR(q.age, 0.6f, 1e-4);
  p->Simulate(1.5f);  // past the duration: not looping, so it stops when the last one dies
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleTest, RateGravityAndSpeedMoveParticles) {
  auto* p = Make();
  p->rateOverTime = 10;
  p->gravity = 4;
  p->Play();
  p->Simulate(0.55f);
  EXPECT_EQ(p->particleCount(), 5);
  // every particle started upwards at 2 u/s; after its age the height follows v*t - g*t^2/2
  for (auto& q : p->particles()) {
    EXPECT_NEAR(q.pos.x, 0, 1e-4);
    EXPECT_LT(q.vel.y, 2.f);
  }
  p->maxParticles = 6;
  p->Emit(10);
  EXPECT_EQ(p->particleCount(), 6);
}

TEST_F(ParticleTest, StopKeepsLivingParticlesAndClearRemovesThem) {
  auto* p = Make();
  p->rateOverTime = 20;
  p->Play();
  p->Simulate(0.5f);
  int n = p->particleCount();
  EXPECT_GT(n, 0);
  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  p->Simulate(0.2f);
  EXPECT_EQ(p->particleCount(), n);  // no new ones, old ones still alive
  p->Clear();
  EXPECT_EQ(p->particleCount(), 0);
  p->Play();
  p->Simulate(0.2f);
  EXPECT_GT(p->particleCount(), 0);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
  auto* local = Make();
  auto* world = Make();
  world->simulationSpace = yl::SimulationSpace::World;
  for (auto* p : {local, world}) {
    p->Play();
    p->Emit(1);
    p->transform()->SetPosition({5, 0, 0});
    p->Simulate(0.01f);
  }
  EXPECT_NEAR(world->particles()[0].pos.x, 0, 1e-3);  // born at the old place, in world units
  EXPECT_NEAR(local->particles()[0].pos.x, 0, 1e-3);  // relative to the emitter, so it moved along
}

TEST_F(ParticleTest, SceneWiredActionsDriveTheSystem) {
  auto* p = Make();
  EXPECT_TRUE(p->gameObject()->InvokeAction("Emit", {"7"}));
  EXPECT_EQ(p->particleCount(), 7);
  EXPECT_TRUE(p->gameObject()->InvokeAction("Emit", {"-3"}));  // nonsense counts emit nothing
  EXPECT_EQ(p->particleCount(), 7);
  EXPECT_TRUE(p->gameObject()->InvokeAction("StopAndClear", {}));
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->gameObject()->InvokeAction("Play", {}));
  EXPECT_TRUE(p->isEmitting());
  EXPECT_FALSE(p->gameObject()->InvokeAction("Explode", {}));
}

TEST_F(ParticleTest, ParticlesAreDrawn) {
  MakeCamera(1);
  auto* p = Make();
  p->startSpeedMin = p->startSpeedMax = 0;
  p->startSizeMin = p->startSizeMax = 0.5f;
  p->Play();
  p->Emit(1);
  Render();
  EXPECT_GT(Pixel(160, 90).r, 100);
  EXPECT_LT(Pixel(10, 10).r, 5);
}

TEST_F(ParticleTest, TrailKeepsPointsForItsTimeAndClears) {
  MakeCamera(1);
  auto* go = yl::GameObject::Create("trail");
  auto* t = go->AddComponent<yl::TrailRenderer>();
  t->time = 0.45f;
  t->startWidth = t->endWidth = 0.2f;
  t->startColor = t->endColor = yl::Color::White();
  for (int i = 0; i < 10; ++i) {
    go->transform()->SetPosition({-0.8f + i * 0.16f, 0, 0});
    yl::Time::deltaTime = 0.1f;
    t->LateUpdate();
  }
  EXPECT_EQ(t->positionCount(), 5);  // points older than 0.45 s are gone
  Render();
  EXPECT_GT(Pixel(160 + 40, 90).r, 200);  // the recent part of the path is drawn
  EXPECT_LT(Pixel(160 - 60, 90).r, 5);     // the expired part is not
  t->Clear();
  EXPECT_EQ(t->positionCount(), 0);
  yl::Time::deltaTime = 0;
}
