/*
 * Keeps the achievements page, its cards and the unlock effect in step with the save. A progress
 * report enters through Achievements::Report, which goes to the live page when there is one and
 * otherwise changes the save alone. On the page, SetAchievementData applies the rules, and an
 * unlock runs from UnLockAchievement through the card's event to OnCardUnlocked, which redraws the
 * cards with UpdateCardView. Cards are slots without a fixed achievement: each redraw assigns them
 * by display order. Init has to load the tables and attach the listeners before this chain works
 * in full.
 */
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/handbook/Card_Memory_Qingpu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/ABManager.h"
#include "game/core/DeviceUtility.h"
#include "game/core/GameManager.h"
#include "game/core/JsonObjectUtility.h"
#include "game/core/LLog.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UGUIExtension.h"
#include "game/world/UICustomPointerClick.h"

YL_REGISTER_COMPONENT(UI_Handbook_Achievement_FXUnlock);
YL_REGISTER_COMPONENT(UI_Handbook_Achievement_Card);
YL_REGISTER_COMPONENT(UI_Handbook_Achievement);

namespace {
yl::Ref<UI_Handbook_Achievement>& Live() {
  static yl::Ref<UI_Handbook_Achievement> r;
  return r;
}

// A picture is named by the file it came from: "textures/handbook/icons/101.png" is "101".
std::string StemOf(const yl::Sprite& s) { return std::filesystem::path(s.name).stem().string(); }

void SetGroup(yl::CanvasGroup* cg, float alpha, bool on) { UGUIExtension::SetCanvasGroup(cg, alpha, on, on); }
}  // namespace

// ---------------------------------------------------------------- unlock effect

void UI_Handbook_Achievement_FXUnlock::Set(const yl::Sprite& icon, const std::string& description) {
  if (auto* i = imgIcon.Get()) i->sprite = icon;
  if (auto* t = text.Get()) t->SetText(description);
}

void UI_Handbook_Achievement_FXUnlock::Start() {
  // Drops in from above with a small overshoot, stays, then lifts away fading.
  yl::Transform* t = transform();
  yl::Vec3 home = t->localPosition();
  t->SetLocalPosition(home + yl::Vec3{0, 60, 0});
  yl::Tweens::LocalMove(t, home, 0.35f)->SetEase(yl::Ease::OutBack);
  if (auto* g = cg.Get()) {
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
    UGUIExtension::FadeAlpha(g, 1, 0.25f);
    yl::Ref<yl::CanvasGroup> gr(g);
    // The fade-out takes 0.4 s and starts 0.45 s before the end: with a lifetime of 3 it runs from
    // 2.55 to 2.95, just before UnLockAchievement's timer destroys the object. A lifetime under
    // 0.45 starts it at once.
    yl::AttachTimer(this, std::max(lifetime - 0.45f, 0.f), [gr] {
      if (gr) UGUIExtension::FadeAlpha(gr.Get(), 0, 0.4f)->SetEase(yl::Ease::Linear);
    });
  }
  if (auto* i = imgIcon.Get()) {
    i->transform()->SetLocalScale({0.6f, 0.6f, 1});
    yl::Tweens::Scale(i->transform(), 1.f, 0.45f)->SetEase(yl::Ease::OutBack)->SetDelay(0.1f);
  }
}

void UI_Handbook_Achievement_FXUnlock::DeclareFields(yl::Fields& f) {
  f.Ref("imgIcon", imgIcon);
  f.Ref("text", text);
  f.Ref("cg", cg);
  f.Value("lifetime", lifetime);
}

// ---------------------------------------------------------------- card

void UI_Handbook_Achievement_Card::Start() {
  if (auto* click = GetComponent<UICustomPointerClick>())
    clickListener_ = click->OnCustomPointerClick.Listen([this](yl::PointerEventData&) { ClickToFilp(); });
}

void UI_Handbook_Achievement_Card::OnDestroy() {
  clickListener_.Reset();
  UI_HandBook_ShakeCard::OnDestroy();
}

// Runs on each redraw, not just once, and may hand the card a different achievement. It puts the
// card back to its front side and overwrites the texts; the icon is set separately by SetIcon.
void UI_Handbook_Achievement_Card::Init(int cardID, bool isUnlock, const std::string& achievement,
                                        const std::string& progress, const std::string& unlockTitle,
                                        const std::string& story) {
  // First call only: a later redraw neither switches off the glow of an unlocked card here nor
  // changes how far it sways.
  if (!isInit) {
    isInit = true;
    if (auto* g = imglockGlow.Get()) g->gameObject()->SetActive(false);
    randomRatio = yl::Random::Range(0.8f, 1.f);
  }
  CardID = cardID;
  IsFlip = false;
  IsUnlock = isUnlock;
  SetGroup(lockCg.Get(), 1, true);
  SetGroup(unlockCg.Get(), 0, false);
  if (auto* t = text_lockcontent.Get()) t->SetText(achievement);
  if (auto* t = txt_Progress.Get()) t->SetText(progress);
  if (!unlockTitle.empty())
    if (auto* t = text_unlockTitle.Get()) t->SetText(unlockTitle);
  if (auto* t = text_unlockcontent.Get()) t->SetText(story);
  if (!IsUnlock)
    if (auto* g = imglockGlow.Get()) g->gameObject()->SetActive(false);
}

void UI_Handbook_Achievement_Card::UnLockCard() {
  IsUnlock = true;
  // The page's listener redraws the cards during this call, so afterwards this object may already
  // stand for another achievement.
  OnUnlockCardEvent.Invoke(this);
}

void UI_Handbook_Achievement_Card::SetIcon(const yl::Sprite& sp) {
  if (auto* i = IconSp.Get()) i->sprite = sp;
}

bool UI_Handbook_Achievement_Card::HaveIcon() const {
  auto* i = IconSp.Get();
  return i && i->sprite.valid();
}

void UI_Handbook_Achievement_Card::Show() {
  StartUpdates();
  if (auto* g = imglockGlow.Get()) g->gameObject()->SetActive(IsUnlock && !IsFlip);
}

void UI_Handbook_Achievement_Card::Hide() { StopUpdates(); }

void UI_Handbook_Achievement_Card::GlowTarget() {
  auto* g = imglockGlow.Get();
  if (!g || !IsUnlock) return;
  g->gameObject()->SetActive(true);
  // Ends a pulse still running from an earlier call, so that two tweens do not write the same
  // alpha; SetTarget below is what lets Kill find it.
  yl::Tweens::Kill(g);
  yl::Ref<yl::Image> gi(g);
  yl::Tweens::Float(0.3f, 1.f, 0.6f, [gi](float a) {
    if (gi) gi->color.a = a;
  })->SetLoops(4, yl::LoopType::Yoyo)->SetTarget(g);
}

// On a mobile device or outside desktop mode the card turns in place and IsFlip changes. Otherwise
// it keeps its side and only the event goes out, which Init connects to the viewer.
void UI_Handbook_Achievement_Card::ClickToFilp() {
  if (!IsUnlock) return;
  StopShake();
  if (DeviceUtility::IsMobile || !uiutil::IsDesktop()) {
    // Turned about the vertical axis: the width folds to nothing and opens on the other side.
    yl::CanvasGroup* shown = IsFlip ? unlockCg.Get() : lockCg.Get();
    yl::CanvasGroup* other = IsFlip ? lockCg.Get() : unlockCg.Get();
    if (auto* p = paiTrans.Get()) p->SetLocalEulerAngles({});
    for (auto* g : {shown, other})
      if (g) g->transform()->SetLocalScale({1, 1, 1});
    if (shown) {
      UGUIExtension::SetCanvasGroup(shown, 1.f, false, false);
      yl::Ref<yl::Transform> st(transform());
      // The width is the absolute cosine: 1 at 0 degrees, 0.5 at 60, 0 at 90 and 1 again at 180.
      // Without fabs the second half would come out mirrored.
      yl::Tweens::Float(0, 180, 0.6f, [st](float deg) {
        if (st) st->SetLocalScale({std::fabs(std::cos(deg * 3.14159265f / 180.f)), 1, 1});
      })->SetTarget(transform())->OnComplete([st] {
        if (st) st->SetLocalScale({1, 1, 1});
      });
      yl::Ref<yl::CanvasGroup> s(shown), o(other);
      // Waits half of the 0.6 s turn, then fades one side out and the other in while the card
      // widens again. The side coming in accepts input only once its fade is complete.
      yl::AttachTimer(this, 0.3f, [s, o] {
        if (s) UGUIExtension::FadeAlpha(s.Get(), 0, 0.3f)->SetEase(yl::Ease::Linear);
        if (o)
          UGUIExtension::FadeAlpha(o.Get(), 1, 0.3f)->SetEase(yl::Ease::Linear)->OnComplete([o] {
            if (o) UGUIExtension::SetCanvasGroup(o.Get(), {}, true, true);
          });
      });
    }
    // Changes at once, not at the end of the animation; shown and other were picked from the old
    // value above.
    IsFlip = !IsFlip;
    if (auto* g = imglockGlow.Get()) g->gameObject()->SetActive(!IsFlip);
  }
  OnChangeFlipCardEvent.Invoke(this);
}

void UI_Handbook_Achievement_Card::ReadSettings(yl::SettingsReader& r) {
  ReadShakeSettings(r);
  r.ReadRef("lockCg", lockCg);
  r.ReadRef("unlockCg", unlockCg);
  r.ReadRef("text_lockcontent", text_lockcontent);
  r.ReadRef("txt_Progress", txt_Progress);
  r.ReadRef("text_unlockTitle", text_unlockTitle);
  r.ReadRef("text_unlockcontent", text_unlockcontent);
  r.ReadRef("IconSp", IconSp);
  r.ReadRef("imglockGlow", imglockGlow);
}

bool UI_Handbook_Achievement_Card::DriverGet(const std::string& name, std::string& out) const {
  if (name == "CardID") out = std::to_string(CardID);
  else if (name == "IsUnlock") out = IsUnlock ? "true" : "false";
  else if (name == "IsFlip") out = IsFlip ? "true" : "false";
  else if (name == "isShake") out = Shaking() ? "true" : "false";
  else return false;
  return true;
}

// ---------------------------------------------------------------- page

UI_Handbook_Achievement* UI_Handbook_Achievement::Current() {
  if (auto* p = Live().Get()) return p;
  if (auto* f = yl::FindObjectOfType<UI_Handbook_Achievement>(true)) {
    Live() = yl::Ref<UI_Handbook_Achievement>(f);
    return f;
  }
  return nullptr;
}

void UI_Handbook_Achievement::Awake() {
  // The first page to wake is kept; a second one does not replace it.
  if (!Live()) Live() = yl::Ref<UI_Handbook_Achievement>(this);
}

void UI_Handbook_Achievement::OnDestroy() {
  if (Live().Get() == this) Live().Reset();
  cardSubs_.clear();
}

GameData* UI_Handbook_Achievement::Data() {
  if (auto* dm = GameDataManager::Ins()) return &dm->GameData;
  return nullptr;
}

void UI_Handbook_Achievement::Save() {
  if (auto* dm = GameDataManager::Ins()) dm->SaveData();
}

const AchievementData* UI_Handbook_Achievement::GetAchievementData(int ID) const {
  GameData* d = Data();
  return d ? AchievementRules::Find(*d, ID) : nullptr;
}

bool UI_Handbook_Achievement::IsUnlock(int ID) const {
  const AchievementData* a = GetAchievementData(ID);
  return a && a->IsUnlock();
}

// True means the progress was changed and a save requested. A missing save, an unknown id and a
// frozen achievement return false with nothing written.
bool UI_Handbook_Achievement::SetAchievementData(int ID, int progress) {
  GameData* d = Data();
  if (!d) {
    LLog::LogError(fmt::format("成就 {} 无法记录: 没有存档", ID));
    return false;
  }
  switch (AchievementRules::SetProgress(*d, ID, progress)) {
    case AchievementRules::Report::Missing:
      LLog::LogError(fmt::format("存档里没有成就 {}", ID));
      return false;
    case AchievementRules::Report::Frozen:
      return false;
    case AchievementRules::Report::Unlocked:
      // No redraw may come before this: UnLockAchievement looks for a card still marked locked,
      // and UpdateCardView would already have marked it unlocked, so the effect would be lost.
      UnLockAchievement(ID);
      break;
    case AchievementRules::Report::Progressed:
      UpdateCardView();
      break;
  }
  // Saved last, so that changes made by listeners during the unlock are included.
  Save();
  return true;
}

// The pointer leads into one of the page's sprite lists and is valid until ReadSettings fills them
// again. Null means no picture bears the id, and UpdateCardView then leaves the card's icon alone.
const yl::Sprite* UI_Handbook_Achievement::IconFor(int id, bool unlocked) const {
  std::string key = std::to_string(id);
  for (auto& s : unlocked ? unLockicons : icons)
    if (StemOf(s) == key) return &s;
  return nullptr;
}

// Plays the unlock for a card on the page that still shows the achievement as locked. Without such
// a card, for example on a repeated call, it returns before the effect and the event.
void UI_Handbook_Achievement::UnLockAchievement(int ID) {
  UI_Handbook_Achievement_Card* card = nullptr;
  for (auto& c : cards)
    if (c && c->CardID == ID && !c->IsUnlock) {
      card = c.Get();
      break;
    }
  if (!card) return;
  const std::string* al = alData.Find(ID);
  if (!al) LLog::LogError(fmt::format("成就表里没有 {}", ID));
  yl::Transform* parent = globalCancans ? globalCancans->transform() : nullptr;
  if (!parent)
    if (auto* c = gameObject()->GetComponentInParent<yl::Canvas>()) parent = c->transform();
  if (yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(fxUnlockTemplate, parent)) {
    if (auto* fx = go->GetComponent<UI_Handbook_Achievement_FXUnlock>()) {
      const yl::Sprite* icon = IconFor(ID, true);
      fx->Set(icon ? *icon : yl::Sprite{}, al ? *al : std::string());
      yl::GameObject* g = go;
      // The raw pointer is used only if the life token still says alive, because the object may
      // have been destroyed elsewhere before the timer fires.
      yl::AttachTimer(go->transform(), fx->lifetime, [g, life = std::weak_ptr<yl::LifeToken>(go->Life())] {
        if (auto l = life.lock(); l && l->alive) yl::Destroy(g);
      });
    }
  } else {
    LLog::LogError("成就解锁特效模板不可用: " + fxUnlockTemplate);
  }
  // Reached even when the effect could not be created. The card's event redraws the page first, so
  // listeners of OnGetNewAchievementEvent find the cards up to date.
  card->UnLockCard();
  OnGetNewAchievementEvent.Invoke();
}

void UI_Handbook_Achievement::OnCardUnlocked(UI_Handbook_Achievement_Card* card) {
  GameData* d = Data();
  if (!d || !card) return;
  // Unlocked by a report the record already has its place; a direct unlock gives it one now.
  if (AchievementData* a = AchievementRules::Find(*d, card->CardID); a && !a->IsUnlock()) {
    a->progress = a->targetValue;
    a->index = std::uint8_t(AchievementRules::UnlockedCount(*d));
  }
  UpdateCardView();
}

// Progress here is a set of decimal flags, not an amount: 101 holds the finds 1 and 100.
bool UI_Handbook_Achievement::CheckQingpuIsGet(int qingpuID) const {
  const AchievementData* a = GetAchievementData(AchievementRules::kQingpuId);
  return a && AchievementRules::HasFlag(a->progress, qingpuID);
}

void UI_Handbook_Achievement::ShowQingpuImage(int qingpuID, const yl::Sprite& sp2) {
  yl::Ref<UI_Handbook_Achievement> self(this);
  auto record = [self, qingpuID] {
    if (!self) return;
    const AchievementData* a = self->GetAchievementData(AchievementRules::kQingpuId);
    // Adding an id twice would carry into the next digit.
    if (!a || AchievementRules::HasFlag(a->progress, qingpuID)) return;
    // The new total is passed, not the single find: 11 saved plus find 100 reports 111.
    self->SetAchievementData(AchievementRules::kQingpuId, a->progress + qingpuID);
  };
  // Nothing to show the picture with: the find still counts.
  if (!Card_Memory_Qingpu_Mgr::Open(qingpuViewerTemplate, sp2, record)) record();
}

void UI_Handbook_Achievement::UpdateCardView() {
  GameData* d = Data();
  if (!d) return;
  auto order = AchievementRules::DisplayOrder(*d);
  // Title and story follow the place among the unlocked, not the id. If the order is 103 unlocked,
  // 101 unlocked, 102 locked, the first two get positions 0 and 1, and 102 gets neither.
  int unlockedPos = 0;
  for (size_t p = 0; p < cards.size() && p < order.size(); ++p) {
    UI_Handbook_Achievement_Card* card = cards[p].Get();
    if (!card) continue;
    const AchievementData& a = *order[p];
    const std::string* al = alData.Find(a.ID);
    std::string desc = al ? *al : std::string();
    bool unlocked = a.IsUnlock();
    std::string title, story;
    if (unlocked) {
      title = AchievementRules::UnlockTitle(unlockedPos);
      if (auto s = AchievementRules::StoryAt(alStory, unlockedPos)) story = *s;
      else LLog::LogError(fmt::format("成就故事不够: 第 {} 段", unlockedPos + 1));
      ++unlockedPos;
    }
    card->Init(a.ID, unlocked, desc, AchievementRules::ProgressText(a), title, story);
    // Icons follow their achievement when cards change places.
    if (const yl::Sprite* icon = IconFor(a.ID, unlocked)) card->SetIcon(*icon);
  }
}

// A parse error is logged and becomes false instead of leaving as an exception, so Init still
// finishes and hides the page.
bool UI_Handbook_Achievement::LoadTables(const std::string& achievementJson, const std::string& storyJson) {
  try {
    alData = JsonObjectUtility::FormJson<AchievementConfig>(achievementJson, "datas");
    alStory = JsonObjectUtility::FormJson<AchievementStoryConfig>(storyJson, "datas");
  } catch (const std::exception& e) {
    LLog::LogError(std::string("成就表读取失败: ") + e.what());
    return false;
  }
  return true;
}

void UI_Handbook_Achievement::Init() {
  if (auto* v = cg_words.Get()) {
    SetGroup(v, 0, false);
    // Init can run again, so listeners are attached only while wired_ is false; otherwise one
    // click would be handled twice.
    if (!wired_)
      if (auto* b = v->GetComponent<yl::Button>()) cardSubs_.push_back(b->onClick.Listen([this] { CloseViewer(); }));
  }
  ABManager* ab = nullptr;
  if (auto* gm = GameManager::Ins()) ab = gm->AbManager();
  if (ab) {
    if (yl::AssetPackage* pkg = ab->LoadABSync(ABManager::achievement)) {
      auto a = pkg->ReadText("Achievement");
      auto s = pkg->ReadText("Achievement_Story");
      if (a && s) LoadTables(*a, *s);
      else LLog::LogError("成就包里缺少成就表");
    }
    ab->UnloadAB(ABManager::achievement, true);
  } else {
    LLog::LogError("没有资源包管理器, 成就表未加载");
  }
  if (!wired_) {
    wired_ = true;
    for (auto& c : cards) {
      if (!c) continue;
      cardSubs_.push_back(c->OnUnlockCardEvent.Listen([this](UI_Handbook_Achievement_Card* card) { OnCardUnlocked(card); }));
      // Elsewhere the flip event gets no listener here, because the card turns by itself.
      if (uiutil::IsDesktop())
        cardSubs_.push_back(c->OnChangeFlipCardEvent.Listen([this](UI_Handbook_Achievement_Card* card) { OpenViewer(card); }));
    }
  }
  if (auto* cg = cg_Panel.Get()) SetGroup(cg, 0, false);
  UpdateCardView();
  GameData* d = Data();
  LLog::Log(fmt::format("成就初始化完成,一共解锁了{0} 个", d ? AchievementRules::UnlockedCount(*d) : 0), ColorType::Lime);
  gameObject()->SetActive(false);
}

void UI_Handbook_Achievement::OpenViewer(UI_Handbook_Achievement_Card* card) {
  auto* v = cg_words.Get();
  if (!v || !card) return;
  // The card's slot, not its id, selects the pictures and the story. This matches the story
  // UpdateCardView gave it as long as unlocked achievements come first in the display order.
  int pos = -1;
  for (size_t i = 0; i < cards.size(); ++i)
    if (cards[i].Get() == card) pos = int(i);
  if (pos < 0) return;
  UGUIExtension::DOFade(v, 1, 0.2f, true);
  if (auto* i = img_wordIcon.Get(); i && size_t(pos) < wordIcocs.size()) {
    i->sprite = wordIcocs[size_t(pos)];
    i->SetNativeSize();
  }
  if (auto* i = img_words.Get(); i && size_t(pos) < words.size()) {
    i->sprite = words[size_t(pos)];
    i->SetNativeSize();
  }
  if (auto* t = txt_words.Get()) {
    auto s = AchievementRules::StoryAt(alStory, pos);
    t->SetText(s ? *s : std::string());
  }
  // 1 is the top, so a new story does not open at the spot where the last was left.
  if (auto* sr = scrollRectWord.Get()) sr->SetVerticalNormalizedPosition(1);
}

void UI_Handbook_Achievement::CloseViewer() {
  if (auto* v = cg_words.Get()) UGUIExtension::DOFade(v, 0, 0.1f, false);
}

void UI_Handbook_Achievement::ShowPanel(bool immediate, Action callback) {
  OnClickAchievementEvent.Invoke();
  gameObject()->SetActive(true);
  FadePanel(cg_Panel.Get(), true, kFadeDuration, immediate, std::move(callback));
  // Comes before Show, which decides the glow from the IsUnlock and IsFlip values set here.
  UpdateCardView();
  for (auto& c : cards)
    if (c) c->Show();
}

void UI_Handbook_Achievement::HidePanel(bool immediate, Action callback) {
  for (auto& c : cards)
    if (c) c->Hide();
  // Closes the words viewer without a fade, so it is not open when the page is shown again.
  if (auto* v = cg_words.Get()) SetGroup(v, 0, false);
  yl::Ref<UI_Handbook_Achievement> self(this);
  FadePanel(cg_Panel.Get(), false, kFadeDuration, immediate, [self, callback] {
    // Asked when the fade ends, so that a page shown again meanwhile is not switched off. The
    // callback runs even if the page is gone.
    if (self && !self->IsActive()) self->gameObject()->SetActive(false);
    if (callback) callback();
  });
}

void UI_Handbook_Achievement::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_Panel", cg_Panel);
  r.ReadRef("globalCancans", globalCancans);
  r.ReadRefs("cards", cards);
  icons = yl::ReadSpriteList(r, "icons");
  unLockicons = yl::ReadSpriteList(r, "unLockicons");
  r.ReadRef("cg_words", cg_words);
  r.ReadRef("img_wordIcon", img_wordIcon);
  r.ReadRef("img_words", img_words);
  r.ReadRef("txt_words", txt_words);
  r.ReadRef("scrollRectWord", scrollRectWord);
  wordIcocs = yl::ReadSpriteList(r, "wordIcocs");
  words = yl::ReadSpriteList(r, "words");
  r.Read("fxUnlockTemplate", fxUnlockTemplate);
  r.Read("qingpuViewerTemplate", qingpuViewerTemplate);
}

// True says that the action was recognised, not that it succeeded. Arguments go through atoi, so
// text that is no number counts as 0.
bool UI_Handbook_Achievement::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetAchievementData" && args.size() >= 2)
    SetAchievementData(std::atoi(args[0].c_str()), std::atoi(args[1].c_str()));
  else if (action == "UnLockAchievement" && !args.empty())
    UnLockAchievement(std::atoi(args[0].c_str()));
  else
    return false;
  return true;
}

bool UI_Handbook_Achievement::DriverGet(const std::string& name, std::string& out) const {
  GameData* d = Data();
  if (name == "unlocked") {
    out = std::to_string(d ? AchievementRules::UnlockedCount(*d) : 0);
    return true;
  }
  if (name == "viewerOpen") {
    out = cg_words && cg_words->alpha > 0.5f ? "true" : "false";
    return true;
  }
  // "progress101" and the like.
  if (name.rfind("progress", 0) == 0 && d) {
    // Skips the eight letters of the prefix, so progress101 asks for id 101.
    const AchievementData* a = AchievementRules::Find(*d, std::atoi(name.c_str() + 8));
    if (!a) return false;
    out = std::to_string(a->progress);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- reports from anywhere

bool Achievements::Report(int id, int progress) {
  // The page route also updates cards and plays the effect; below, the save is changed by the same
  // SetProgress rules without any display.
  if (auto* page = UI_Handbook_Achievement::Current()) return page->SetAchievementData(id, progress);
  auto* dm = GameDataManager::Ins();
  if (!dm) {
    LLog::LogError(fmt::format("成就 {} 无法记录: 没有存档", id));
    return false;
  }
  auto r = AchievementRules::SetProgress(dm->GameData, id, progress);
  if (r == AchievementRules::Report::Missing) LLog::LogError(fmt::format("存档里没有成就 {}", id));
  // Only a real change is saved. UI_HandBook_Memory::Record relies on false meaning that nothing
  // was written, and then saves by itself.
  if (r != AchievementRules::Report::Progressed && r != AchievementRules::Report::Unlocked) return false;
  dm->SaveData();
  return true;
}

bool Achievements::IsUnlock(int id) {
  auto* dm = GameDataManager::Ins();
  const AchievementData* a = dm ? AchievementRules::Find(dm->GameData, id) : nullptr;
  return a && a->IsUnlock();
}

int Achievements::Progress(int id) {
  auto* dm = GameDataManager::Ins();
  const AchievementData* a = dm ? AchievementRules::Find(dm->GameData, id) : nullptr;
  // 0 stands for an unknown id and a missing save as well as for no progress yet.
  return a ? a->progress : 0;
}
