/*
 * Gives the scene's components one place for shared references and world queries. Awake applies
 * the layer pairs read from the settings and installs the effect hook used by the character panel,
 * which OnDestroy takes away again. Pointer queries go from the screen through MainCamera to the
 * world and then to physics. CreateFXEffect sends a reward from its base to FlyTargetPos.
 */
#include "game/world/SceneUniversalMgr.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "game/chars/CharPanelHooks.h"
#include "game/chars/CharsManager.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/core/TagLayerPrefs.h"
#include "game/fx/EffectObjects.h"
#include "game/world/CameraFollow.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"

YL_REGISTER_COMPONENT(SceneUniversalMgr);

void SceneUniversalMgr::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.ReadRef("sceneCanvas", sceneCanvas);
  r.ReadRef("cameraFollow", cameraFollow);
  r.ReadRef("fX_PickUp", fX_PickUp);
  r.ReadRef("playerCtrl", playerCtrl);
  r.ReadRef("joyStickMgr", joyStickMgr);
  r.ReadRef("charManager", charManager);
  r.Read("fx_effectTemplate", fx_effectTemplate);
  r.ReadRefs("groundCollider2D", groundCollider2D);
  r.ReadRef("flyTarget", flyTarget);
  // Entries that are not a pair of strings are skipped without a message; unknown layer names are
  // reported later, in Awake.
  if (r.Has("ignoreLayerPairs") && r.Raw("ignoreLayerPairs").is_array())
    for (auto& p : r.Raw("ignoreLayerPairs"))
      if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
        ignoreLayerPairs.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
}

void SceneUniversalMgr::Awake() {
  MonoSingleton::Awake();
  for (auto& [a, b] : ignoreLayerPairs) {
    int la = yl::Layers::NameToLayer(a), lb = yl::Layers::NameToLayer(b);
    // One unknown name drops its own pair only; the rest still apply.
    if (la < 0 || lb < 0) {
      LLog::LogError("SceneUniversalMgr: 未知的层 " + a + " / " + b);
      continue;
    }
    yl::Physics2D::IgnoreLayerCollision(la, lb, true);
  }
  // The hook is global and can be called after this component is gone, so it holds a reference
  // that it checks.
  yl::Ref<SceneUniversalMgr> self(this);
  CharPanelServices::createFXEffect = [self](yl::Vec3 base, float duration) {
    if (auto* s = self.Get()) s->CreateFXEffect(base, duration);
  };
}

void SceneUniversalMgr::OnDestroy() { CharPanelServices::createFXEffect = nullptr; }

yl::Camera* SceneUniversalMgr::MainCamera() const {
  // The rig's own camera wins over the engine's main one. The result can still be null, which
  // callers have to check.
  if (auto* cf = cameraFollow.Get())
    if (auto* c = cf->GetCamera()) return c;
  return yl::Camera::main();
}

yl::Camera* SceneUniversalMgr::UICamera() const {
  // Canvases draw in screen space over the world camera.
  return MainCamera();
}

yl::Vec2 SceneUniversalMgr::GetCurrentWorldPos(yl::Vec2 screenPos) const {
  yl::Camera* cam = MainCamera();
  // Without a camera the pixels come back unconverted, so the result is not a world position.
  if (!cam) return screenPos;
  return cam->ScreenToWorldPoint(screenPos, 0).xy();
}

std::vector<yl::RaycastHit2D> SceneUniversalMgr::GetRayResult(int layerMask) const {
  if (layerMask == -1) layerMask = yl::Physics2D::DefaultRaycastLayers();
  yl::Vec2 p = GetCurrentWorldPos(yl::Input::mousePosition());
  // The side view's ray through the pointer has no 2D direction: what contains the point.
  return yl::Physics2D::RaycastAll(p, {0, 0}, yl::Physics2D::kInfinity, layerMask);
}

bool SceneUniversalMgr::ObjectOnGround(yl::GameObject* go, std::optional<yl::Vec3>& point) const {
  point.reset();
  // A null object gives the same answer as one that stands clear of the ground.
  if (!go) return true;
  yl::Vec2 p = go->transform()->position().xy();
  for (auto& ref : groundCollider2D) {
    yl::Collider2D* g = ref.Get();
    if (!g || !g->OverlapPoint(p)) continue;
    // The ray may cross other ground first, so only a hit on the collider that holds the object
    // counts. For an object at (2, -1) in ground whose top is at 0, the point is (2, 0, 0).
    auto hits = yl::Physics2D::RaycastAll({p.x, 50}, {0, -1}, yl::Physics2D::kInfinity,
                                          Layers::LayerMaskValue(LayerEnums::Ground));
    for (auto& h : hits)
      if (h.collider == g) {
        point = yl::Vec3(h.point.x, h.point.y, 0);
        break;
      }
    // The first collider that contains the object decides, even when the ray gave no point.
    return false;
  }
  return true;
}

yl::Vec3 SceneUniversalMgr::FlyTargetPos() const {
  if (auto* t = flyTarget.Get()) return t->position();
  // Without a marker: the top-right corner of the view, where the UI's button sits.
  if (yl::Camera* cam = MainCamera()) {
    yl::Rect v = cam->WorldView();
    // A view from (-5, -3), 10 wide and 6 high, gives (4.2, 2.2).
    return {v.x + v.w - 0.8f, v.y + v.h - 0.8f, 0};
  }
  return {};
}

void SceneUniversalMgr::CreateFXEffect(yl::Vec3 base, float duration) {
  if (fx_effectTemplate.empty()) return;
  yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(fx_effectTemplate);
  if (!go) return;
  yl::Transform* t = go->transform();
  t->SetPosition(base);
  t->SetEulerAngles({0, 0, 0});
  t->SetLocalScale({0.8f, 0.8f, 0.8f});
  // Grows from 0.8 to full size while the move below runs over the same time.
  yl::Tweens::Scale(t, 1.f, duration)->SetEase(yl::Ease::Linear);
  // Read once at the start, so the flight does not follow a camera that moves meanwhile.
  yl::Vec3 target = FlyTargetPos();
  target.z = 0;
  yl::Tweens::Move(t, target, duration)->SetEase(yl::Ease::Linear);
  yl::Ref<yl::GameObject> fx(go);
  // Fires shortly before arrival: with a duration of 2 that is after 1.72 seconds, when the linear
  // move has covered 86% of the way. The object may be gone by then, hence the check.
  yl::AttachTimer(go, 0.86f * duration, [fx] {
    if (auto* g = fx.Get())
      if (auto* award = g->GetComponent<FX_Award>()) award->Destory();
  });
}

bool SceneUniversalMgr::DriverGet(const std::string& name, std::string& out) const {
  if (name != "wordsReady") return false;
  auto* gm = GameManager::Ins();
  auto* words = gm ? gm->WordManager() : nullptr;
  // A missing manager or library reads as "false", so a caller can keep asking while the scene
  // loads.
  out = words && words->IsInitDown ? "true" : "false";
  return true;
}
