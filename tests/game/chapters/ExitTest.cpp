#include "tests/game/chapters/ChapterFixture.h"

#include "game/dialogue/UI_Tip.h"

namespace {

constexpr int kFrames15 = 90;  // the exit fade, 1.5 s

class ChapterExitTest : public ChapterTest {};

// Every write of the save reports its upload once: sent, copied to the local cloud folder, or not
// possible without an SDK manager.
int SaveWrites(LogCapture& log) {
  int n = 0;
  for (auto& [type, line] : log.lines)
    n += line.find("存档未上传") != std::string::npos || line.find("上传存档") != std::string::npos;
  return n;
}

// Finishing records the chapter at once (before the fade), raises the furthest chapter only
// upwards, and leaves for stage selection when the fade is over.
TEST_F(ChapterExitTest, FinishingRecordsTheChapterAndGoesToStageSelection) {
  struct Case {
    const char* name;
    int stageIndex;
    int progress, target;  // achievement 106 before
    int expected;          // and after
    bool unlocked;
  };
  const Case cases[] = {
      {"a chapter further than any before", 7, 3, 20, 7, false},
      {"the furthest chapter again", 7, 7, 20, 7, false},
      {"an earlier chapter replayed", 7, 9, 20, 9, false},
      {"the last chapter unlocks it", 5, 4, 5, 5, true},
      {"already unlocked stays as it was", 6, 5, 5, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameData before = ChapterRecord(c.progress, c.target);
    if (c.progress == c.target) before.list_achievements[5].index = 1;  // 106, unlocked first
    Boot(before);
    Chapter({{"stageIndex", c.stageIndex}});
    RunOpening();

    LogCapture log;
    ch->LoadNextScene();
    EXPECT_TRUE(ch->IsQuitting());
    EXPECT_FALSE(InputOn());
    GameData disk = OnDisk();
    EXPECT_EQ(disk.playingStage, c.stageIndex) << "written before the fade";
    const AchievementData* a = Find(disk, SceneManagerBase::kFurthestChapterAchievement);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->progress, c.expected);
    EXPECT_EQ(a->IsUnlock(), c.unlocked);
    if (c.unlocked) {
      EXPECT_GE(a->index, 1) << "an unlocked achievement takes its place in the list";
    }
    // Nothing else of the record moves.
    GameData rest = disk, orig = before;
    rest.playingStage = orig.playingStage = 0;
    for (auto* d : {&rest, &orig})
      for (auto& x : d->list_achievements)
        if (x.ID == 106) x = {};
    EXPECT_EQ(rest, orig);
    EXPECT_EQ(dm->GameData, disk) << "the live record is the one on disk";
    EXPECT_EQ(SaveWrites(log), 1) << "one write and one upload per finish";

    Step(kFrames15 - 3);
    EXPECT_FALSE(AtStageSelect()) << "left before the fade covered the screen";
    Step(6);
    EXPECT_TRUE(AtStageSelect());
    EXPECT_EQ(stageLoads, 1);
    EXPECT_EQ(SceneManagerBase::Ins(), nullptr);
    EXPECT_FALSE(ui->OnBackClickEvent.HasListeners()) << "the chapter left its handler behind";
    EXPECT_NEAR(fade->fadeUI->color.a, 1.f, 1e-3f) << "stage selection starts under the cover";
    Step(120);
    EXPECT_EQ(stageLoads, 1);
  }
}

// Every other way out leaves the save as it was; a second exit while the first fades is ignored,
// whichever way it comes.
TEST_F(ChapterExitTest, QuittingWritesNothingAndLeavesOnce) {
  enum How { Back, Quit, Finish, End };
  struct Case {
    const char* name;
    bool duringOpening;  // quit before control came back
    How second;          // the second exit, a few frames later
  };
  const Case cases[] = {
      {"back button, then back again", false, Back},
      {"back button, then a script quits", false, Quit},
      {"back button, then the chapter finishes", false, Finish},
      {"back button, then the end zone", false, End},
      {"back button during the opening fade", true, Back},
      {"a script quits during the opening, then finishes", true, Finish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Boot(ChapterRecord(3, 20));
    Chapter({{"stageIndex", 7}, {"cutscene", 1.0}});
    if (c.duringOpening) {
      Step(30);
      ASSERT_TRUE(ch->IsOpening());
    } else {
      RunOpening();
      Step(30);
      ASSERT_TRUE(ui->InChapter());
    }

    if (c.duringOpening && c.second == Finish) ch->QuitCurrentScene();
    else ui->OnBackClickEvent.Invoke();
    EXPECT_TRUE(ch->IsQuitting());
    EXPECT_FALSE(InputOn());
    EXPECT_FALSE(ch->IsOpening());
    EXPECT_FALSE(ui->OnBackClickEvent.HasListeners()) << "the back button still answers";
    Step(20);
    switch (c.second) {
      case Back: ui->OnBackClickEvent.Invoke(); break;
      case Quit: ch->QuitCurrentScene(); break;
      case Finish: ch->LoadNextScene(); break;
      case End: ch->ToEndPosAndLoadNextScene(); break;
    }
    EXPECT_EQ(Bytes(), savedBytes) << "the save changed";
    EXPECT_EQ(dm->GameData.playingStage, 3);

    yl::Ref<TestChapter> alive(ch);
    for (int i = 0; i < 60 * 5; ++i) {
      Step();
      if (alive) {
        // The opening was stopped, not finished behind the exit.
        EXPECT_FALSE(InputOn());
        if (c.duringOpening) {
          EXPECT_EQ(alive->ends, 0);
        }
      }
    }
    EXPECT_TRUE(AtStageSelect());
    EXPECT_EQ(stageLoads, 1) << "stage selection loaded more than once";
    EXPECT_NEAR(fade->fadeUI->color.a, 1.f, 1e-3f) << "stage selection starts under the cover";
    EXPECT_FALSE(InputOn());
    EXPECT_EQ(Bytes(), savedBytes) << "the save changed";
  }
}

// A restart covers the screen in black and plays the chapter again from its opening; an exit
// asked for meanwhile is ignored.
TEST_F(ChapterExitTest, ARestartReloadsTheChapterOnceAndWritesNothing) {
  Boot(ChapterRecord(3, 20));
  Chapter({{"cutscene", 0.5}});
  RunOpening();
  int chapterLoads = 0;
  int sub = yl::World::Get().sceneLoaded.Subscribe([&](const std::string& n) { chapterLoads += n == "chapter"; });
  ch->RestartCurrentScene();
  EXPECT_FALSE(InputOn());
  Step(10);
  ch->RestartCurrentScene();
  ch->LoadNextScene();
  ui->OnBackClickEvent.Invoke();
  Step(kFrames15 - 13);
  EXPECT_EQ(chapterLoads, 0);
  yl::Color c = fade->fadeUI->color;
  EXPECT_LT(c.r + c.g + c.b, 0.01f) << "the restart cover is black";
  Step(6);
  EXPECT_EQ(chapterLoads, 1);
  auto* again = yl::FindObjectOfType<TestChapter>(true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ends, 0) << "a fresh chapter";
  EXPECT_TRUE(again->IsOpening());
  ch = again;
  RunOpening();
  EXPECT_TRUE(InputOn());
  Step(4 * 60);
  yl::World::Get().sceneLoaded.Unsubscribe(sub);
  EXPECT_EQ(chapterLoads, 1);
  EXPECT_EQ(stageLoads, 0);
  EXPECT_EQ(Bytes(), savedBytes);
  // The new chapter answers the back button (the old one's handler went with it).
  EXPECT_EQ(ui->OnBackClickEvent.ListenerCount(), 1u);
  ui->OnBackClickEvent.Invoke();
  Step(kFrames15 + 5);
  EXPECT_TRUE(AtStageSelect());
}

// The tip panel lives on with the UI root: a restarted attempt starts without the hints, the
// withdrawn ids and the revealed solutions of the one before.
TEST_F(ChapterExitTest, ARestartStartsWithoutTheLastAttemptsHints) {
  Boot(ChapterRecord(3, 20));
  yl::GameObject* go = yl::GameObject::Create("Tip");
  go->transform()->SetParent(ui->transform());
  auto* tip = go->AddComponent<UI_Tip>();
  tip->useBlurBG = false;
  tip->btnShowCg = yl::Ref<yl::CanvasGroup>(go->AddComponent<yl::CanvasGroup>());
  tip->LoadTables(R"([{"tipID": 101001, "desc": "a"}, {"tipID": 101002, "desc": "b"}])", "[]");
  ui->ui_Tip = yl::Ref<UI_PanelBase>(tip);
  Chapter({});
  RunOpening();
  tip->AddHelpTip(101001);
  tip->AddHelpTip(101002);
  tip->RemoveHelpTip(101002);
  tip->ShowHelpTip();
  tip->OnBtnSolutionClick();
  ASSERT_TRUE(tip->IsActive());
  ch->RestartCurrentScene();
  EXPECT_FALSE(tip->IsActive()) << "the panel closes with the attempt";
  EXPECT_TRUE(tip->listHelptips.empty());
  EXPECT_TRUE(tip->list_Removedtip.empty());
  EXPECT_TRUE(tip->listUnlockHelpTip.empty());
  EXPECT_FALSE(tip->BtnHelpCanInteract());
  Step(kFrames15 + 5);
  ch = yl::FindObjectOfType<TestChapter>(true);
  ASSERT_TRUE(ch);
  RunOpening();
  tip->AddHelpTip(101002);
  EXPECT_EQ(tip->listHelptips.size(), 1u) << "withdrawn in the last attempt only";
}

// With no save file yet, quitting creates none.
TEST_F(ChapterExitTest, QuittingWithoutASaveFileLeavesNone) {
  Boot(ChapterRecord(0, 20));
  std::filesystem::remove(dm->DataPath());
  Chapter({});
  RunOpening();
  ui->OnBackClickEvent.Invoke();
  Step(kFrames15 + 5);
  EXPECT_TRUE(AtStageSelect());
  EXPECT_FALSE(yl::Files::Exists(dm->DataPath()));
}

// The last chapter leaves for its ending, not for stage selection, but the same way as every exit:
// what the visit registered (its hints here; talkers, the plot review and sounds alike) is gone before the ending
// loads, so nothing of it is left when the game comes back to the login; nothing is recorded.
TEST_F(ChapterExitTest, LeavingForTheEndingDisposesOfTheVisitAndRecordsNothing) {
  Write("data/scenes/99_End.json", R"({"objects": [{"name": "EndingMarker"}]})");
  Boot(ChapterRecord(19, 20));
  yl::GameObject* go = yl::GameObject::Create("Tip");
  go->transform()->SetParent(ui->transform());
  auto* tip = go->AddComponent<UI_Tip>();
  tip->useBlurBG = false;
  tip->btnShowCg = yl::Ref<yl::CanvasGroup>(go->AddComponent<yl::CanvasGroup>());
  tip->LoadTables(R"([{"tipID": 120001, "desc": "a"}, {"tipID": 120002, "desc": "b"}])", "[]");
  ui->ui_Tip = yl::Ref<UI_PanelBase>(tip);
  Chapter({{"stageIndex", 20}});
  RunOpening();
  tip->AddHelpTip(120001, false);
  tip->AddHelpTip(120002, false);
  tip->RemoveHelpTip(120002, false);
  int endings = 0;
  int sub = yl::World::Get().sceneLoaded.Subscribe([&](const std::string& n) { endings += n == "99_End"; });

  ch->QuitToScene("99_End");
  EXPECT_TRUE(ch->IsQuitting());
  EXPECT_FALSE(InputOn());
  ch->QuitToScene("99_End");
  ch->LoadNextScene();
  ui->OnBackClickEvent.Invoke();
  Step(kFrames15 - 3);
  EXPECT_EQ(endings, 0) << "left before the screen was covered";
  Step(6);
  yl::World::Get().sceneLoaded.Unsubscribe(sub);
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(stageLoads, 0);
  EXPECT_NE(yl::World::Get().Find("EndingMarker"), nullptr);
  EXPECT_TRUE(tip->listHelptips.empty()) << "the chapter's hints left registered";
  EXPECT_TRUE(tip->list_Removedtip.empty());
  EXPECT_FALSE(tip->BtnHelpCanInteract());
  EXPECT_EQ(Bytes(), savedBytes) << "the ending records nothing on the way out";
  Step(120);
  EXPECT_EQ(stageLoads, 0);
}

}  // namespace
