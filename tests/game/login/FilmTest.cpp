/*
 * Checks the scene of the opening film, the scene of the ending films and the placing of the skip
 * button. Layout is tested as plain arithmetic, while FilmTest plays real film files copied into
 * the test's data folder. The opening film leads to the next scene by skip or by running out, and
 * the "startpv" preference makes later visits pass straight through. The ending plays two films in
 * turn, then resets the playing stage, saves, uploads and loads the login scene.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/GameEnd.h"
#include "game/flow/GameStartPV.h"
#include "tests/game/login/LoginFixture.h"

namespace {

// Sizes grow with the width relative to 1920 and are held within limits: width 130 to 300, height
// 40 to 100, font 25 to 50. The button then sits against the right edge and above the bottom strip
// that viewportY leaves free.
TEST(StartPVLayout, TheSkipButtonScalesWithTheScreenWithinItsLimits) {
  struct Case {
    float w, h, viewportY;
    float x, y, width, height;
    int font;
  };
  // For 2400 x 1080 the scale is 1.25, giving 187.5 x 62.5 and a font of 31.25, rounded to 31. x
  // is 2400 - 187.5 = 2212.5, and y is 1080 - 108 - 62.5 = 909.5, where 108 is a tenth of the
  // height.
  const Case cases[] = {
      {1920, 1080, 0, 1770, 1030, 150, 50, 25},   // flush with the bottom-right corner
      {3840, 2160, 0, 3540, 2060, 300, 100, 50},  // the upper limits
      {1280, 720, 0, 1150, 680, 130, 40, 25},     // the lower limits
      {7680, 4320, 0, 7380, 4220, 300, 100, 50},  // past the upper limits
      {2400, 1080, 0.1f, 2212.5f, 909.5f, 187.5f, 62.5f, 31},
      {1920, 1080, 0.25f, 1770, 760, 150, 50, 25},  // a viewport raised by a quarter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " viewport " << c.viewportY);
    auto r = GameStartPV::Layout(c.w, c.h, c.viewportY);
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_FLOAT_EQ(r.y, c.y);
    EXPECT_FLOAT_EQ(r.width, c.width);
    EXPECT_FLOAT_EQ(r.height, c.height);
    EXPECT_EQ(r.fontSize, c.font);
  }
  // Halves round to the even neighbour.
  EXPECT_EQ(GameStartPV::Layout(1920 * 1.5f, 1620, 0, 25).fontSize, 38);  // 37.5 -> 38
  // The fourth argument is the font size before scaling; at a width of 1920 the scale is 1 and it
  // comes back unchanged.
  EXPECT_EQ(GameStartPV::Layout(1920, 1080, 0, 33).fontSize, 33);
  // This is the case that tells the two roundings apart: 37.5 becomes 38 either way, but 40.5
  // would become 41 if halves went up.
  EXPECT_EQ(GameStartPV::Layout(2880, 1620, 0, 27).fontSize, 40);  // 40.5 -> 40
}

class FilmTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    SetPlatform("desktop");
    for (const char* f : {"startpv.ogv", "endpv1.ogv", "endpv2.ogv"}) {
      std::filesystem::create_directories(dir / "data/video");
      std::filesystem::copy_file(std::filesystem::path(YENLO_DATA_DIR) / "video" / f, dir / "data/video" / f);
    }
    // Preferences go to the test's own folder, where "startpv" begins at 0.
    yl::Prefs::Open((dir / "save").string());
  }
  // The preferences are shared by the whole process. A "startpv" left at 1 would make the next
  // test pass over its film.
  void TearDown() override {
    yl::Prefs::DeleteAll();
    LoginTest::TearDown();
  }
  // playOnAwake is false, so a playing film was started by GameStartPV. Both scene names are
  // pasted into the JSON as they are and must not contain quotes or backslashes.
  static std::string StartPVScene(const std::string& next, const std::string& fallback) {
    return R"({"objects":[
      {"id":"cam","name":"Camera","tag":"MainCamera","components":[{"type":"Camera"}]},
      {"id":"film","name":"Film","components":[{"type":"VideoPlayer","film":"video/startpv.ogv","playOnAwake":false}]},
      {"name":"PV","components":[{"type":"GameStartPV","newPlayerScene":")" + next + R"(","fallbackScene":")" +
           fallback + R"(","mediaPlayer":"film","m_camera":"cam"}]}]})";
  }
  GameStartPV* PV() const { return yl::FindObjectOfType<GameStartPV>(); }
  // Finds inactive objects too, and gives null when the object or its player is missing.
  yl::VideoPlayer* Film(const std::string& name) const {
    auto* go = yl::World::Get().Find(name, true);
    return go ? go->GetComponent<yl::VideoPlayer>() : nullptr;
  }
};

TEST_F(FilmTest, TheOpeningFilmPlaysOnceAndItsSkipButtonGoesOn) {
  Write("data/scenes/01_NewGuide.json", R"({"objects":[{"name":"guide marker"}]})");
  ASSERT_TRUE(LoadScene("00_3StartPV", StartPVScene("01_NewGuide", "00_4StageSelect")));
  Step(3);
  ASSERT_NE(PV(), nullptr);
  EXPECT_TRUE(PV()->isGUI);
  EXPECT_TRUE(Film("Film")->isPlaying());
  auto* skip = yl::World::Get().Find("Skip Button");
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(skip->GetComponentInChildren<yl::Text>()->text(), "跳过>>>");
  // The film is running but not yet marked as seen; the mark comes with the skip.
  EXPECT_EQ(yl::Prefs::GetInt("startpv"), 0);
  skip->GetComponent<yl::Button>()->Press();
  EXPECT_FALSE(Film("Film")->isPlaying());
  // The scene change asked for by the press is carried out within the next frame.
  Step();
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), "01_NewGuide");
  EXPECT_EQ(yl::Prefs::GetInt("startpv"), 1);
  // Written to the file, so the next run knows it.
  yl::Prefs::Open((dir / "save").string());
  EXPECT_EQ(yl::Prefs::GetInt("startpv"), 1);

  // The next visit passes through before the film shows a frame or the button appears.
  ASSERT_TRUE(LoadScene("00_3StartPV", StartPVScene("01_NewGuide", "00_4StageSelect")));
  // The film may be destroyed with its scene during the next step. A Ref then tests as empty,
  // where a plain pointer would dangle.
  yl::Ref<yl::VideoPlayer> film(Film("Film"));
  Step();
  EXPECT_TRUE(!film || !film->isPlaying()) << "gone with its scene, or at least not playing";
  EXPECT_EQ(yl::World::Get().Find("Skip Button"), nullptr);
  Step();
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), "01_NewGuide");
}

TEST_F(FilmTest, TheFilmsEndGoesOnLikeASkipAndAMissingNextSceneFallsBack) {
  // No tutorial scene yet: stage selection follows.
  Write("data/scenes/00_4StageSelect.json", R"({"objects":[{"name":"stages marker"}]})");
  ASSERT_TRUE(LoadScene("00_3StartPV", StartPVScene("01_NewGuide", "00_4StageSelect")));
  Step(2);
  yl::VideoPlayer* film = Film("Film");
  ASSERT_TRUE(film->isPlaying());
  // Makes sure the film reports a real length, since the waiting time below is built from it.
  ASSERT_GT(film->length(), 1.0);
  // Nothing is pressed here; the film has to reach its own end, with two seconds to spare for the
  // change of scene.
  EXPECT_TRUE(StepUntil([] { return GameUtility::GetCurrentSceneName() == "00_4StageSelect"; },
                        float(film->length()) + 2));
  EXPECT_EQ(yl::Prefs::GetInt("startpv"), 1);
}

// Neither target scene is written, so the skip finds nothing to load. The film scene must remain
// current and an error must be logged.
TEST_F(FilmTest, WithNoSceneToGoToTheFilmSceneStays) {
  ASSERT_TRUE(LoadScene("00_3StartPV", StartPVScene("01_NewGuide", "00_4StageSelect")));
  Step(3);
  LogCapture log;
  yl::World::Get().Find("Skip Button")->GetComponent<yl::Button>()->Press();
  Step(2);
  EXPECT_EQ(GameUtility::GetCurrentSceneName(), "00_3StartPV");
  EXPECT_FALSE(log.Of(yl::LogType::Error).empty());
}

TEST_F(FilmTest, TheEndingPlaysBothFilmsThenResetsTheStageSavesAndReturnsToLogin) {
  Boot();
  ASSERT_TRUE(data->SetID("yl123"));
  // A record with progress in it, so that the reset at the end can be told from an untouched one.
  data->GameData = RecordFor(4);
  Write("data/scenes/00_2GameLogin.json", R"({"objects":[{"name":"login marker"}]})");
  // An event system as the global UI has one; the ending switches it off.
  auto* esGo = yl::GameObject::Create("EventSystem");
  auto* es = esGo->AddComponent<yl::EventSystem>();
  // Keeps the object through the scene load, so `es` can still be read afterwards.
  yl::DontDestroyOnLoad(esGo);
  // A value other than 1, so that the full volume expected below must have been set by the ending.
  yl::Audio::Mixer().SetListenerVolume(0.2f);
  ASSERT_TRUE(LoadScene("99_End", R"({"objects":[
      {"id":"f1","name":"Film 1","components":[{"type":"VideoPlayer","film":"video/endpv1.ogv","playOnAwake":false}]},
      {"id":"f2","name":"Film 2","components":[{"type":"VideoPlayer","film":"video/endpv2.ogv","playOnAwake":false}]},
      {"name":"End","components":[{"type":"GameEnd","videoPlayer":"f1","videoPlayer2":"f2"}]}]})"));
  Step(2);
  yl::VideoPlayer* first = Film("Film 1");
  yl::VideoPlayer* second = Film("Film 2");
  EXPECT_FLOAT_EQ(yl::Audio::Mixer().ListenerVolume(), 1.f);
  EXPECT_FALSE(es->enabled());
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FALSE(second->isPlaying());
  // Read while both players exist; they belong to the ending scene, which is gone once the login
  // scene loads.
  const double total = first->length() + second->length();

  ASSERT_TRUE(StepUntil([&] { return second->isPlaying(); }, float(first->length()) + 1));
  EXPECT_FALSE(first->isPlaying());
  // Nothing saved, nothing reset while the films run.
  EXPECT_TRUE(IsRecordFor(data->GameData, 4));
  // No save file may exist yet, so the one read further down was written after the films.
  EXPECT_FALSE(yl::Files::Exists(SavePath()));

  ASSERT_TRUE(StepUntil([] { return GameUtility::GetCurrentSceneName() == "00_2GameLogin"; }, float(total)));
  EXPECT_EQ(data->GameData.playingStage, 0);
  auto bytes = yl::Files::ReadBytes(SavePath());
  // Also needed for the last check: ReadFile returns the same "<missing>" text for any absent
  // file, so two absent files would compare equal.
  ASSERT_TRUE(bytes.has_value());
  GameData saved = SaveCodec::Decode(*bytes, kSaveKey, kSaveIV);
  EXPECT_EQ(saved.playingStage, 0);
  // The reset touches the stage being played and leaves the unlocked stages at 4.
  EXPECT_EQ(saved.unlockStage, 4);
  // Uploaded as well (desktop: the local cloud folder).
  EXPECT_EQ(ReadFile(ArchivePath()), ReadFile(SavePath()));
}

}  // namespace
