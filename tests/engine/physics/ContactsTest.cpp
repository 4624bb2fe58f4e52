#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

using namespace yl;

namespace {
size_t Count(const std::vector<std::string>& v, const std::string& s) { return size_t(std::count(v.begin(), v.end(), s)); }
}  // namespace

TEST_F(PhysicsTest, BoxLandsOnGroundWithOneEnterThenStaysAndTheNormalPointsAway) {
  auto* ground = Ground("ground", 0, 0, 10);
  auto* box = Box("box", 0, 3);
  Recorder* onBox = Listen(box);
  Listen(ground);
  Steps(150);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(box->velocity().y, 0, 0.05f);
  auto b = Of("box");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.front(), "CollisionEnter ground");
  EXPECT_EQ(Count(b, "CollisionEnter ground"), 1u);
  EXPECT_EQ(Count(b, "CollisionExit ground"), 0u);
  EXPECT_EQ(b.back(), "CollisionStay ground");
  EXPECT_EQ(Count(Of("ground"), "CollisionEnter box"), 1u);

  ASSERT_EQ(onBox->collisions.size(), 1u);
  const Collision2D& c = onBox->collisions[0];
  EXPECT_EQ(c.gameObject, ground->gameObject());
  EXPECT_EQ(c.otherCollider, box->GetComponent<BoxCollider2D>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.otherRigidbody, box);
  ASSERT_FALSE(c.contacts.empty());
  for (auto& p : c.contacts) {
    EXPECT_NEAR(p.normal.y, 1, 1e-4f);  // from the ground towards the box
    EXPECT_NEAR(p.point.y, 0, 0.05f);
  }
  // Taken as they met, before the contact stopped the box: it fell 2.5 units.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.5f);
}

TEST_F(PhysicsTest, TriggerReportsOverlapWithoutStoppingAndSolidReportsContact) {
  auto* zone = Ground("zone", 0, 0, 10);
  zone->SetIsTrigger(true);
  Listen(zone);
  auto* box = Box("box", 0, 2);
  Listen(box);
  Steps(120);
  EXPECT_LT(box->transform()->position().y, -3.f) << "a trigger must not hold the box up";
  auto b = Of("box");
  EXPECT_EQ(Count(b, "TriggerEnter zone"), 1u);
  EXPECT_GT(Count(b, "TriggerStay zone"), 3u);
  EXPECT_EQ(Count(b, "TriggerExit zone"), 1u);
  EXPECT_EQ(Count(Of("zone"), "TriggerEnter box"), 1u);
  EXPECT_EQ(Count(Of("zone"), "TriggerExit box"), 1u);
  for (auto& l : log) EXPECT_EQ(l.find("Collision"), std::string::npos) << l;

  // Turning the zone solid while the next box is inside it: the overlap ends, a contact begins.
  log.clear();
  box->transform()->SetPosition({0, -0.5f, 0});
  box->SetVelocity({0, 0});
  Steps(2);
  EXPECT_EQ(Of("box").front(), "TriggerEnter zone");
  zone->SetIsTrigger(false);
  EXPECT_EQ(Of("box").back(), "TriggerExit zone");
  box->transform()->SetPosition({0, 1, 0});
  Steps(60);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(Count(Of("box"), "CollisionEnter zone"), 1u);
}

// Three pairs change in one step: one begins, one goes on, one ends. Every Enter of the step comes
// first, then every Stay, then every Exit, whatever order the pairs were made in.
TEST_F(PhysicsTest, EnterStayExitOrderWithinOneStep) {
  auto* leaving = Box("leaving", 0, 0);
  auto* staying = Box("staying", 10, 0);
  auto* coming = Box("coming", 20, 5);
  for (auto* rb : {leaving, staying, coming}) {
    rb->SetGravityScale(0);
    Listen(rb);
  }
  for (float x : {0.f, 10.f, 20.f}) {
    auto* z = Ground("zone" + std::to_string(int(x)), x, 1, 3);
    z->SetIsTrigger(true);
  }
  Steps(2);
  log.clear();
  leaving->transform()->SetPosition({0, 8, 0});
  coming->transform()->SetPosition({20, 0, 0});
  Steps(1);
  std::vector<std::string> expected = {"coming TriggerEnter zone20", "staying TriggerStay zone10",
                                       "leaving TriggerExit zone0"};
  EXPECT_EQ(log, expected);
  log.clear();
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"staying TriggerStay zone10", "coming TriggerStay zone20"}));
}

TEST_F(PhysicsTest, LayerMatrixLetsLayersPassAndReenablingCollidesAgain) {
  int player = Layers::NameToLayer("Player"), ground = Layers::NameToLayer("Ground");
  auto* floor = Ground("floor", 0, 0, 10, ground);
  auto* hero = Box("hero", 0, 0.5f, player);
  Listen(hero);
  Steps(20);
  EXPECT_NEAR(hero->transform()->position().y, 0.5f, 0.03f);
  ASSERT_EQ(Count(Of("hero"), "CollisionEnter floor"), 1u);

  // Resting on it, then the pair is switched off: the contact ends and the hero drops through.
  Physics2D::IgnoreLayerCollision(player, ground, true);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(ground, player));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(player, player));
  Steps(40);
  EXPECT_LT(hero->transform()->position().y, -2.f);
  EXPECT_EQ(Count(Of("hero"), "CollisionExit floor"), 1u);

  // Switched on again: the same two colliders meet again.
  Physics2D::IgnoreLayerCollision(player, ground, false);
  hero->transform()->SetPosition({0, 2, 0});
  hero->SetVelocity({0, 0});
  Steps(80);
  EXPECT_NEAR(hero->transform()->position().y, 0.5f, 0.03f);
  EXPECT_EQ(Count(Of("hero"), "CollisionEnter floor"), 2u);

  // Moving the hero's object to a layer the matrix ignores takes effect on the next step.
  Physics2D::IgnoreLayerCollision(Layers::NameToLayer("IgnoreAll"), ground, true);
  hero->gameObject()->SetLayer(Layers::NameToLayer("IgnoreAll"));
  Steps(40);
  EXPECT_LT(hero->transform()->position().y, -2.f);
  (void)floor;
}

TEST_F(PhysicsTest, LayerMaskOfALayerIsSymmetric) {
  Physics2D::SetLayerCollisionMask(4, 1u << 3);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4));
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(2, 4));
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 4));
  EXPECT_EQ(Physics2D::GetLayerCollisionMask(4), 1u << 3);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 0));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 0));
}

// The survivor of a contact hears the end of it however the other side left the world.
TEST_F(PhysicsTest, OtherSideGetsExitWhenAColliderLeavesMidContact) {
  struct Case {
    const char* how;
    void (*leave)(Rigidbody2D*);
  };
  const Case cases[] = {
      {"destroyed object", [](Rigidbody2D* rb) { Destroy(rb->gameObject()); }},
      {"deactivated object", [](Rigidbody2D* rb) { rb->gameObject()->SetActive(false); }},
      {"disabled collider", [](Rigidbody2D* rb) { rb->GetComponent<BoxCollider2D>()->SetEnabled(false); }},
      {"destroyed collider", [](Rigidbody2D* rb) { Destroy(rb->GetComponent<BoxCollider2D>()); }},
      {"not simulated", [](Rigidbody2D* rb) { rb->SetSimulated(false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    World::Get().Reset();
    log.clear();
    auto* zone = Ground("zone", 0, 1, 4);
    zone->SetIsTrigger(true);
    auto* floor = Ground("floor", 0, -1, 4);
    Listen(zone);
    Listen(floor);
    auto* box = Box("box", 0, -0.5f);
    Steps(5);
    ASSERT_EQ(Count(Of("zone"), "TriggerEnter box"), 1u);
    ASSERT_EQ(Count(Of("floor"), "CollisionEnter box"), 1u);
    k.leave(box);
    World::Get().FlushDestroyed();
    EXPECT_EQ(Count(Of("zone"), "TriggerExit box"), 1u);
    EXPECT_EQ(Count(Of("floor"), "CollisionExit box"), 1u);
    size_t before = log.size();
    Steps(3);
    EXPECT_EQ(log.size(), before) << "nothing more about a box that is gone: " << log.back();
  }
}

TEST_F(PhysicsTest, AHandlerThatDisablesItsPartnerDuringEnterGetsNoStayAfterTheExit) {
  struct Killer : Recorder {
    void OnTriggerEnter2D(Collider2D* o) override {
      Recorder::OnTriggerEnter2D(o);
      o->gameObject()->SetActive(false);
    }
  };
  auto* zone = Ground("zone", 0, 1, 4);
  zone->SetIsTrigger(true);
  auto* k = zone->gameObject()->AddComponent<Killer>();
  k->log = &log;
  Box("a", 0, 0.5f)->SetGravityScale(0);
  Steps(3);
  EXPECT_EQ(log, (std::vector<std::string>{"zone TriggerEnter a", "zone TriggerExit a"}));
}

TEST_F(PhysicsTest, ColliderOnAChildReportsToItsOwnObjectAndToTheBodyObject) {
  auto* floor = Ground("floor", 0, 0, 10);
  (void)floor;
  auto* body = Box("body", 0, 2);
  Destroy(body->GetComponent<BoxCollider2D>());
  World::Get().FlushDestroyed();
  auto* feet = GameObject::Create("feet", body->transform());
  feet->transform()->SetLocalPosition({0, -1, 0});
  auto* c = feet->AddComponent<CircleCollider2D>();
  c->SetRadius(0.25f);
  EXPECT_EQ(c->attachedRigidbody(), body);
  Listen(body);
  Listen(c);
  Steps(120);
  // The child's circle carries the body: its bottom rests on the floor.
  EXPECT_NEAR(body->transform()->position().y, 1.25f, 0.03f);
  EXPECT_EQ(Count(Of("body"), "CollisionEnter floor"), 1u);
  EXPECT_EQ(Count(Of("feet"), "CollisionEnter floor"), 1u);
}

TEST_F(PhysicsTest, AColliderJoinsTheBodyItIsPutUnderAndLeavesItAgain) {
  auto* carrier = Box("carrier", 0, 0);
  carrier->SetGravityScale(0);
  auto* lamp = Ground("lamp", 5, 0.5f, 1);
  EXPECT_EQ(lamp->attachedRigidbody(), nullptr);
  // Added after its collider, a body on the same object takes the collider over.
  auto* late = lamp->gameObject()->AddComponent<Rigidbody2D>();
  EXPECT_EQ(lamp->attachedRigidbody(), late);
  Destroy(late);
  World::Get().FlushDestroyed();
  EXPECT_EQ(lamp->attachedRigidbody(), nullptr);

  lamp->transform()->SetParent(carrier->transform());
  carrier->SetVelocity({1, 0});
  Steps(50);
  EXPECT_EQ(lamp->attachedRigidbody(), carrier);
  EXPECT_NEAR(lamp->transform()->position().x, 6, 1e-3f) << "carried along";
  EXPECT_EQ(Physics2D::OverlapPoint({6, 0}), lamp);
  lamp->transform()->SetParent(nullptr);
  Steps(1);
  EXPECT_EQ(lamp->attachedRigidbody(), nullptr);
  Steps(50);
  EXPECT_NEAR(lamp->transform()->position().x, 6, 1e-3f) << "left behind";
  EXPECT_EQ(Physics2D::OverlapPoint({6, 0}), lamp);
}

TEST_F(PhysicsTest, ABodyAddedAboveLeavesAChildWithItsOwnBodyAlone) {
  Ground("floor", 0, 0, 10);
  auto* holder = GameObject::Create("holder");
  auto* box = Box("box", 0, 0.5f);
  box->transform()->SetParent(holder->transform());
  Listen(box);
  Steps(20);
  ASSERT_EQ(log.front(), "box CollisionEnter floor");
  holder->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  Steps(5);
  EXPECT_EQ(box->GetComponent<BoxCollider2D>()->attachedRigidbody(), box);
  EXPECT_EQ(Count(log, "box CollisionEnter floor"), 1u);
  EXPECT_EQ(Count(log, "box CollisionExit floor"), 0u);
}

// One-way platforms: a box thrown up from below passes through and lands on top; the same
// platform without the effector stops it underneath; a ramp (turned) holds a box on its slope.
// The cases stand far apart, side by side in one world.
TEST_F(PhysicsTest, OneWayPlatformIsPassedFromBelowAndStoodOnFromAbove) {
  struct Case {
    const char* name;
    bool oneWay;
    float angle;  // the platform's turn, degrees
    bool above;   // the box ends on top of the platform (or held under it)
  };
  const Case cases[] = {{"one-way flat", true, 0, true}, {"solid flat", false, 0, false}, {"one-way ramp", true, 15, true}};
  std::vector<Rigidbody2D*> boxes;
  float x = 0;
  for (const Case& c : cases) {
    Ground(std::string("floor ") + c.name, x, -2, 40);
    auto* plat = Ground(std::string("plat ") + c.name, x, 2, 8);
    plat->transform()->SetLocalEulerAngles({0, 0, c.angle});
    if (c.oneWay) plat->gameObject()->AddComponent<PlatformEffector2D>();
    auto* box = Box(std::string("box ") + c.name, x, -1.5f);
    box->SetVelocity({0, 11});
    boxes.push_back(box);
    x += 100;
  }
  Steps(240);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Vec3 p = boxes[i]->transform()->position();
    // The platform's top under the box (its centre is 0.5 below the untilted top, 100 apart).
    float k = std::tan(cases[i].angle * 3.14159265f / 180), dx = p.x - 100.f * float(i);
    float top = 1.5f + dx * k + 0.5f / std::cos(cases[i].angle * 3.14159265f / 180);
    float y = p.y;
    if (cases[i].above) {
      EXPECT_GT(y, top + 0.3f) << "through from below, resting on the top";
    } else {
      EXPECT_LT(y, 1.2f) << "a solid platform holds it underneath";
    }
  }
  // Standing on a one-way platform the box does not sink through it.
  Steps(180);
  EXPECT_GT(boxes[0]->transform()->position().y, 2.2f);
  EXPECT_NEAR(boxes[0]->velocity().y, 0, 0.1f);
  EXPECT_GT(boxes[2]->transform()->position().y, 1.6f) << "held on the slope, not fallen through";
}
