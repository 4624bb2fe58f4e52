/*
 * Checks which red dots show when pages report something new and when they are opened. The fixture
 * loads three pages, four dots and a UI_RedSystem, whose Init connects the dots to the page
 * events. A "new" event lights the dot of its page and the root, and a "click" event clears the
 * dot of that page. The root stays lit as long as one page dot is left.
 */
#include <gtest/gtest.h>

#include "game/handbook/UI_HandBook_Dictionary.h"
#include "game/handbook/UI_HandBook_Memory.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/handbook/UI_RedSystem.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The three pages (bare) and the dots; the events are raised by hand, as the pages raise them.
class RedDotTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The pages have no cards or panels here, because the tests use nothing but their events.
    Load(R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "ach", "name": "Ach", "components": [{"type": "RectTransform"}, {"type": "UI_Handbook_Achievement", "useBlurBG": false}]},
      {"id": "dict", "name": "Dict", "components": [{"type": "RectTransform"}, {"type": "UI_HandBook_Dictionary", "useBlurBG": false}]},
      {"id": "mem", "name": "Mem", "components": [{"type": "RectTransform"}, {"type": "UI_HandBook_Memory", "useBlurBG": false}]},
      {"id": "root", "name": "RootDot", "components": [{"type": "RectTransform"}]},
      {"id": "a", "name": "AchDot", "components": [{"type": "RectTransform"}]},
      {"id": "d", "name": "DictDot", "components": [{"type": "RectTransform"}]},
      {"id": "m", "name": "MemDot", "components": [{"type": "RectTransform"}]},
      {"id": "red", "name": "Red", "components": [{"type": "UI_RedSystem", "rootRed": "root", "achRed": "a",
        "dictRed": "d", "memoryRed": "m", "achievement": "ach", "dictionary": "dict", "memory": "mem"}]}]}]})");
    red = On<UI_RedSystem>("Canvas/Red");
    ASSERT_TRUE(red);
    red->Init();
    ach = On<UI_Handbook_Achievement>("Canvas/Ach");
    dict = On<UI_HandBook_Dictionary>("Canvas/Dict");
    mem = On<UI_HandBook_Memory>("Canvas/Mem");
  }
  // Root, achievements, dictionary, memories: "1" for a dot shown.
  std::string Dots() {
    // Reads activeSelf, so a dot counts as shown by its own switch, whatever its parents do.
    std::string s;
    for (auto* d : {red->rootRed.Get(), red->achRed.Get(), red->dictRed.Get(), red->memoryRed.Get()})
      s += d->activeSelf() ? '1' : '0';
    return s;
  }
  UI_RedSystem* red = nullptr;
  UI_Handbook_Achievement* ach = nullptr;
  UI_HandBook_Dictionary* dict = nullptr;
  UI_HandBook_Memory* mem = nullptr;
};

// Two pages report news and are opened one after the other, with a third opened in between that
// has none. The root may go out only at the second of the two, when no page dot remains.
TEST_F(RedDotTest, OpeningOnePageLeavesTheOthersAndTheRoot) {
  EXPECT_EQ(Dots(), "0000") << "a new launch shows none";
  ach->OnGetNewAchievementEvent.Invoke();
  dict->OnGetNewSPZEvent.Invoke();
  EXPECT_EQ(Dots(), "1110");
  ach->OnClickAchievementEvent.Invoke();
  EXPECT_EQ(Dots(), "1010") << "the dictionary's dot and the root stay";
  mem->OnClickMemoryEvent.Invoke();
  EXPECT_EQ(Dots(), "1010") << "a page without a dot changes nothing";
  dict->OnClickDictoryEvent.Invoke();
  EXPECT_EQ(Dots(), "0000") << "the last page dot takes the root with it";
  // After everything was cleared, fresh news must light the root and its page dot again.
  mem->OnGetNewMemoryEvent.Invoke();
  EXPECT_EQ(Dots(), "1001");
}

// SetUp has already called Init, so this is the second call. One new event followed by one click
// must still leave all four dots off.
TEST_F(RedDotTest, ASecondInitListensOnce) {
  red->Init();
  mem->OnGetNewMemoryEvent.Invoke();
  mem->OnClickMemoryEvent.Invoke();
  EXPECT_EQ(Dots(), "0000");
}

}  // namespace
