/*
 * Runs two separate actors: a panel that shows the score pages found so far, and a tree that grows
 * when watered. The panel takes its pages from the achievement's progress each time it opens, and
 * shown_ settles what happens when opening and closing overlap. The tree reacts to its first
 * successful drop, plays one tween sequence through its pictures and then brings out the apricots.
 * Both listen through subscriptions whose callbacks check that the component still exists.
 */
#include "game/chapters/jiuyin/JiuyinActors.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/fx/EffectObjects.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/ui/UGUIExtension.h"
#include "game/world/Interactable_Object.h"

// Asked of the achievements at each call, so it also holds before the panel has ever been opened.
bool AI_JIuyin_Qingpu::isBoolFull() const { return Achievements::IsUnlock(kScoreAchievement); }

// The number is read as text, one digit per page: 101 becomes "0101" and shows the second and
// fourth pages. A negative progress counts as 0 and shows none; of a number longer than four
// digits, the first four are read.
std::array<bool, 4> AI_JIuyin_Qingpu::PagesShown(int progress) {
  std::string digits = fmt::format("{:04d}", progress < 0 ? 0 : progress);
  std::array<bool, 4> out{};
  for (size_t k = 0; k < out.size() && k < digits.size(); ++k) out[k] = digits[k] == '1';
  return out;
}

// Show calls this every time; isInit keeps the close button from being wired again.
void AI_JIuyin_Qingpu::Prepare() {
  if (isInit) return;
  isInit = true;
  if (auto* b = btnClose.Get()) {
    yl::Ref<AI_JIuyin_Qingpu> self(this);
    closeSub_ = b->onClick.Listen([self] {
      if (self) self->Hide();
    });
  }
}

void AI_JIuyin_Qingpu::Show() {
  Prepare();
  // Set before anything else, because the end of a running Hide tween looks at it to decide
  // whether to switch the panel off.
  shown_ = true;
  gameObject()->SetActive(true);
  if (auto* cg = canvasGroup.Get()) {
    yl::Tweens::Kill(cg);
    cg->alpha = 0;
    cg->interactable = cg->blocksRaycasts = true;
    UGUIExtension::FadeAlpha(cg, 1, kShowTime);
  }
  if (auto* body = otherTrans.Get()) {
    // A closing tween may still be shrinking the body; left alive, it would work against the
    // growth started here.
    yl::Tweens::Kill(body);
    body->SetLocalScale({kBodyFrom, kBodyFrom, kBodyFrom});
    yl::Tweens::Scale(body, 1.f, kShowTime)->SetTarget(body);
  }
  // Read on each opening, so a page found since the last one appears. The loop stops at the
  // shorter of images and pages.
  std::array<bool, 4> pages = PagesShown(Achievements::Progress(kScoreAchievement));
  for (size_t k = 0; k < imgs.size() && k < pages.size(); ++k)
    if (auto* img = imgs[k].Get()) img->gameObject()->SetActive(pages[k]);
}

// Shrinks and fades first, and deactivates the object when the shrinking ends, since an inactive
// panel could not be seen closing.
void AI_JIuyin_Qingpu::Hide() {
  shown_ = false;
  yl::Ref<AI_JIuyin_Qingpu> self(this);
  if (auto* body = otherTrans.Get()) {
    yl::Tweens::Kill(body);
    yl::Tweens::Scale(body, 0.f, kShowTime)->SetTarget(body)->OnComplete([self] {
      // If Show was called within the 0.3 s of closing, shown_ is true again and the panel must
      // stay active.
      if (self && !self->shown_) self->gameObject()->SetActive(false);
    });
  } else {
    // With no body there is no tween whose end could do this, so the panel goes at once.
    gameObject()->SetActive(false);
  }
  if (auto* cg = canvasGroup.Get()) {
    yl::Tweens::Kill(cg);
    // Clicks are let through from the first moment of the fade, not only when the panel has gone.
    cg->interactable = cg->blocksRaycasts = false;
    UGUIExtension::FadeAlpha(cg, 0, kShowTime);
  }
}

bool AI_JIuyin_Qingpu::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else return false;
  return true;
}

void AI_JIuyin_Qingpu::DeclareFields(yl::Fields& f) {
  f.Ref("canvasGroup", canvasGroup)
      .Refs("imgs", imgs)
      .Ref("otherTrans", otherTrans)
      .Value("isInit", isInit)
      .Ref("btnClose", btnClose)
      .State("shown", shown_)
      .State("isBoolFull", [this] { return isBoolFull(); })
      .State("pages", [this] {
        std::string s;
        // Reports the images as they are switched now, not the achievement, so it shows what the
        // last Show really did. An unset image counts as "0".
        for (auto& i : imgs) s += (i && i->gameObject()->activeSelf()) ? '1' : '0';
        return s;
      });
}

YL_REGISTER_COMPONENT(AI_JIuyin_Qingpu);

// The apricots are put away at the start and stay so until the growth sequence ends.
void AI_JIuyin_xingshu::Start() {
  if (auto* d = inter_dropWater.Get()) {
    yl::Ref<AI_JIuyin_xingshu> self(this);
    dropSub_ = d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->Watered();
    });
  }
  for (auto& x : xings)
    if (auto* o = x.Get()) o->Hide(kApricotHide);
}

// Builds one sequence with a picture change and a fade for each growth picture. A step lasts
// kGrowStep, so three pictures take 3 s before the apricots come out.
void AI_JIuyin_xingshu::Watered() {
  if (watered_) return;
  watered_ = true;
  // Once grown it wants no more water: a second glyph of it goes back to the strip.
  if (auto* d = inter_dropWater.Get()) d->SetCanDrop(false);
  if (auto* tip = GetComponent<MiscTip>()) tip->HideTip(true);
  yl::Ref<AI_JIuyin_xingshu> self(this);
  auto seq = yl::Tweens::NewSequence();
  for (size_t i = 0; i < spritesTree.size(); ++i) {
    seq->AppendCallback([self, i] {
      if (!self) return;
      // Counted from one: the picture at index 2 makes the stage 3, and 0 means no growth yet.
      self->stage_ = int(i) + 1;
      if (auto* sr = self->spriteRenderer.Get()) {
        sr->sprite = self->spritesTree[i];
        // The new picture starts at the alpha its fade begins with; otherwise it would flash at
        // the full alpha the previous step ended on.
        sr->color = {1, 1, 1, kGrowFrom};
      }
    });
    seq->Append(yl::Tweens::Float(kGrowFrom, 1, kGrowStep, [self](float a) {
      if (self)
        if (auto* sr = self->spriteRenderer.Get()) sr->color.a = a;
    }));
  }
  seq->OnComplete([self] {
    if (!self) return;
    self->fruited_ = true;
    for (auto& x : self->xings)
      if (auto* o = x.Get()) o->Show(true);
  });
  seq->SetTarget(this);
}

void AI_JIuyin_xingshu::DeclareFields(yl::Fields& f) {
  f.Ref("inter_dropWater", inter_dropWater)
      .Refs("xings", xings)
      .Custom("spritesTree",
              [this](const yl::SettingsReader& r, const char* k) {
                if (!r.Has(k)) return;
                // ReadSpriteList wants a reader and a key, while here there is just the raw value,
                // so it is wrapped under a key of its own. The outer reader's context is passed
                // along with it.
                nlohmann::json wrap = {{"v", r.Raw(k)}};
                yl::SettingsReader sub(wrap, r.Context());
                spritesTree = yl::ReadSpriteList(sub, "v");
              })
      .Ref("spriteRenderer", spriteRenderer)
      .State("stage", stage_)
      .State("fruited", fruited_)
      .State("watered", watered_);
}

YL_REGISTER_COMPONENT(AI_JIuyin_xingshu);
