/*
 * Records rare characters in the save and shows them as cells on snapping pages.
 * AddToDictionaryIfSPZ appends to the save's list and makes sure enough pages exist;
 * UpdateDictionaryData later fills the cells, matching cell i to list entry i. Pressing a filled
 * cell raises its event, which opens the card with that character's data. gameData points into the
 * save manager and is set by Init or by the first recorded character, so the page works on the
 * save's own list and not on a copy. Recording goes through a global hook that finds the current
 * page at each call.
 */
#include "game/handbook/UI_HandBook_Dictionary.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharPanelHooks.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UGUIExtension.h"

YL_REGISTER_COMPONENT(UI_HandBook_Dictionary_Char);
YL_REGISTER_COMPONENT(UI_HandBook_Dictionary);

namespace {
// Holds the page that Current returns. As a static inside a function it is built on first use,
// whatever the order in which other files' globals are set up.
yl::Ref<UI_HandBook_Dictionary>& Live() {
  static yl::Ref<UI_HandBook_Dictionary> r;
  return r;
}
const yl::Color kDotGrey{173 / 255.f, 173 / 255.f, 173 / 255.f, 1};
const yl::Color kDotWhite{1, 1, 1, 1};

WordLibraryManager* Words() {
  auto* gm = GameManager::Ins();
  return gm ? gm->WordManager() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- cell

void UI_HandBook_Dictionary_Char::Init() {
  // A second call would add another listener and make one press count twice.
  if (isInit) return;
  isInit = true;
  if (auto* b = btn.Get()) click_ = b->onClick.Listen([this] { Press(); });
}

void UI_HandBook_Dictionary_Char::Press() {
  auto* i = img.Get();
  // A cell that has not been filled yet ignores the press.
  if (!i || !i->sprite.valid() || !wordInfo) return;
  OnClickEvent.Invoke(i->sprite, wordInfo);
}

// A cell is filled once and then keeps its character. haveData is set only after both lookups
// succeed, so a character missing from the library is tried again at the next update. The cell
// stores a pointer to the library's entry, which must outlive it.
void UI_HandBook_Dictionary_Char::SetChar(const std::string& strChar) {
  if (haveData) return;
  WordLibraryManager* words = Words();
  const WordInfo* w = words ? words->GetWordInfo(strChar) : nullptr;
  auto sp = words ? words->GetWordSprite(strChar) : std::nullopt;
  if (!w || !sp) {
    LLog::LogError("字典里的字在字库中找不到: " + strChar);
    return;
  }
  wordInfo = w;
  if (auto* i = img.Get()) {
    i->sprite = *sp;
    i->color = {1, 1, 1, 1};
  }
  haveData = true;
}

void UI_HandBook_Dictionary_Char::DeclareFields(yl::Fields& f) {
  f.Ref("img", img).Ref("btn", btn).State("haveData", haveData).State("char", [this] {
    return wordInfo ? wordInfo->Name : std::string();
  });
}

bool UI_HandBook_Dictionary_Char::DriverGet(const std::string& name, std::string& out) const {
  if (name == "char") out = wordInfo ? wordInfo->Name : "";
  else if (name == "haveData") out = haveData ? "true" : "false";
  else return false;
  return true;
}

// ---------------------------------------------------------------- page

UI_HandBook_Dictionary* UI_HandBook_Dictionary::Current() {
  // The scene is searched only while no live page is known; a page found that way is remembered
  // for later calls.
  if (auto* p = Live().Get()) return p;
  if (auto* f = yl::FindObjectOfType<UI_HandBook_Dictionary>(true)) {
    Live() = yl::Ref<UI_HandBook_Dictionary>(f);
    return f;
  }
  return nullptr;
}

void UI_HandBook_Dictionary::Awake() {
  // The first page to wake stays the live one until it is destroyed; a later one does not replace
  // it.
  if (!Live()) Live() = yl::Ref<UI_HandBook_Dictionary>(this);
  // The strip records through the live dictionary from now on.
  CharPanelServices::addToDictionaryIfSPZ = [](const WordInfo& w) {
    // The hook captures no page, so it stays valid after this one is destroyed. With no page to be
    // found, the character is recorded by the plain service instead.
    if (auto* d = UI_HandBook_Dictionary::Current()) return d->AddToDictionaryIfSPZ(w);
    return CharPanelServices::RecordRareChar(w);
  };
}

void UI_HandBook_Dictionary::OnDestroy() {
  // Another page may be the live one, so the reference is cleared only by its owner.
  if (Live().Get() == this) Live().Reset();
  subs_.clear();
}

std::string UI_HandBook_Dictionary::ParaphraseText(const WordInfo& w) { return "读音：" + w.PY + "\n" + w.SY; }

// False means that the character was new and has just been recorded. True covers the other cases:
// not rare, not a single character, no save manager, or already in the list.
bool UI_HandBook_Dictionary::AddToDictionaryIfSPZ(const WordInfo& wordInfo) {
  if (!wordInfo.IsSPZ) return true;
  if (!IsSingleUtf16Char(wordInfo.Name)) {
    LLog::LogError("少见字不是单个字符, 无法记录: " + wordInfo.Name);
    return true;
  }
  auto* dm = GameDataManager::Ins();
  if (!dm) {
    LLog::LogError("没有存档管理器, 少见字未记录: " + wordInfo.Name);
    return true;
  }
  gameData = &dm->GameData;
  auto& list = gameData->list_SPZWords;
  // A repeat returns here, before the save and the event, and does not move the count towards the
  // target.
  for (auto& s : list)
    if (s == wordInfo.Name) return true;
  list.push_back(wordInfo.Name);
  // Called after the append so that the page count includes the new character. Its cell stays
  // empty until UpdateDictionaryData runs, which ShowPanel does at each opening.
  CreateCharPanel();
  // The 60th completes the achievement, which saves; any other count saves plainly.
  if (int(list.size()) == kAchievementTarget) {
    // When Report returns false the save is written here, so the new character is still stored.
    if (!Achievements::Report(kAchievementId, kAchievementTarget)) dm->SaveData();
  } else {
    dm->SaveData();
  }
  OnGetNewSPZEvent.Invoke();
  return false;
}

// The ScrollRect sits on the same object as the snap view. Null when either of them or the content
// is missing, and callers test for that.
yl::Transform* UI_HandBook_Dictionary::Content() const {
  auto* sv = scrollView.Get();
  auto* sr = sv ? sv->GetComponent<yl::ScrollRect>() : nullptr;
  return sr && sr->content ? sr->content->transform() : nullptr;
}

// The order of calls decides which cell shows which character, since UpdateDictionaryData goes by
// position in listWordBtn.
void UI_HandBook_Dictionary::AddCell(UI_HandBook_Dictionary_Char* c) {
  if (!c) return;
  c->Init();
  subs_.push_back(c->OnClickEvent.Listen([this](const yl::Sprite& sp, const WordInfo* w) { OpenCard(sp, w); }));
  listWordBtn.emplace_back(c);
}

void UI_HandBook_Dictionary::CreateCharPanel() {
  int count = gameData ? int(gameData->list_SPZWords.size()) : 0;
  // Rounds up to whole pages: 28 characters give 55 / 28 = 1 page, 29 give 56 / 28 = 2, and none
  // gives 0.
  int need = (count + kCellsPerPage - 1) / kCellsPerPage;
  yl::Transform* content = Content();
  if (!content) return;
  int have = int(content->childCount());
  // Pages are added but not removed here, so a shorter list leaves the spare pages in place.
  if (have >= need) return;
  LLog::Log(fmt::format("字典面板不够 重新生成 {0} 个", need - have));
  for (int p = have; p < need; ++p) {
    yl::GameObject* page = yl::SceneLoader::InstantiateTemplate(pageTemplate, content);
    if (!page) {
      LLog::LogError("字典页模板不可用: " + pageTemplate);
      break;
    }
    page->SetActive(true);
    for (auto* c : page->GetComponentsInChildren<UI_HandBook_Dictionary_Char>(true)) AddCell(c);
    if (auto* dot = imgDot.Get()) {
      // Each new page gets a copy of the sample dot in the same row, switched on explicitly and
      // grey until ColourDots marks its page.
      yl::GameObject* copy = yl::SceneLoader::Instantiate(dot->gameObject(), dot->transform()->parent());
      if (copy) copy->SetActive(true);
      if (auto* i = copy ? copy->GetComponent<yl::Image>() : nullptr) {
        i->color = kDotGrey;
        listDot.emplace_back(i);
      }
    }
  }
  // The snap view is set up again because its content now has more pages than at its last Init.
  if (auto* sv = scrollView.Get()) sv->Init();
}

void UI_HandBook_Dictionary::UpdateDictionaryData() {
  if (!gameData) return;
  auto& list = gameData->list_SPZWords;
  // Both limits are needed: there are usually more cells than characters, and fewer if a page
  // template failed to load. Cells already filled return at once from SetChar.
  for (size_t i = 0; i < list.size() && i < listWordBtn.size(); ++i)
    if (auto* c = listWordBtn[i].Get()) c->SetChar(list[i]);
}

void UI_HandBook_Dictionary::ColourDots(int page) {
  for (size_t i = 0; i < listDot.size(); ++i) {
    yl::Image* d = listDot[i].Get();
    if (!d) continue;
    // The tween outlives this call, so it holds a checked reference and does nothing once the dot
    // is destroyed.
    yl::Ref<yl::Image> dr(d);
    yl::Color to = int(i) == page ? kDotWhite : kDotGrey;
    yl::Tweens::To([dr] { return dr ? dr->color : yl::Color{}; }, [dr](yl::Color c) {
      if (dr) dr->color = c;
    }, to, 0.1f)->SetTarget(d);
  }
}

// May run again for another save: the data pointer, pages and cells are brought up to date each
// time, while collecting cells and adding listeners happens once.
void UI_HandBook_Dictionary::Init() {
  if (auto* dm = GameDataManager::Ins()) gameData = &dm->GameData;
  if (!wired_) {
    wired_ = true;
    // The cells already in the scene are collected before CreateCharPanel runs. It adds the cells
    // of new pages itself, so collecting afterwards would list those twice and shift the match
    // between cells and characters.
    if (yl::Transform* content = Content())
      for (auto* c : content->gameObject()->GetComponentsInChildren<UI_HandBook_Dictionary_Char>(true)) AddCell(c);
    if (auto* dot = imgDot.Get())
      if (yl::Transform* row = dot->transform()->parent())
        for (int i = 0; i < row->childCount(); ++i)
          if (auto* im = row->GetChild(i)->gameObject()->GetComponent<yl::Image>()) listDot.emplace_back(im);
    if (auto* sv = scrollView.Get()) {
      yl::Ref<UI_HandBook_Dictionary> self(this);
      subs_.push_back(sv->OnNavgationEvent.Listen([self](int page) {
        if (!self) return;
        // The recolouring takes 0.1 s and is delayed to end together with the snap: a snapTime of
        // 0.3 waits 0.2 s. A snapTime under 0.1 starts it without delay.
        float wait = std::max(0.f, (self->scrollView ? self->scrollView->snapTime : 0.f) - 0.1f);
        yl::AttachTimer(self.Get(), wait, [self, page] {
          if (self) self->ColourDots(page);
        });
      }));
    }
    if (auto* b = paraphraseHideBtn.Get()) subs_.push_back(b->onClick.Listen([this] { CloseCard(false); }));
    if (auto* b = btnSpeak.Get()) subs_.push_back(b->onClick.Listen([this] { SpeakReading(); }));
  }
  CreateCharPanel();
  UpdateDictionaryData();
  if (auto* sv = scrollView.Get()) sv->Init();
  // Also puts the card at alpha 0 and half size, the state from which OpenCard animates.
  CloseCard(true);
  if (!listDot.empty()) ColourDots(0);
  if (auto* cg = cg_Panel.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  gameObject()->SetActive(false);
  LLog::Log(fmt::format("字典初始化完成,生僻字个数: {0}", gameData ? gameData->list_SPZWords.size() : 0),
            ColorType::Lime);
}

void UI_HandBook_Dictionary::OpenCard(const yl::Sprite& sp, const WordInfo* w) {
  if (!w) return;
  shown_ = w;
  if (auto* b = paraBlur.Get()) {
    b->color = {1, 1, 1, 0};
    // The capture is requested before the card below starts to fade in, with the blur itself still
    // transparent.
    b->Capture();
    yl::Ref<BlurBackground> br(b);
    yl::Tweens::Float(0, 1, 0.2f, [br](float a) {
      if (br) br->color.a = a;
    })->SetTarget(b);
  }
  if (auto* cg = cgParaphrase.Get()) {
    UGUIExtension::SetCanvasGroup(cg, {}, true, true);
    UGUIExtension::FadeAlpha(cg, 1, 0.3f);
  }
  if (auto* t = paraphraseTrans.Get()) yl::Tweens::Scale(t, 1.f, 0.3f)->SetEase(yl::Ease::OutQuad);
  if (auto* i = imgChar.Get()) i->sprite = sp;
  if (auto* t = textParaphrase.Get()) t->SetText(ParaphraseText(*w));
}

bool UI_HandBook_Dictionary::SpeakReading() {
  // shown_ is set by OpenCard and cleared by CloseCard, so with no card open there is nothing to
  // speak.
  if (!shown_) return false;
  auto clip = yl::Audio::LoadClip(readingClipFolder + "/" + shown_->Name + ".ogg");
  auto* am = AudioManager::Ins();
  if (!clip || !am) return false;
  am->Play2DAudio(clip, {}, false, {}, 1.f, "Voice");
  // Counts readings handed to the audio manager; a missing clip or manager returns before this.
  ++spoken_;
  return true;
}

void UI_HandBook_Dictionary::CloseCard(bool immediate) {
  if (auto* b = paraBlur.Get()) b->Release();
  auto* cg = cgParaphrase.Get();
  auto* t = paraphraseTrans.Get();
  // The card stops taking input at once, even when its fade still has 0.2 s to run.
  if (cg) UGUIExtension::SetCanvasGroup(cg, {}, false, false);
  if (immediate) {
    if (cg) {
      // Running tweens are killed before the end values are written, or a fade still under way
      // could overwrite them.
      yl::Tweens::Kill(cg);
      cg->alpha = 0;
    }
    if (t) {
      yl::Tweens::Kill(t);
      t->SetLocalScale({0.5f, 0.5f, 1});
    }
  } else {
    if (cg) UGUIExtension::FadeAlpha(cg, 0, 0.2f);
    if (t) yl::Tweens::Scale(t, 0.5f, 0.2f)->SetEase(yl::Ease::InBack);
  }
  shown_ = nullptr;
}

void UI_HandBook_Dictionary::ShowPanel(bool immediate, Action callback) {
  OnClickDictoryEvent.Invoke();
  gameObject()->SetActive(true);
  FadePanel(cg_Panel.Get(), true, kFadeDuration, immediate, std::move(callback));
  // Fills the cells of characters recorded since the last update, since recording itself leaves
  // them empty.
  UpdateDictionaryData();
}

void UI_HandBook_Dictionary::HidePanel(bool immediate, Action callback) {
  yl::Ref<UI_HandBook_Dictionary> self(this);
  FadePanel(cg_Panel.Get(), false, kFadeDuration, immediate, [self, callback] {
    // Showing the page again during the fade makes IsActive true, and the object then stays on.
    if (self && !self->IsActive()) self->gameObject()->SetActive(false);
    if (callback) callback();
  });
  // The card is closed without animation so that the next opening does not start with an old card
  // on view.
  CloseCard(true);
}

void UI_HandBook_Dictionary::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_Panel", cg_Panel);
  r.ReadRef("scrollView", scrollView);
  r.ReadRef("imgDot", imgDot);
  r.ReadRef("cgParaphrase", cgParaphrase);
  r.ReadRef("paraphraseTrans", paraphraseTrans);
  r.ReadRef("paraBlur", paraBlur);
  r.ReadRef("imgChar", imgChar);
  r.ReadRef("textParaphrase", textParaphrase);
  r.ReadRef("paraphraseHideBtn", paraphraseHideBtn);
  r.ReadRef("btnSpeak", btnSpeak);
  r.Read("pageTemplate", pageTemplate);
  r.Read("readingClipFolder", readingClipFolder);
}

bool UI_HandBook_Dictionary::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "NavigationIndex" && !args.empty()) {
    // Text that is not a number becomes 0 through atoi and so asks for index 0. Without an
    // argument the action falls through and is reported as unknown.
    if (auto* sv = scrollView.Get()) sv->NavigationIndex(std::atoi(args[0].c_str()));
  } else if (action == "Speak") {
    SpeakReading();
  } else {
    return false;
  }
  return true;
}

// "cardOpen" goes by the card's alpha and not by shown_, so it changes partway through a fade:
// during an animated close it can still read true after shown_ has been cleared.
bool UI_HandBook_Dictionary::DriverGet(const std::string& name, std::string& out) const {
  if (name == "count") out = std::to_string(gameData ? gameData->list_SPZWords.size() : 0);
  else if (name == "pages") out = std::to_string(Content() ? Content()->childCount() : 0);
  else if (name == "cardOpen") out = cgParaphrase && cgParaphrase->alpha > 0.5f ? "true" : "false";
  else if (name == "cardText") out = textParaphrase ? textParaphrase->text() : "";
  else if (name == "spoken") out = std::to_string(spoken_);
  else if (name == "page") out = std::to_string(scrollView ? scrollView->CurrPageIndex() : 0);
  else return false;
  return true;
}
