/*
 * Turns overlap and contact callbacks into events that game code can listen to. TriggerEvent
 * narrows them to the hero: the other transform must be the hero's and the hero must stand on an
 * accepted side, then React plays the sound and may schedule destruction before the events go out.
 * MiscTriggerOrCollision sends its six callbacks through Relay, which checks the callback's switch
 * and the target filters. Both look up their own collider on first use and keep it.
 */
#include "game/world/TriggerEvent.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "game/audio/AudioManager.h"
#include "game/core/LLog.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"

YL_REGISTER_COMPONENT(TriggerEvent);
YL_REGISTER_COMPONENT(MiscTriggerOrCollision);

// ---- TriggerEvent ----

void TriggerEvent::DeclareFields(yl::Fields& f) {
  f.Value("dirTrigger", dirTrigger)
      .Value("isTrigger", isTrigger_)
      .Asset("audio_Trigger", audio_Trigger, yl::Audio::Clip)
      .Asset("audio_Collsion", audio_Collsion, yl::Audio::Clip)
      .Value("triggerToAutoDestory", triggerToAutoDestory)
      .Ref("playerCtrl", playerCtrl)
      .Custom("OnPlayerEnter", [this](const yl::SettingsReader& r, const char* key) { OnPlayerEnter.Read(r, key); })
      .Custom("OnPlayerTouch", [this](const yl::SettingsReader& r, const char* key) { OnPlayerTouch.Read(r, key); })
      .State("playerEnterCount", playerEnterCount)
      .State("anyEnterCount", anyEnterCount);
}

void TriggerEvent::Start() {
  // A hero assigned in the scene wins; the scene manager is asked only when none is. While neither
  // gives one, IsHero refuses everything.
  if (!playerCtrl)
    if (auto* m = SceneUniversalMgr::Ins()) playerCtrl = m->playerCtrl;
}

yl::Collider2D* TriggerEvent::Collider2d() {
  if (!collider2d_) collider2d_ = GetComponent<yl::Collider2D>();
  return collider2d_.Get();
}

void TriggerEvent::SetIsTrigger(bool v) {
  isTrigger_ = v;
  if (auto* c = Collider2d()) c->SetIsTrigger(v);
}

// Compares positions, not movement. The centre line belongs to both sides: with the centre at x 4,
// Forward accepts a hero at 3 or 4 and refuses 5, while Back accepts 4 and 5.
bool TriggerEvent::SideAccepts(DirTrigger d, yl::Vec2 hero, yl::Vec2 center) {
  switch (d) {
    case DirTrigger::Forward: return hero.x <= center.x;
    case DirTrigger::Back: return hero.x >= center.x;
    case DirTrigger::Up: return hero.y >= center.y;
    case DirTrigger::Down: return hero.y <= center.y;
    case DirTrigger::Both:
    case DirTrigger::All: return true;
  }
  // Reached by a value outside the enum, which then accepts every side.
  return true;
}

bool TriggerEvent::IsHero(const yl::Transform* t) const {
  auto* p = playerCtrl.Get();
  return p && t == p->transform();
}

void TriggerEvent::React() {
  auto* am = AudioManager::Ins();
  // The flag picks the branch, not the callback that called; self-destruction belongs to the
  // trigger branch and needs no sound.
  if (isTrigger_) {
    if (audio_Trigger && am) am->Play2DAudio(audio_Trigger, {}, false, {}, 1.f);
    // Destruction waits for the end of the frame, so the events below still go out.
    if (triggerToAutoDestory) yl::Destroy(gameObject());
  } else if (audio_Collsion && am) {
    am->Play2DAudio(audio_Collsion, {}, false, {}, 1.f);
  }
}

void TriggerEvent::OnTriggerEnter2D(yl::Collider2D* other) {
  if (!other) return;
  yl::Collider2D* own = Collider2d();
  yl::Vec2 center = own ? own->bounds().Center() : transform()->position().xy();
  // IsHero must come first: it proves playerCtrl is set before the dereference.
  if (IsHero(other->transform()) && SideAccepts(dirTrigger, playerCtrl->transform()->position().xy(), center)) {
    React();
    ++playerEnterCount;
    OnPlayerEnterEvent.Invoke(other);
    OnPlayerEnter.Invoke();
  }
  // Counts the hero too, whichever side it came from, so an accepted hero raises both counters.
  ++anyEnterCount;
  OnAnyEnterEvent.Invoke(own, other);
}

void TriggerEvent::OnCollisionEnter2D(const yl::Collision2D& c) {
  // A contact with a rigidbody is judged by the body's transform, not by that of the collider that
  // was hit.
  yl::Transform* t = c.rigidbody ? c.rigidbody->transform() : c.transform;
  if (!IsHero(t)) return;
  yl::Collider2D* own = Collider2d();
  yl::Vec2 center = own ? own->bounds().Center() : transform()->position().xy();
  if (!SideAccepts(dirTrigger, playerCtrl->transform()->position().xy(), center)) return;
  React();
  OnPlayerTouch.Invoke();
  OnPlayerTouchEvent.Invoke(c);
}

// ---- MiscTriggerOrCollision ----

void MiscTriggerOrCollision::DeclareFields(yl::Fields& f) {
  f.Value("isTouchEnter", isTouchEnter)
      .Value("isTouchExit", isTouchExit)
      .Value("isTouchStay", isTouchStay)
      .Value("isZoneEnter", isZoneEnter)
      .Value("isZoneStay", isZoneStay)
      .Value("isZoneExit", isZoneExit)
      .Ref("targetGo", targetGo)
      .Value("targetTag", targetTag)
      .Custom("targetLayer",
              [this](const yl::SettingsReader& r, const char* key) {
                uint32_t mask = 0;
                // A failed read leaves targetLayer as it was; its default of 0 means no layer
                // filter.
                if (r.ReadLayerMask(key, mask)) targetLayer = int(mask);
              })
      .Value("isAutoDestory", isAutoDestory);
}

// Filters add up: each one set must match, and an unset one is skipped. A mask of 256 matches
// layer 8, as 1 << 8 is 256; 768 covers two layers and equals no single bit.
bool MiscTriggerOrCollision::IsPass(const yl::GameObject* other) const {
  if (!other) return false;
  if (targetGo && targetGo.Get() != other) return false;
  if (!targetTag.empty() && other->tag() != targetTag) return false;
  // Only a single-layer mask can match.
  if (targetLayer > 0 && uint32_t(targetLayer) != (1u << other->layer())) return false;
  return true;
}

void MiscTriggerOrCollision::EnableCollider(bool on) {
  if (!collider2d_) collider2d_ = GetComponent<yl::Collider2D>();
  if (auto* c = collider2d_.Get()) c->SetEnabled(on);
}

void MiscTriggerOrCollision::Relay(bool on, const yl::GameObject* other, const std::function<void()>& raise) {
  if (!on || !IsPass(other)) return;
  // The event goes out before the destruction request, and a refused notification destroys
  // nothing.
  raise();
  if (isAutoDestory) yl::Destroy(gameObject());
}

void MiscTriggerOrCollision::OnTriggerEnter2D(yl::Collider2D* o) {
  Relay(isZoneEnter, o ? o->gameObject() : nullptr, [&] { OnZoneEnterEvent.Invoke(o); });
}
void MiscTriggerOrCollision::OnTriggerStay2D(yl::Collider2D* o) {
  Relay(isZoneStay, o ? o->gameObject() : nullptr, [&] { OnZoneStayEvent.Invoke(o); });
}
void MiscTriggerOrCollision::OnTriggerExit2D(yl::Collider2D* o) {
  Relay(isZoneExit, o ? o->gameObject() : nullptr, [&] { OnZoneExitEvent.Invoke(o); });
}
void MiscTriggerOrCollision::OnCollisionEnter2D(const yl::Collision2D& c) {
  Relay(isTouchEnter, c.gameObject, [&] { OnTouchEnterEvent.Invoke(c); });
}
void MiscTriggerOrCollision::OnCollisionStay2D(const yl::Collision2D& c) {
  Relay(isTouchStay, c.gameObject, [&] { OnTouchStayEvent.Invoke(c); });
}
void MiscTriggerOrCollision::OnCollisionExit2D(const yl::Collision2D& c) {
  Relay(isTouchExit, c.gameObject, [&] { OnTouchExitEvent.Invoke(c); });
}
