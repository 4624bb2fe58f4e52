#include <filesystem>

#include "PhysicsFixture.h"

using namespace yl;

// The demo scene's bodies fall onto its ground and come to rest there.
TEST_F(PhysicsTest, SandboxBodiesSettleOnTheGround) {
  std::string dir = std::string(YENLO_SOURCE_DIR) + "/content/scenes";
  if (!std::filesystem::exists(dir + "/sandbox.json")) GTEST_SKIP() << "no sandbox scene";
  World::Get().SetScenesDir(dir);
  ASSERT_TRUE(World::Get().LoadSceneNow("sandbox"));
  auto bodies = FindObjectsOfType<Rigidbody2D>();
  ASSERT_GE(bodies.size(), 3u);
  float top = -3.6f;  // the ground's upper face
  Steps(400);
  for (auto* rb : bodies) {
    SCOPED_TRACE(rb->name());
    Rect b = rb->GetComponent<Collider2D>()->bounds();
    EXPECT_GT(b.y, top - 0.05f) << "fell into the ground";
    EXPECT_LT(b.y, top + 2.5f) << "still in the air";
    EXPECT_LT(rb->velocity().Length(), 0.1f);
  }
}
