/*
 * Plays the cooked dream chapter headless and checks that help tips appear as the hero enters the
 * talk zones and go as drops succeed. The fixture puts up the UI root, fills the tip object with a
 * table built from the TSV source, then loads the scene and runs frames until the opening is over.
 * The test's steps build on one another, each reading the tip list left by the step before, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/SceneLoader.h"
#include "engine/physics/Physics2D.h"
#include "game/dialogue/UI_Tip.h"
#include "game/flow/SceneManagerBase.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The help tip table from its source, as the cook writes it into the package.
std::string HelpTable() {
  std::ifstream in(std::string(YENLO_SOURCE_DIR) + "/content/tables/help_tips.tsv");
  nlohmann::json rows = nlohmann::json::array();
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines, '#' lines and the heading row are skipped, so std::stoi below sees data rows
    // only; it throws on a first column that is not a number.
    if (line.empty() || line[0] == '#' || line.rfind("tipID", 0) == 0) continue;
    std::stringstream ss(line);
    std::string id, desc, solution;
    std::getline(ss, id, '\t');
    std::getline(ss, desc, '\t');
    std::getline(ss, solution, '\t');
    rows.push_back({{"tipID", std::stoi(id)}, {"desc", desc}, {"solution", solution}});
  }
  return rows.dump();
}

// The shipped dream chapter under the run's UI root, played past its opening.
class RumengTips : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::string data = YENLO_DATA_DIR;
    if (!std::filesystem::exists(data + "/scenes/01_Rumeng.json")) GTEST_SKIP() << "no cooked data at " << data;
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = data;
    o.saveDir = (dir / "save").string();
    yl::Engine::Get().Configure(o);
    yl::Physics2D::ResetSettings();
    ASSERT_TRUE(yl::SceneLoader::InstantiateTemplate("ui/ui_root"));
    UI_Manager* ui = UI_Manager::Current();
    ASSERT_TRUE(ui);
    tip = ui->Tip<UI_Tip>();
    ASSERT_TRUE(tip);
    tip->LoadTables(HelpTable(), "[]");
    tip->Init();
    ASSERT_TRUE(yl::World::Get().LoadSceneNow("01_Rumeng"));
    // At most 60 * 30 = 1800 frames, so an opening that never ends fails the assertions below
    // instead of hanging. The manager may not exist in the first frames, hence the null check
    // before IsOpening().
    for (int i = 0; i < 60 * 30 && (!SceneManagerBase::Ins() || SceneManagerBase::Ins()->IsOpening()); ++i) Run();
    ASSERT_TRUE(SceneManagerBase::Ins());
    ASSERT_FALSE(SceneManagerBase::Ins()->IsOpening());
    hero = yl::World::Get().Find("Hero")->GetComponent<PlayerCtrl>();
    ASSERT_TRUE(hero);
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      yl::Physics2D::Simulate(1.f / 60.f);
      Step();
    }
  }
  // The hero put just left of a zone's middle, walking in from the left.
  void WalkInto(const char* zone) {
    yl::Vec3 z = yl::World::Get().Find(zone)->transform()->position();
    hero->transform()->SetPosition({z.x - 0.1f, z.y, 0});
    Run(3);
  }
  void Drop(const char* target, const char* s) {
    yl::World::Get().Find(target)->GetComponent<Interactable_DropObject>()->ForceSuccessDrop(s);
    Run();
  }
  // IDs in list order, so the expectations check the order in which hints were added as well as
  // which ones are there.
  std::vector<int> Available() {
    std::vector<int> ids;
    for (auto& h : tip->listHelptips) ids.push_back(h.tipID);
    return ids;
  }
  UI_Tip* tip = nullptr;
  PlayerCtrl* hero = nullptr;
};

TEST_F(RumengTips, TheHintsComeWithTheZonesAndGoWithTheDrops) {
  EXPECT_TRUE(Available().empty());
  EXPECT_FALSE(tip->BtnHelpCanInteract());
  WalkInto("QiuTalkZone");
  EXPECT_EQ(Available(), std::vector<int>{101001}) << "the suns, when the old man is met";
  EXPECT_TRUE(tip->BtnHelpCanInteract());
  WalkInto("ZuTalkZone");
  EXPECT_EQ(Available(), (std::vector<int>{101001, 101002})) << "the stone, when the guard blocks the way";
  Drop("Stone", "破");
  EXPECT_EQ(Available(), std::vector<int>{101001});
  // The hero's line when the stone has shattered opens the bridge's hint.
  hero->OnEndItemTalkEvent.Invoke("", 10103001);
  EXPECT_EQ(Available(), (std::vector<int>{101001, 101003}));
  // Two hints are available here; the one shown is the bridge's, the later entry of the list.
  tip->ShowHelpTip();
  EXPECT_EQ(tip->currentTipItem.desc, "桥下似乎另有出路。");
  tip->Hide();
  // This drop empties the list: 101003 goes, and so does 101001, whose own drop was never made.
  Drop("Bridge", "坠");
  EXPECT_TRUE(Available().empty());
  EXPECT_FALSE(tip->BtnHelpCanInteract());
}

}  // namespace
