// The night chapter: one step of the sun count, the raft's river, and the chapter's scene reacting
// to day and night (the owl, the bats, the star, achievement 110).
#include <gtest/gtest.h>

#include <cmath>

#include "game/chapters/wenqing/SceneManager_Wenqing.h"
#include "game/chapters/wenqing/WenqingActors.h"
#include "game/chapters/wenqing/WenqingRules.h"
#include "game/handbook/AchievementRules.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/ChapterFixture.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/game/world/WorldFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioSource.h"

namespace {
// These two curves stand in for the scene's own, so the expected values can be worked out by hand:
// at 0.1 Grey gives 100 + 155 = 255 and Light gives 0.6.
float Grey(float t) { return 100 + t * 1550; }  // 100 at night, 255 from 0.1 up (clamped)
float Light(float t) { return 0.5f + t; }
}  // namespace

TEST(WenqingRules, OneStepOfTheSunCount) {
  // One row is one call: from, brighter, xing, ri and suns go in, and the remaining fields are
  // what the returned step must hold. The flags are listed in the order in which the loop compares
  // them, so a new field has to be added to both places.
  struct Case {
    const char* what;
    int from;
    bool brighter;
    int xing, ri, suns;
    int count;
    bool hideStar, day, report, night, offer;
  };
  // The rows sit on the edges of the rules. day is set only on the step from 0 to 1, report only
  // on a step up that reaches 10 or more, and night only when the count falls back to 0. offer
  // also needs xing + ri to be below suns: 4 + 7 = 11 is short of 12, while 4 + 8 = 12 is not.
  const Case cases[] = {
      {"the first sun brings the day", 0, true, 0, 0, 12, 1, true, true, false, false, false},
      {"a second sun is no new morning", 1, true, 0, 0, 12, 2, true, false, false, false, false},
      {"taking one of two down keeps the day", 2, false, 0, 5, 12, 1, true, false, false, false, false},
      {"the ninth sun reports nothing", 8, true, 0, 0, 12, 9, true, false, false, false, false},
      {"the tenth sun reports", 9, true, 0, 0, 12, 10, true, false, true, false, false},
      {"an eleventh reports again (the record keeps it)", 10, true, 0, 0, 12, 11, true, false, true, false, false},
      {"taking the tenth down reports nothing", 11, false, 0, 0, 12, 10, true, false, false, false, false},
      {"the last sun down: night, the strip short of suns", 1, false, 0, 1, 12, 0, false, false, false, true, true},
      {"the last sun down with every sun in the strip", 1, false, 0, 12, 12, 0, false, false, false, true, false},
      {"stars count with suns", 1, false, 4, 8, 12, 0, false, false, false, true, false},
      {"one short", 1, false, 4, 7, 12, 0, false, false, false, true, true},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the trace names the
  // row that failed.
  for (const Case& c : cases) {
    wenqing::ThemeStep s = wenqing::StepTheme(c.from, c.brighter, Grey, Light, c.xing, c.ri, c.suns);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(s.sunCount, c.count);
    EXPECT_EQ(s.hideStar, c.hideStar);
    EXPECT_EQ(s.day, c.day);
    EXPECT_EQ(s.reportSuns, c.report);
    EXPECT_EQ(s.night, c.night);
    EXPECT_EQ(s.offerStar, c.offer);
  }
}

TEST(WenqingRules, GreyIsTruncatedAndKeptToAByte) {
  // Builds a flat curve that returns v whatever it is asked, so the result depends only on how the
  // grey is converted and not on the sun count.
  auto at = [](float v) { return [v](float) { return v; }; };
  // The fraction is dropped, not rounded: 140.9 would round to 141 but has to come out as 140. The
  // next two lines cover both ends of the byte, 300 down to 255 and -3 up to 0.
  EXPECT_EQ(wenqing::StepTheme(0, true, at(140.9f), Light, 0, 0, 1).grey, 140);
  EXPECT_EQ(wenqing::StepTheme(0, true, at(300.f), Light, 0, 0, 1).grey, 255);
  EXPECT_EQ(wenqing::StepTheme(1, false, at(-3.f), Light, 0, 0, 1).grey, 0);
  // The curves are read at the new count × 0.1.
  wenqing::ThemeStep s = wenqing::StepTheme(2, true, Grey, Light, 0, 0, 1);
  // Going up from 2 gives 3, so the light is read at 0.3: 0.5 + 0.3 = 0.8. Reading it at the old
  // count would give 0.7.
  EXPECT_FLOAT_EQ(s.intensity, 0.8f);
}

TEST(WenqingRules, TheRiverWrapsAndHoldsTheCollider) {
  EXPECT_FLOAT_EQ(wenqing::WrapRiverX(26.29f), 26.29f);
  // The limit itself already wraps, and the overshoot is not carried over: 26.3 and 30 both land
  // on 1.26.
  EXPECT_FLOAT_EQ(wenqing::WrapRiverX(26.3f), 1.26f);
  EXPECT_FLOAT_EQ(wenqing::WrapRiverX(30.f), 1.26f);
  // The near end is exclusive. A raft that has just wrapped to 1.26 is therefore not yet inside,
  // which keeps its collider off until it has moved on.
  EXPECT_FALSE(wenqing::InsideRiver(1.26f));
  EXPECT_TRUE(wenqing::InsideRiver(1.27f));
  EXPECT_TRUE(wenqing::InsideRiver(26.3f));
  EXPECT_FALSE(wenqing::InsideRiver(0.5f));
}

class WenqingRaftTest : public WorldFixture {};

TEST_F(WenqingRaftTest, DriftsBobsWrapsAndSettlesWhenPutBack) {
  // River is set away from the origin, so a mix-up of local and world positions would show: the
  // wrap limits and the water line apply to the raft's local position. The raft starts 0.1 short
  // of the limit at 26.3.
  Load(R"({"objects": [{"name": "River", "position": [10, -3, 0], "children": [
    {"name": "Raft", "position": [26.2, 0.49, 0], "components": [
      {"type": "BoxCollider2D", "size": [2, 1], "isTrigger": true},
      {"type": "AI_Wenqing_Fa", "moveSpeed": 1, "offY": 0.2}]}]}]})");
  Step();
  auto* fa = On<AI_Wenqing_Fa>("River/Raft");
  ASSERT_TRUE(fa);
  // The resting height is taken from where the scene puts the raft; the bob is added to it, and
  // the raft returns to it after a drop.
  EXPECT_FLOAT_EQ(fa->baseY, 0.49f);
  // Drift takes the elapsed time and the phase of the bob. At speed 1 this moves the raft by 0.05
  // to 26.25, still short of the wrap.
  fa->Drift(0.05f, 0);
  EXPECT_NEAR(fa->transform()->localPosition().x, 26.25f, 1e-4);
  EXPECT_TRUE(fa->box->enabled());
  // Another 0.05 reaches 26.3 and wraps to 1.26. A quarter turn puts the bob at its top: 0.49 +
  // 0.2 = 0.69.
  fa->Drift(0.05f, 3.14159265f / 2);
  EXPECT_FLOAT_EQ(fa->transform()->localPosition().x, 1.26f);
  EXPECT_NEAR(fa->transform()->localPosition().y, 0.69f, 1e-4);
  EXPECT_FALSE(fa->box->enabled()) << "the collider stays off at the river's mouth";
  // Half a unit on, at 1.76, the raft is past the exclusive limit of 1.26 and can be touched
  // again.
  fa->Drift(0.5f, 0);
  EXPECT_TRUE(fa->box->enabled());

  // Dragged back out of the strip: it stops, sinks back onto the water and drifts on.
  fa->transform()->SetLocalPosition({8, 2, 0});
  fa->CharToObject();
  EXPECT_FALSE(fa->isPlay);
  // Thirty frames are too few for the raft to settle, so it must still be stopped. x is read only
  // after this, and the later comparison therefore measures drifting and not the drop.
  Step(30);
  EXPECT_FALSE(fa->isPlay);
  float x = fa->transform()->localPosition().x;
  Step(30);
  EXPECT_TRUE(fa->isPlay);
  EXPECT_GT(fa->transform()->localPosition().x, x) << "drifting again";
  // Switched off, it stops.
  fa->gameObject()->SetActive(false);
  EXPECT_FALSE(fa->isPlay);
}

// The chapter's scene without art: the script, the owl, two bats and their zones, the star and
// two suns.
class WenqingSceneTest : public ChapterTest {
 protected:
  // Boots the game with a prepared record and loads the scene. The ASSERT macros work only in a
  // function returning void, so the results are handed over through wq, owl and mgr, and a test
  // has to call Build before it uses them.
  void Build() {
    GameData record = ChapterRecord(3, 20);
    for (auto& a : record.list_achievements)
      if (a.ID == wenqing::kSunsAchievement) {
        // With a target of 1, a single report completes the achievement. The record has to be
        // changed before Boot receives it.
        a.targetValue = 1;
        a.progress = 0;
      }
    Write("data/puppets/p.json", kPuppet);
    Boot(record);
    // Components refer to each other by id. The curves are keyed at 0.1, which is exactly one sun:
    // no suns give light 0.8 and grey 120, one sun gives 1.0 and 240. Near has a solid collider
    // and bars the way, while Far is a trigger.
    nlohmann::json objects = nlohmann::json::parse(R"([
      {"id": "light", "name": "Light", "components": [{"type": "Light2D", "lightType": "global", "intensity": 0.8}]},
      {"id": "sky", "name": "Sky", "components": [{"type": "SpriteRenderer"}]},
      {"id": "owl", "name": "Owl", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json", "animation": "idle"},
        {"type": "Npc_Owl", "idle": "idle", "sleep": "idle2"}]},
      {"id": "near", "name": "Near", "components": [{"type": "BoxCollider2D", "size": [0.4, 4]}, {"type": "TriggerEvent", "isTrigger": false}]},
      {"id": "far", "name": "Far", "position": [-4, 0, 0], "components": [{"type": "BoxCollider2D", "size": [1, 4], "isTrigger": true}, {"type": "TriggerEvent"}]},
      {"id": "bat1", "name": "Bat1", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "NPC_Wenqing_Bat", "idle": "idle", "fly": "run", "konghe": "angry", "stateType": 0}]},
      {"id": "bat2", "name": "Bat2", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "AIRandomPosition", "randomPosType": 0, "moveType": 0, "insideRadius": 0.5, "outsideRadius": 1},
        {"type": "NPC_Wenqing_Bat", "idle": "idle", "fly": "run", "konghe": "angry", "stateType": 1, "AI": "bat2"}]},
      {"id": "bats", "name": "BatMgr", "components": [{"type": "NPC_Wenqing_BatMgr", "triggerNear": "near",
        "triggerFaraway": "far", "npc_Bats": ["bat1", "bat2"]}]},
      {"id": "star", "name": "Star", "position": [3, 4, 0], "components": [{"type": "SpriteRenderer"}, {"type": "CircleCollider2D", "isTrigger": true},
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": "星", "useRigidGravity": false}]},
      {"id": "sun1", "name": "Sun1", "components": [{"type": "SpriteRenderer"}, {"type": "CircleCollider2D", "isTrigger": true},
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": "日", "useRigidGravity": false, "IsActive": false}]},
      {"id": "sun2", "name": "Sun2", "components": [{"type": "SpriteRenderer"}, {"type": "CircleCollider2D", "isTrigger": true},
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": "日", "useRigidGravity": false, "IsActive": false}]},
      {"id": "wq", "name": "SceneManager_Wenqing", "components": [{"type": "SceneManager_Wenqing", "stageIndex": 4,
        "openFadeDuartion": 0.1, "interable_Ris": ["sun1", "sun2"], "interable_Star": "star", "light2D": "light",
        "lightCurve": [[0, 0.8], [0.1, 1.0], [1, 1.1]], "colorCurve": [[0, 120], [0.1, 240], [1, 255]],
        "sceneSps": ["sky"]}]}])");
    ASSERT_TRUE(LoadScene("chapter", nlohmann::json{{"objects", objects}}.dump()));
    wq = yl::FindObjectOfType<SceneManager_Wenqing>(true);
    ASSERT_TRUE(wq);
    // Twenty frames outlast the opening fade of 0.1 s, so the tests start from a settled scene.
    Step(20);
    owl = On<Npc_Owl>("Owl");
    mgr = On<NPC_Wenqing_BatMgr>("BatMgr");
    ASSERT_TRUE(owl && mgr);
  }
  // Returns -1 when the record has no such achievement, so a missing entry can't pass for a
  // progress of 0.
  int Progress110() {
    const AchievementData* a = AchievementRules::Find(dm->GameData, wenqing::kSunsAchievement);
    return a ? a->progress : -1;
  }
  SceneManager_Wenqing* wq = nullptr;
  Npc_Owl* owl = nullptr;
  NPC_Wenqing_BatMgr* mgr = nullptr;
};

// Follows the bats through a scare, a retreat and the first sun, then turns night back on to show
// that the owl's change is undone and the bats' is not. The zones' handlers are called directly,
// so no hero has to walk into them.
TEST_F(WenqingSceneTest, TheFirstSunSendsTheBatsAwayForGood) {
  Build();
  auto* sky = On<yl::SpriteRenderer>("Sky");
  EXPECT_NEAR(sky->color.r, 120 / 255.f, 1e-3) << "the night look from the start";
  EXPECT_FALSE(owl->Asleep());
  EXPECT_TRUE(yl::World::Get().Find("Near", true)->activeSelf());
  // The two zones take turns: Far is off until the hero has come near, and goes off again once he
  // has stepped back.
  EXPECT_FALSE(yl::World::Get().Find("Far", true)->activeSelf());

  // The hero bumps into the bats and steps back.
  mgr->OnNear();
  EXPECT_TRUE(yl::World::Get().Find("Far", true)->activeSelf());
  // The frightened state is looked at only after some frames, whereas the return to Idle below is
  // expected at once.
  Step(30);
  EXPECT_EQ(On<NPC_Wenqing_Bat>("Bat1")->stateType, NPC_Wenqing_Bat::StateType::Konghe);
  mgr->OnFar();
  EXPECT_FALSE(yl::World::Get().Find("Far", true)->activeSelf());
  EXPECT_EQ(On<NPC_Wenqing_Bat>("Bat1")->stateType, NPC_Wenqing_Bat::StateType::Idle);

  wq->ChangeTheme(true);
  EXPECT_EQ(wq->sunCount, 1);
  EXPECT_TRUE(owl->Asleep());
  EXPECT_TRUE(mgr->isBatHide);
  EXPECT_FALSE(yl::World::Get().Find("Near", true)->activeSelf()) << "the way is open";
  // The count, the owl and the zone change within the call, but the sky and the light are compared
  // with their one-sun values only after a second of frames.
  Step(60);
  EXPECT_NEAR(sky->color.r, 240 / 255.f, 1e-3);
  EXPECT_NEAR(On<yl::Light2D>("Light")->intensity, 1.0f, 1e-3);
  // The bats get 210 frames in all to leave. By then the manager has gone as well, although its
  // isBatHide can still be read below because the object is inactive and not destroyed.
  Step(150);
  EXPECT_FALSE(yl::World::Get().Find("Bat1", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("BatMgr", true)->activeSelf());

  // Night again wakes the owl but brings no bats back; the strip is short of suns: the star shows.
  wq->ChangeTheme(false);
  EXPECT_EQ(wq->sunCount, 0);
  EXPECT_FALSE(owl->Asleep());
  EXPECT_FALSE(yl::World::Get().Find("Bat1", true)->activeSelf());
  EXPECT_TRUE(mgr->isBatHide);
  auto* star = On<Interactable_Object>("Star");
  EXPECT_TRUE(star->IsActive);
  // The scene places the star at (3, 4); it has to turn up at the manager's own spot instead.
  EXPECT_NEAR(star->transform()->position().x, SceneManager_Wenqing::kStarX, 1e-4);
  EXPECT_NEAR(star->transform()->position().y, SceneManager_Wenqing::kStarY, 1e-4);
}

TEST_F(WenqingSceneTest, TheTenthSunCompletesAchievement110Once) {
  Build();
  // Counts 1 to 9 must leave the progress untouched; only the next step up reaches ten.
  for (int i = 0; i < 9; ++i) wq->ChangeTheme(true);
  EXPECT_EQ(Progress110(), 0);
  wq->ChangeTheme(true);
  EXPECT_EQ(wq->sunCount, 10);
  EXPECT_EQ(Progress110(), 1);
  const AchievementData* a = AchievementRules::Find(dm->GameData, wenqing::kSunsAchievement);
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->IsUnlock());
  // The index is kept to compare with later. The steps that follow go to 11, 10 and 11 and so
  // report twice more, which must change neither the progress nor the index.
  int order = a->index;
  wq->ChangeTheme(true);
  wq->ChangeTheme(false);
  wq->ChangeTheme(true);
  EXPECT_EQ(Progress110(), 1);
  EXPECT_EQ(AchievementRules::Find(dm->GameData, wenqing::kSunsAchievement)->index, order) << "unlocked once";
}

// The musician and the singer with real clips on the mixer's game-time clock.
class WenqingMusicTest : public WorldFixture {
 protected:
  // The base fixture comes first because the files are written through it. Shutting audio down
  // drops any mixer state left by an earlier test, and the system is added only when the engine
  // has none, so repeated tests don't stack it.
  void SetUp() override {
    WorldFixture::SetUp();
    yl::Audio::Shutdown();
    if (!yl::Engine::Get().GetSystem<yl::AudioEngineSystem>())
      yl::Engine::Get().AddSystem(std::make_unique<yl::AudioEngineSystem>());
    Write("data/puppets/p.json", kPuppet);
    for (const char* n : {"qin.wav", "song.wav"}) {
      auto wav = yltest::SineWav(8);
      // Building the string from a range keeps the zero bytes of the WAV data, at which a plain C
      // string would end.
      Write(std::string("data/audio/") + n, std::string(wav.begin(), wav.end()));
    }
  }
  // Shuts audio down once more after the world, so nothing started here plays on into the next
  // test.
  void TearDown() override {
    WorldFixture::TearDown();
    yl::Audio::Shutdown();
  }
};

// Walks through one whole visit in order: both perform, the song is taken and given back, they
// talk, and both fade away. Each part starts from the state the one before has left, so the steps
// can't be reordered.
TEST_F(WenqingMusicTest, TheReturnedSongPicksUpWhereTheMusicIs) {
  Load(R"({"objects": [
    {"id": "huqiu", "name": "Huqiu", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
      {"type": "AudioSource", "clip": "audio/qin.wav", "loop": true, "playOnAwake": false},
      {"type": "NPC_Huqiu", "rolename": "Huqiu", "skelAnimation": "huqiu"}]},
    {"id": "song", "name": "Song", "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "isTrigger": true},
      {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
      {"type": "Interactable_Object", "charStr": "歌", "useRigidGravity": false}]},
    {"id": "liezi", "name": "Liezi", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
      {"type": "AudioSource", "clip": "audio/song.wav", "loop": true, "playOnAwake": false},
      {"type": "BoxCollider2D", "isTrigger": true},
      {"type": "Interactable_DropObject", "dropStrs": ["歌"]},
      {"type": "NPC_Liezi", "rolename": "Liezi", "skelAnimation": "liezi", "npc_Huqiu": "huqiu",
       "inter_ge": "song", "interDrop_ge": "liezi"}]}]})");
  Step();
  auto* huqiu = On<NPC_Huqiu>("Huqiu");
  auto* liezi = On<NPC_Liezi>("Liezi");
  ASSERT_TRUE(huqiu && liezi);
  EXPECT_TRUE(huqiu->audioSource->isPlaying());
  EXPECT_TRUE(liezi->Singing());
  // 240 frames are 4 seconds, just past the 3.5 at which he starts on the qin.
  Step(60 * 4);
  EXPECT_EQ(huqiu->state, NPC_Huqiu::StateType::tanqin) << "the qin after 3.5 s";
  EXPECT_NEAR(huqiu->audioSource->volume(), 1, 1e-3);

  // The song taken: she falls silent.
  auto* ge = On<Interactable_Object>("Song");
  // Raises the event directly, which stands for the player picking up the glyph without a drag.
  ge->OnSuccessGetEvent.Invoke(ge);
  EXPECT_TRUE(liezi->isGeGet);
  EXPECT_FALSE(liezi->Singing());
  // Singing() turns false at once, but the source is given a second before it has to be silent.
  Step(60);
  EXPECT_FALSE(liezi->audioSource->isPlaying());

  // Given back a moment later, the song starts at the music's place, not at its own beginning.
  Step(77);
  On<Interactable_DropObject>("Liezi")->ForceSuccessDrop("歌");
  EXPECT_FALSE(liezi->isGeGet);
  EXPECT_TRUE(liezi->Singing());
  EXPECT_TRUE(ge->IsActive);
  EXPECT_NEAR(liezi->audioSource->time(), huqiu->GetAudioTimer(), 0.02);
  // Guards the comparison above: if the music itself stood near 0, a song started from its
  // beginning would pass as well.
  EXPECT_GT(liezi->audioSource->time(), 1.0);
  Step(60);
  EXPECT_NEAR(liezi->audioSource->time(), huqiu->GetAudioTimer(), 0.05) << "and both stay in time";

  // The talk: the musician stops and the singer hides the song until her last line.
  huqiu->StopPlaying();
  liezi->StartTalk();
  // While they talk the song can be neither given nor taken: the drop target is closed and the
  // glyph hidden. EndTalk undoes both.
  EXPECT_FALSE(On<Interactable_DropObject>("Liezi")->canBeDrop);
  Step(60);
  EXPECT_FALSE(huqiu->audioSource->isPlaying());
  EXPECT_FALSE(ge->IsActive);
  liezi->EndTalk();
  EXPECT_TRUE(On<Interactable_DropObject>("Liezi")->canBeDrop);
  EXPECT_TRUE(ge->IsActive);
  EXPECT_TRUE(liezi->Singing());

  // Fading away at the end: the music fades out over its own time before he goes.
  huqiu->StartPlaying();
  // Lets the music play for a second again, so there is something to fade.
  Step(60);
  huqiu->Hide();
  liezi->Hide();
  Step(30);
  EXPECT_TRUE(huqiu->gameObject()->activeSelf()) << "not cut off with the picture";
  EXPECT_TRUE(huqiu->audioSource->isPlaying());
  EXPECT_LT(huqiu->audioSource->volume(), 1);
  // After half a second the picture is already clear while the sound goes on. Switching the object
  // off at this point would cut the music short, so it stays active until the sound has finished.
  EXPECT_NEAR(huqiu->skelAnimation->color().a, 0, 1e-3);
  Step(60 * 3);
  EXPECT_FALSE(huqiu->gameObject()->activeSelf());
  EXPECT_FALSE(liezi->gameObject()->activeSelf());
}
