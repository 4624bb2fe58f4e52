/*
 * Checks which glyphs in the character panel may turn back into world objects, and which hidden
 * object a new glyph gets linked to. Build boots the overlay, loads a chapter scene with a panel
 * and a four-character library, and leaves the panel ready; the tests then call CloneNewChar and
 * inspect the glyph it returns. The chapter and the panel meet through OnCloneNewCharEvent, so the
 * chapter's list acts on a glyph at the moment it is added.
 */
#include "game/chars/CharsManager.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/ChapterFixture.h"

namespace {

// The character panel without art: the strip, its slot template and a library of four
// characters.
class ChapterGlyphTest : public ChapterTest {
 protected:
  // The order matters: the slot template is written before the scene loads, and Boot comes before
  // Chapter because the chapter runs under the overlay and save manager that Boot creates.
  // `noTrans` travels through the chapter's settings and is applied when the scene starts; an
  // empty list sets nothing, leaving a test free to set one later. `objects` are added to the same
  // scene as the panel.
  void Build(const std::vector<std::string>& noTrans, const nlohmann::json& objects = nlohmann::json::array()) {
    Write("data/templates/chars/CharSlot.json", R"({"object": {"id": "slot", "name": "CharSlot", "components": [
        {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "CanvasGroup", "alpha": 0},
        {"type": "Button", "targetGraphic": "slot"}, {"type": "CharContainer", "cgPlane": "slot", "btn": "slot", "singleCharCtrl": "glyph"}],
      "children": [{"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform", "sizeDelta": [124, 124]},
        {"type": "Image"}, {"type": "SingleCharController", "charContainer": "slot", "img": "glyph", "selfRectTrans": "glyph"}]}]}})");
    Boot(ChapterRecord(0, 20));
    nlohmann::json extra = nlohmann::json::parse(R"([
      {"id": "lib", "name": "WordLibraryManager", "components": [{"type": "WordLibraryManager"}]},
      {"name": "SceneUniversalMgr", "components": [{"type": "SceneUniversalMgr", "charManager": "chars"}]},
      {"name": "UI Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": "chars", "name": "CharsPanel", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
          {"type": "CharsManager", "charsMgr_Bottom": "bottom"}],
         "children": [{"id": "bottom", "name": "Bottom", "components": [{"type": "RectTransform", "sizeDelta": [0, 200]},
           {"type": "CharsManager_Bottom", "scrollRect": "scroll"}],
          "children": [{"id": "scroll", "name": "Scroll", "components": [{"type": "RectTransform"},
            {"type": "ScrollRect", "content": "content", "vertical": false, "horizontal": false}],
           "children": [{"id": "content", "name": "Content", "components": [{"type": "RectTransform"},
             {"type": "HorizontalLayoutGroup", "spacing": 16}]}]}]}]}]}])");
    for (auto& o : objects) extra.push_back(o);
    nlohmann::json settings = {{"noTrans", noTrans}};
    Chapter(settings, extra);
    auto* lib = yl::FindObjectOfType<WordLibraryManager>(true);
    ASSERT_TRUE(lib);
    WordList words;
    for (const char* w : {"人", "木", "日", "休"}) words.listWordInfos.push_back(WordInfo{w});
    lib->SetWordInfos(words);
    panel = yl::FindObjectOfType<CharsManager>(true);
    ASSERT_TRUE(panel);
  }
  // A glyph the panel adds now, and whether it may turn back into its world object.
  bool CanTurnBack(const std::string& c) {
    // Each call adds another glyph to the strip, so calling twice with one character tests two
    // separate glyphs. A null glyph returns false but also fails the expectation, so it cannot
    // pass for a blocked one.
    SingleCharController* g = panel->CloneNewChar(c);
    EXPECT_TRUE(g) << c;
    EXPECT_EQ(g ? g->Name() : "", c);
    return g && g->CanTransInterObj();
  }
  CharsManager* panel = nullptr;
};

TEST_F(ChapterGlyphTest, ListedCharactersAddedLaterCannotTurnBackIntoObjects) {
  Build({});
  std::vector<SingleCharController*> early;
  // Kept so that it can be checked again after the list is set: the list works on the add event,
  // which this glyph has already passed.
  early.push_back(panel->CloneNewChar("木"));  // before the chapter's list
  ASSERT_TRUE(early[0]);
  RunOpening();
  ch->SetOnCloneNewWordCantTranstion({"木", "日"});
  EXPECT_EQ(ch->cantTransObjWords, (std::vector<std::string>{"木", "日"}));
  EXPECT_FALSE(CanTurnBack("木"));
  EXPECT_FALSE(CanTurnBack("日"));
  EXPECT_TRUE(CanTurnBack("人"));
  EXPECT_FALSE(CanTurnBack("木")) << "every later glyph of it, not just the first";
  EXPECT_TRUE(early[0]->CanTransInterObj()) << "a glyph already in the strip is left alone";

  // A new list replaces the old one, and does not listen twice.
  ch->SetOnCloneNewWordCantTranstion({"人"});
  EXPECT_FALSE(CanTurnBack("人"));
  EXPECT_TRUE(CanTurnBack("木"));
  EXPECT_TRUE(CanTurnBack("休"));
  // Two calls to SetOnCloneNewWordCantTranstion have been made by now. A count of one shows that
  // the second did not add a handler beside the first, which would have kept 木 blocked or handled
  // each new glyph twice.
  EXPECT_EQ(panel->OnCloneNewCharEvent.ListenerCount(), 1u);
}

// The usual place: the chapter sets its list while the scene starts, before any glyph arrives.
TEST_F(ChapterGlyphTest, AListSetWhenTheSceneStartsCoversTheWholeChapter) {
  Build({"休"});
  // A single frame lets the scene start and apply the list, so the first check comes before
  // RunOpening and the second after it.
  Step();
  EXPECT_FALSE(CanTurnBack("休"));
  RunOpening();
  EXPECT_FALSE(CanTurnBack("休"));
  EXPECT_TRUE(CanTurnBack("人"));
}

// A glyph made in the strip (split or fused, so from no object) finds the hidden object of its
// character: one hidden by its own setting, and one placed switched off that never woke.
TEST_F(ChapterGlyphTest, AGlyphFromNoObjectFindsTheHiddenObjectOfItsCharacter) {
  // Two separate switches can hide an object: `active` is the state the GameObject is placed with,
  // `isActive` the component's own IsActive setting. Log has only the second off, Sun only the
  // first, and Man has both on as the visible counterexample.
  auto item = [](const char* name, const char* ch, bool active, bool isActive) {
    return nlohmann::json{{"name", name}, {"active", active}, {"tag", "InterableObj"},
                          {"components", nlohmann::json::parse(std::string(R"([{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "useRigidGravity": false, "MustOnGround": false, "charStr": ")") + ch +
                                                           R"(", "IsActive": )" + (isActive ? "true" : "false") + "}]")}};
  };
  Build({}, nlohmann::json::array({item("Log", "木", true, false), item("Sun", "日", false, true),
                                   item("Man", "人", true, true)}));
  RunOpening();
  // Adds a glyph and returns the name of the object it was linked to, or an empty string when it
  // has no link.
  auto linked = [&](const std::string& c) -> std::string {
    SingleCharController* g = panel->CloneNewChar(c);
    CharHolder* o = g ? g->linkInterableGo.Get() : nullptr;
    return o ? o->gameObject()->name() : "";
  };
  EXPECT_EQ(linked("木"), "Log");
  EXPECT_EQ(linked("日"), "Sun") << "placed switched off";
  EXPECT_EQ(linked("人"), "") << "one standing in the world is not taken from under the player";
  // Relies on the earlier 日 glyph still being in the strip and holding Sun, so these checks cannot
  // be reordered.
  EXPECT_EQ(linked("日"), "") << "a second glyph finds it already linked";
}

}  // namespace
