/*
 * Keeps a list of riders and moves them after the carrier in LateUpdate. A rider joins by standing
 * (the hero's ground object), by touching (physics contacts) or by being attached (a call or an
 * action). Standing and touching riders receive the carrier's motion since the last frame on top
 * of their own, while attached ones are pinned to a local point and may lose their physics and
 * controls until released. Board and Attach add riders and Leave takes them off, each raising the
 * matching events; riders whose object has died are dropped silently.
 */
#include "game/chapters/kit/RideCarrier.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/PlayerCtrl.h"

YL_REGISTER_COMPONENT(RideCarrier);

void RideCarrier::DeclareFields(yl::Fields& f) {
  f.Value("carryHero", carryHero)
      .Value("carryContacts", carryContacts)
      .Value("stopSimulating", stopSimulating)
      .Value("carryScale", carryScale)
      .Value("freezeHero", freezeHero)
      .Value("releaseHeroOnDetach", releaseHeroOnDetach)
      .Custom("onBoard", [this](const yl::SettingsReader& r, const char* key) { onBoard.Read(r, key); })
      .Custom("onLeave", [this](const yl::SettingsReader& r, const char* key) { onLeave.Read(r, key); })
      .State("heroRiding", [this] { return HeroRiding(); })
      .State("riders", [this] { return RiderCount(); })
      .State("attached", [this] {
        return int(std::count_if(riders_.begin(), riders_.end(),
                                 [](const Rider& r) { return r.go && r.kind == RideKind::Attached; }));
      })
      .State("riderNames", [this] {
        std::string out;
        for (auto& r : riders_)
          if (auto* g = r.go.Get()) out += (out.empty() ? "" : ",") + g->name();
        return out;
      });
}

void RideCarrier::Start() { FindHero(); }

void RideCarrier::FindHero() {
  hero_ = yl::FindObjectOfType<PlayerCtrl>(true);
  if (auto* h = hero_.Get()) {
    // The ground object is remembered from the event, since HeroOnMe needs it in later frames.
    groundSub_ = h->OnUnderFootChangeUpdateEvent.Listen([this](yl::GameObject* g) { lastGround_ = g; });
  }
}

void RideCarrier::OnDisable() {
  // Leave erases from riders_, so the objects are copied out before the loop that calls it.
  std::vector<yl::GameObject*> all;
  for (auto& r : riders_)
    if (r.go) all.push_back(r.go.Get());
  for (auto* g : all) Leave(g);
  riders_.clear();
}

PlayerCtrl* RideCarrier::Hero() const { return hero_.Get(); }

bool RideCarrier::HeroOnMe() const {
  PlayerCtrl* h = Hero();
  // A hero who is in the air or in a forced move does not count as standing here, even if the last
  // ground seen was part of the carrier.
  if (!carryHero || !h || !h->IsGround || h->IsForceMove) return false;
  yl::GameObject* g = lastGround_.Get();
  return g && g->transform()->IsChildOf(transform());
}

RideCarrier::Rider* RideCarrier::Find(const yl::GameObject* go) {
  for (auto& r : riders_)
    if (go && r.go.Get() == go) return &r;
  return nullptr;
}
const RideCarrier::Rider* RideCarrier::Find(const yl::GameObject* go) const {
  return const_cast<RideCarrier*>(this)->Find(go);
}

bool RideCarrier::IsRiding(const yl::GameObject* rider) const { return Find(rider) != nullptr; }

std::optional<RideCarrier::RideKind> RideCarrier::KindOf(const yl::GameObject* rider) const {
  if (const Rider* r = Find(rider)) return r->kind;
  return std::nullopt;
}

int RideCarrier::RiderCount() const {
  return int(std::count_if(riders_.begin(), riders_.end(), [](const Rider& r) { return bool(r.go); }));
}

bool RideCarrier::HeroRiding() const {
  PlayerCtrl* h = Hero();
  return h && IsRiding(h->gameObject());
}

yl::Vec2 RideCarrier::CarrierScale() const {
  yl::Vec3 s = transform()->lossyScale();
  // Absolute values keep a mirrored carrier from flipping its riders: a scale of -2 counts as 2.
  return {std::fabs(s.x), std::fabs(s.y)};
}

void RideCarrier::Board(yl::GameObject* go, RideKind kind) {
  Rider r;
  r.go = go;
  r.kind = kind;
  riders_.push_back(r);
  OnBoardEvent.Invoke(go);
  onBoard.Invoke(go->name());
}

void RideCarrier::Leave(yl::GameObject* go) {
  auto it = std::find_if(riders_.begin(), riders_.end(), [go](const Rider& r) { return r.go.Get() == go; });
  if (it == riders_.end()) return;
  // The rider is copied and erased before the events go out, so a listener already sees it as gone
  // and a second Leave for it does nothing.
  Rider r = *it;
  riders_.erase(it);
  Release(r);
  OnLeaveEvent.Invoke(go);
  onLeave.Invoke(go->name());
}

// Gives an attached rider its body back; the others never lost anything.
void RideCarrier::Release(Rider& r) {
  if (r.kind != RideKind::Attached) return;
  yl::GameObject* go = r.go.Get();
  if (!go) return;
  if (auto* rb = go->GetComponent<yl::Rigidbody2D>()) {
    rb->SetVelocity({0, 0});
    // Puts back the value saved on attaching, so a body that was not simulated before stays that
    // way.
    if (stopSimulating) rb->SetSimulated(r.wasSimulated);
  }
  if (auto* h = go->GetComponent<PlayerCtrl>(); h && freezeHero && releaseHeroOnDetach) h->ResumeMove();
}

void RideCarrier::Attach(yl::GameObject* go, std::optional<yl::Vec2> local) {
  if (!go || go == gameObject()) return;
  // Leaving first gives the body its simulation back. Otherwise wasSimulated below would save the
  // false set by the earlier attach, and the body would stay off after release.
  if (Find(go)) Leave(go);
  Rider r;
  r.go = go;
  r.kind = RideKind::Attached;
  // A given point is in the carrier's local space; without one the rider keeps the spot where it
  // is now.
  r.local = local ? *local : transform()->InverseTransformPoint(go->transform()->position().xy());
  r.baseScale = go->transform()->localScale();
  r.carrierScale = CarrierScale();
  if (auto* rb = go->GetComponent<yl::Rigidbody2D>()) {
    r.wasSimulated = rb->simulated();
    rb->SetVelocity({0, 0});
    if (stopSimulating) rb->SetSimulated(false);
  }
  if (auto* h = go->GetComponent<PlayerCtrl>(); h && freezeHero) h->ForceStop();
  riders_.push_back(r);
  OnBoardEvent.Invoke(go);
  onBoard.Invoke(go->name());
  // Put it in place now, not only after the next frame's motion.
  yl::Vec3 p = go->transform()->position();
  yl::Vec2 at = transform()->TransformPoint(r.local);
  go->transform()->SetPosition({at.x, at.y, p.z});
}

void RideCarrier::Detach(yl::GameObject* go) {
  Rider* r = Find(go);
  // Standing and touching riders are left alone, as their ground check or contact count decides
  // when they go.
  if (r && r->kind == RideKind::Attached) Leave(go);
}

void RideCarrier::DetachAll() {
  std::vector<yl::GameObject*> gone;
  for (auto& r : riders_)
    if (r.kind == RideKind::Attached && r.go) gone.push_back(r.go.Get());
  for (auto* g : gone) Leave(g);
}

void RideCarrier::Touch(yl::Rigidbody2D* body, int delta) {
  if (!carryContacts || !body) return;
  yl::GameObject* go = body->gameObject();
  // The carrier's own parts already move with it and would be moved twice as riders.
  if (go == gameObject() || go->transform()->IsChildOf(transform())) return;
  // The hero standing on the carrier rides by his ground ray, not twice.
  if (carryHero && Hero() && go == Hero()->gameObject()) return;
  Rider* r = Find(go);
  if (delta > 0) {
    if (!r) {
      Board(go, RideKind::Touching);
      r = Find(go);
    }
    // Contacts are counted because one body can touch with several colliders. With two touching,
    // the first exit leaves 1 and the body still rides; the second brings 0 and it leaves.
    if (r->kind == RideKind::Touching) ++r->touches;
    return;
  }
  if (r && r->kind == RideKind::Touching && --r->touches <= 0) Leave(go);
}

void RideCarrier::OnCollisionEnter2D(const yl::Collision2D& c) { Touch(c.rigidbody, +1); }
void RideCarrier::OnCollisionExit2D(const yl::Collision2D& c) { Touch(c.rigidbody, -1); }
void RideCarrier::OnTriggerEnter2D(yl::Collider2D* other) {
  if (other) Touch(other->attachedRigidbody(), +1);
}
void RideCarrier::OnTriggerExit2D(yl::Collider2D* other) {
  if (other) Touch(other->attachedRigidbody(), -1);
}

void RideCarrier::LateUpdate() {
  // Dead riders must go before the loop below, which uses r.go without a check.
  std::erase_if(riders_, [](const Rider& r) { return !r.go; });
  // A hero who came into the scene after the carrier is looked for now and then.
  if (carryHero && !hero_ && yl::Time::frameCount % 30 == 0) FindHero();
  // Standing is settled before the motion is applied, so a hero who lands this frame is carried
  // this frame. An attached hero already has an entry and is neither boarded again nor dropped for
  // being off the ground.
  if (PlayerCtrl* h = Hero()) {
    bool on = HeroOnMe();
    const Rider* r = Find(h->gameObject());
    if (on && !r) Board(h->gameObject(), RideKind::Standing);
    else if (!on && r && r->kind == RideKind::Standing) Leave(h->gameObject());
  }

  yl::Affine pose = transform()->WorldMatrix();
  // The carrier's motion since the last frame, as a map of world points.
  yl::Affine moved = havePose_ ? pose * lastPose_.Inverse() : yl::Affine{};
  lastPose_ = pose;
  havePose_ = true;
  yl::Vec2 scale = CarrierScale();
  for (auto& r : riders_) {
    yl::Transform* t = r.go->transform();
    yl::Vec3 p = t->position();
    if (r.kind != RideKind::Attached) {
      yl::Vec2 to = moved.Apply(p.xy());
      if (to != p.xy()) t->SetPosition({to.x, to.y, p.z});
      continue;
    }
    yl::Vec2 at = transform()->TransformPoint(r.local);
    t->SetPosition({at.x, at.y, p.z});
    yl::Vec3 e = t->eulerAngles();
    // Attached riders stay upright while the carrier turns beneath them.
    if (e.z != 0) t->SetEulerAngles({e.x, e.y, 0});
    if (carryScale && r.carrierScale.x > 0 && r.carrierScale.y > 0) {
      // The scale follows the ratio since attaching: a rider of scale 1 attached at carrier scale
      // 2 becomes 1.5 when the carrier reaches 3. The check above avoids dividing by a zero scale.
      t->SetLocalScale({r.baseScale.x * scale.x / r.carrierScale.x, r.baseScale.y * scale.y / r.carrierScale.y,
                        r.baseScale.z});
    }
  }
}

void RideCarrier::OnDestroy() {
  // Whatever was held gets its body and its stick back.
  for (auto& r : riders_) Release(r);
  riders_.clear();
  groundSub_.Reset();
}

bool RideCarrier::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "AttachHero") {
    if (PlayerCtrl* h = Hero()) {
      std::optional<yl::Vec2> at;
      // Both coordinates are needed to place the hero; with fewer he is attached where he stands.
      if (args.size() >= 2) at = yl::Vec2{yl::ActionNumber(args, 0, 0), yl::ActionNumber(args, 1, 0)};
      Attach(h->gameObject(), at);
    }
  } else if (action == "DetachHero") {
    if (PlayerCtrl* h = Hero()) Detach(h->gameObject());
  } else if (action == "DetachAll") {
    DetachAll();
  } else {
    return false;
  }
  return true;
}

