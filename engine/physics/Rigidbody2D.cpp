/*
 * Keeps a body's settings on the component and mirrors them onto a Box2D body while one exists.
 * Setters store the field first and forward it when body_ is set, so values given without a body
 * are kept. Changing the type or the simulated flag can end contacts outside a step, so those two
 * setters finish by flushing them. Angles are degrees here and radians in Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace yl {

YL_REGISTER_COMPONENT(Rigidbody2D);


Rigidbody2D::~Rigidbody2D() {
  if (body_) PhysicsWorld::Get().RemoveBody(this, false);
}

void Rigidbody2D::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody2D::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  if (t == type_) return;
  type_ = t;
  if (!body_) return;
  // SetType makes Box2D drop the body's contacts and recompute its mass from the shapes, so the
  // configured mass is put back after it. ApplyMass reads type_, which must already be the new
  // one.
  body_->SetType(BodyTypeToB2(t));
  ApplyMass();
  body_->SetAwake(true);
  PhysicsWorld::Get().FlushEnded();
}

Vec2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (body_) body_->SetLinearVelocity(yl::ToB2(v));
  // While moving_ is set, the remembered pre-move velocity follows too, so it does not keep a
  // value from before this call.
  if (moving_) preMoveVelocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float d) {
  angularVelocity_ = d;
  if (body_) body_->SetAngularVelocity(d * kDeg2Rad);
}

void Rigidbody2D::SetGravityScale(float s) {
  gravityScale_ = s;
  if (body_) {
    body_->SetGravityScale(s);
    body_->SetAwake(true);
  }
}

float Rigidbody2D::mass() const {
  if (body_ && type_ == RigidbodyType2D::Dynamic) return body_->GetMass();
  return mass_;
}

void Rigidbody2D::SetMass(float m) {
  // Negated so that NaN is refused along with zero and negatives; the old mass then stays.
  if (!(m > 0)) {
    LogError("{}: Rigidbody2D mass must be positive (got {})", name(), m);
    return;
  }
  mass_ = m;
  ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool on) {
  useAutoMass_ = on;
  ApplyMass();
}

void Rigidbody2D::SetDrag(float d) {
  drag_ = d;
  if (body_) body_->SetLinearDamping(d);
}

void Rigidbody2D::SetAngularDrag(float d) {
  angularDrag_ = d;
  if (body_) body_->SetAngularDamping(d);
}

void Rigidbody2D::SetSimulated(bool on) {
  if (on == simulated_) return;
  simulated_ = on;
  if (!body_) return;
  // The pose goes in before SetEnabled, which puts the shapes into the collision tree at the
  // body's current place. The synced pose is updated with it, or the transform would look as if
  // someone else had moved it.
  if (on) {
    // The transform may have moved while the body was out of the world.
    Vec2 p;
    float deg;
    TransformPose(transform(), p, deg);
    body_->SetTransform(yl::ToB2(p), deg * kDeg2Rad);
    syncedPos_ = p;
    syncedAngle_ = deg;
  }
  body_->SetEnabled(on);
  if (on) body_->SetAwake(true);
  PhysicsWorld::Get().FlushEnded();
}

void Rigidbody2D::SetFixedRotation(bool on) {
  fixedRotation_ = on;
  if (body_) body_->SetFixedRotation(on);
}

Vec2 Rigidbody2D::position() const {
  if (body_) return FromB2(body_->GetPosition());
  return transform() ? transform()->position().xy() : Vec2{};
}

float Rigidbody2D::rotation() const {
  if (body_) return body_->GetAngle() * kRad2Deg;
  return transform() ? transform()->eulerAngles().z : 0.f;
}

// A force acts over the next step, an impulse changes velocity at once: 4 on a body of mass 2 adds
// 2. Neither is stored, so without a dynamic body the call has no effect.
void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(yl::ToB2(f), true);
  else body_->ApplyForceToCenter(yl::ToB2(f), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(yl::ToB2(f), yl::ToB2(p), true);
  else body_->ApplyForce(yl::ToB2(f), yl::ToB2(p), true);
}

void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(t, true);
  else body_->ApplyTorque(t, true);
}

void Rigidbody2D::MovePosition(Vec2 p) { movePos_ = p; }
void Rigidbody2D::MoveRotation(float deg) { moveAngle_ = deg; }

bool Rigidbody2D::IsSleeping() const { return body_ ? !body_->IsAwake() : false; }
void Rigidbody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}
void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

// Takes the mass, centre and inertia Box2D derives from the shapes and scales them to mass_.
// Shapes giving mass 4 and inertia 2 with mass_ 1 make scale 0.25, so inertia becomes 0.5 and the
// centre stays.
void Rigidbody2D::ApplyMass() {
  if (!body_) return;
  // Clears any earlier override first, so the scale is measured against the shapes and not against
  // the last mass set.
  body_->ResetMassData();
  if (type_ != RigidbodyType2D::Dynamic || useAutoMass_) return;
  b2MassData md;
  body_->GetMassData(&md);
  // No area (no shapes, or only lines): Box2D already gave it a unit mass; use ours.
  float scale = md.mass > 0 ? mass_ / md.mass : 0;
  md.I = scale > 0 ? md.I * scale : 0;
  md.mass = mass_;
  if (scale <= 0) md.center = b2Vec2_zero;
  body_->SetMassData(&md);
}

// Only fills fields and pushes nothing to a live body. A bodyType that is an unknown name or
// number leaves the current type.
void Rigidbody2D::ReadSettings(SettingsReader& r) {
  if (r.Has("bodyType") && r.Raw("bodyType").is_string()) {
    std::string t = r.Raw("bodyType").get<std::string>();
    if (t == "Dynamic") type_ = RigidbodyType2D::Dynamic;
    else if (t == "Kinematic") type_ = RigidbodyType2D::Kinematic;
    else if (t == "Static") type_ = RigidbodyType2D::Static;
    else LogError("{}: unknown bodyType \"{}\" (Dynamic, Kinematic or Static)", name(), t);
  } else {
    int t = int(type_);
    if (r.Read("bodyType", t)) {
      if (t >= 0 && t <= 2) type_ = RigidbodyType2D(t);
      else LogError("{}: bodyType {} is out of range", name(), t);
    }
  }
  bool kin = false;
  // Read after bodyType, so true wins over it, while false changes nothing.
  if (r.Read("isKinematic", kin) && kin) type_ = RigidbodyType2D::Kinematic;
  r.Read("gravityScale", gravityScale_);
  float m = mass_;
  if (r.Read("mass", m)) {
    if (m > 0) mass_ = m;
    else LogError("{}: Rigidbody2D mass must be positive (got {})", name(), m);
  }
  r.Read("useAutoMass", useAutoMass_);
  r.Read("drag", drag_);
  r.Read("linearDrag", drag_);
  r.Read("angularDrag", angularDrag_);
  r.Read("simulated", simulated_);
  r.Read("fixedRotation", fixedRotation_);
  r.Read("freezeRotation", fixedRotation_);
  r.Read("velocity", velocity_);
  r.Read("angularVelocity", angularVelocity_);
}

}  // namespace yl
