/*
 * Turns a collectible in a scene into a saved find. Card_Collectible reads an id from its
 * picture's name, hides itself if that id is recorded, and otherwise waits for the pickup event
 * and calls Present a moment later. The two subclasses differ in where they look up and store the
 * id: the memory page or the achievement page, each with a path for scenes that have no such page.
 * Card_Memory_Qingpu_Mgr shows the picture and hands control back through a callback at the close
 * press, and that callback is where the score page's fallback path writes the find.
 */
#include "game/handbook/Card_Memory_Qingpu.h"

#include "engine/render/Light2D.h"

#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LLog.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_HandBook_Memory.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"
#include "game/world/SceneUniversalMgr.h"

YL_REGISTER_COMPONENT(Card_Memory_Qingpu_Mgr);
YL_REGISTER_COMPONENT(Card_Memory);
YL_REGISTER_COMPONENT(Card_Qingpu);

// ---------------------------------------------------------------- viewer

yl::Transform* Card_Memory_Qingpu_Mgr::GlobalCanvas() {
  if (auto* ui = UI_Manager::Current()) {
    // The walk goes on to the root and overwrites top at each canvas it meets, so the outermost
    // canvas wins over nested ones.
    yl::Canvas* top = nullptr;
    for (yl::Transform* t = ui->transform(); t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<yl::Canvas>()) top = c;
    if (top) return top->transform();
  }
  auto roots = yl::Canvas::RootCanvases();
  return roots.empty() ? nullptr : roots.front()->transform();
}

// On failure the callback is dropped without being run, so a caller that must record the find has
// to test for null and do it itself, as Card_Qingpu::Present does.
Card_Memory_Qingpu_Mgr* Card_Memory_Qingpu_Mgr::Open(const std::string& templ, const yl::Sprite& sp2,
                                                     std::function<void()> hideCallback) {
  yl::GameObject* go = templ.empty() ? nullptr : yl::SceneLoader::InstantiateTemplate(templ, GlobalCanvas());
  auto* v = go ? go->GetComponent<Card_Memory_Qingpu_Mgr>() : nullptr;
  if (!v) {
    LLog::LogError("收集画面的模板不可用: " + templ);
    // The template can load and still lack the viewer component; the instance is then destroyed so
    // that it does not stay on the canvas.
    if (go) yl::Destroy(go);
    return nullptr;
  }
  v->Show(sp2, std::move(hideCallback));
  return v;
}

void Card_Memory_Qingpu_Mgr::Show(const yl::Sprite& sp2, std::function<void()> hideCallback) {
  hideCallback_ = std::move(hideCallback);
  closing_ = false;
  auto* g = cg.Get();
  if (g) UGUIExtension::SetCanvasGroup(g, 0.f, true, true);
  if (yl::Transform* canvas = GlobalCanvas(); canvas && transform()->parent() != canvas)
    transform()->SetParent(canvas, true);
  if (auto* rt = GetComponent<yl::RectTransform>()) rt->Stretch();
  // Position and scale are relative to the parent, so they are set after the move to the canvas.
  transform()->SetLocalPosition({0, 0, 0});
  transform()->SetLocalScale({1, 1, 1});
  if (g) UGUIExtension::FadeAlpha(g, 1, 0.2f)->SetEase(yl::Ease::Linear);
  if (auto* i = img.Get()) {
    i->sprite = sp2;
    i->SetNativeSize();
    // The picture starts at a fifth of its size and grows past full size before settling, while
    // the group fades in over 0.2 s.
    i->transform()->SetLocalScale({0.2f, 0.2f, 1});
    yl::Tweens::Scale(i->transform(), 1.f, 0.3f)->SetEase(yl::Ease::OutBack);
  }
  if (auto* b = btn.Get()) {
    b->SetInteractable(true);
    close_ = b->onClick.Listen([this] { Close(); });
  }
}

// closing_ lets one press through: a second one during the fade would otherwise run the closing
// steps again.
void Card_Memory_Qingpu_Mgr::Close() {
  if (closing_) return;
  closing_ = true;
  if (auto* b = btn.Get()) b->SetInteractable(false);
  if (auto* g = cg.Get()) UGUIExtension::FadeAlpha(g, 0, 0.2f)->SetEase(yl::Ease::Linear);
  yl::GameObject* go = gameObject();
  // The viewer may be destroyed, for instance with its scene, before the closing animation ends.
  // The raw pointer is therefore used only while its life token is still alive.
  auto life = std::weak_ptr<yl::LifeToken>(go->Life());
  auto gone = [go, life] {
    if (auto l = life.lock(); l && l->alive) yl::Destroy(go);
  };
  if (auto* i = img.Get()) {
    // A press within the first 0.3 s finds the opening tween still running; it is killed so that
    // two tweens do not pull the scale in opposite directions.
    yl::Tweens::Kill(i->transform());
    yl::Tweens::Scale(i->transform(), 0.f, 0.2f)->SetEase(yl::Ease::InBack)->OnComplete(gone);
  } else {
    // Without a picture there is no tween to wait for, so a timer of the same 0.2 s as the fade
    // removes the object.
    yl::AttachTimer(this, 0.2f, gone);
  }
  // The find counts at the press, not when the picture has gone.
  if (auto cb = std::move(hideCallback_)) cb();
}

void Card_Memory_Qingpu_Mgr::OnDestroy() { close_.Reset(); }

void Card_Memory_Qingpu_Mgr::DeclareFields(yl::Fields& f) {
  f.Ref("img", img).Ref("btn", btn).Ref("cg", cg);
}

// ---------------------------------------------------------------- in the world

int Card_Collectible::Id() const {
  // The stem drops folder and extension: "100.png" gives "100" and so id 100. A name that is not a
  // power of ten gives 0, which OnStartPickUp rejects.
  return AchievementRules::FlagIdOfName(std::filesystem::path(sp.name).stem().string());
}

void Card_Collectible::OnStartPickUp() {
  int id = Id();
  if (id == 0) {
    LLog::LogError(fmt::format("收集品的图片名不是 10 的幂: {} ({})", sp.name, gameObject()->name()));
    gameObject()->SetActive(false);
    return;
  }
  // This comes before the listener is set up, so a recorded picture cannot be taken a second time.
  if (IsRecorded(id)) {
    gameObject()->SetActive(false);
    return;
  }
  if (!boxcollider2D) boxcollider2D = yl::Ref<yl::BoxCollider2D>(GetComponent<yl::BoxCollider2D>());
  // Its glow is for scenes lit by lights (a cave). Where no global light is on, one point light
  // would switch the light map on and black out everything else.
  bool lit = false;
  for (auto* l : yl::FindObjectsOfType<yl::Light2D>())
    if (l->lightType == yl::LightType::Global && l->IsActiveAndEnabled()) lit = true;
  if (!lit)
    for (auto* l : gameObject()->GetComponentsInChildren<yl::Light2D>(true)) l->SetEnabled(false);
  // The press effect comes from the scene's services; a bare scene (a lab, a test) goes without.
  if (yl::FindObjectOfType<SceneUniversalMgr>(true)) Interactable_PickUp::OnStartPickUp();
  got_ = OnSuccessGetEvent.Listen([this, id](Interactable_PickUp*) {
    if (auto* b = boxcollider2D.Get()) b->SetEnabled(false);
    gameObject()->SetActive(false);
    // The object is inactive now: the delay belongs to no one, and the page checks itself.
    yl::Ref<Card_Collectible> self(this);
    // The id is captured by value, while the object is reached through a checked reference: if the
    // scene goes away within the 0.15 s, nothing is presented.
    yl::Timer::Register(0.15f, [self, id] {
      if (self) self->Present(id);
    });
  });
}

void Card_Collectible::ReadSettings(yl::SettingsReader& r) {
  yl::ReadSpriteSetting(r, "sp", sp);
  r.ReadRef("boxcollider2D", boxcollider2D);
}

bool Card_Collectible::DriverGet(const std::string& name, std::string& out) const {
  if (name == "id") out = std::to_string(Id());
  else if (name == "recorded") out = IsRecorded(Id()) ? "true" : "false";
  else return false;
  return true;
}

bool Card_Memory::IsRecorded(int id) const {
  if (auto* m = memory.Get()) return m->CheckMemoryIsGet(id);
  return UI_HandBook_Memory::IsRecorded(id);
}

// The page set in the settings comes first, then the live one; with neither, the static Present
// shows the card without a page.
void Card_Memory::Present(int id) {
  UI_HandBook_Memory* page = memory ? memory.Get() : UI_HandBook_Memory::Current();
  if (page) page->ShowMemoryCard(id, sp);
  else UI_HandBook_Memory::Present(id, sp, nullptr);
}

bool Card_Qingpu::IsRecorded(int id) const {
  UI_Handbook_Achievement* a = ui_Achievement ? ui_Achievement.Get() : UI_Handbook_Achievement::Current();
  if (a) return a->CheckQingpuIsGet(id);
  // Each find is one decimal digit of the progress. With 101 stored, id 100 meets a 1 and is
  // recorded, id 10 meets a 0 and is not.
  return AchievementRules::HasFlag(Achievements::Progress(AchievementRules::kQingpuId), id);
}

void Card_Qingpu::Present(int id) {
  UI_Handbook_Achievement* a = ui_Achievement ? ui_Achievement.Get() : UI_Handbook_Achievement::Current();
  if (a) {
    a->ShowQingpuImage(id, sp);
    return;
  }
  // No handbook in this scene: the viewer alone, the find straight into the save.
  auto record = [id] {
    // Progress is read when the viewer closes, so finds stored in the meantime are kept. Adding
    // the id turns its digit from 0 to 1: 101 + 10 = 111. The HasFlag test must stay, because
    // adding the same id twice would make the digit 2 and the flag would no longer read as set.
    int p = Achievements::Progress(AchievementRules::kQingpuId);
    if (!AchievementRules::HasFlag(p, id)) Achievements::Report(AchievementRules::kQingpuId, p + id);
  };
  // record is passed as a copy and stays usable here: if the viewer cannot open, the find is
  // stored at once instead of being lost.
  if (!Card_Memory_Qingpu_Mgr::Open(Card_Memory_Qingpu_Mgr::kTemplate, sp, record)) record();
}
