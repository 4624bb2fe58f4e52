/*
 * Implements the object tree: transforms link parents and children, game objects own components,
 * and components receive Awake, OnEnable and OnDisable as their effective state changes. Switching
 * an object on or off and moving it to another parent both compare the hierarchy state before and
 * after, then bring the whole affected subtree in line. While World::building is above 0, these
 * callbacks are held back and only the flags and links change. World-space values are computed on
 * request by walking up the parents.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace yl {

// ---- Component ----

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string kEmpty;
  return go_ ? go_->name() : kEmpty;
}

bool Component::IsActiveAndEnabled() const { return enabled_ && go_ && IsAlive() && go_->activeInHierarchy(); }

// On an inactive object, or during building, only the flag changes; ActivateComponent reads it
// when the object becomes active. enabledCalled_ pairs the callbacks, so OnDisable runs only after
// an OnEnable.
void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!go_ || !go_->activeInHierarchy() || World::building > 0) return;
  if (on) {
    if (!awoken_) { awoken_ = true; Awake(); }
    // enabled_ is read again because Awake may have switched the component off.
    if (enabled_ && !enabledCalled_) { enabledCalled_ = true; OnEnable(); }
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

// ---- Transform ----

Affine Transform::WorldMatrix() const {
  Affine m = LocalMatrix();
  // Each parent goes on the left because the right-hand matrix acts first, so a point passes from
  // local space outwards to the root.
  for (Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  Affine m = WorldMatrix();
  float z = localPos_.z;
  // Depth is a plain sum up the chain, untouched by parent scale or rotation: a child at z 1 under
  // a parent at z 5 is at 6.
  for (Transform* p = parent_; p; p = p->parent_) z += p->localPos_.z;
  return {m.tx, m.ty, z};
}

void Transform::SetPosition(Vec3 p) {
  if (!parent_) { localPos_ = p; return; }
  // If the parent's matrix cannot be inverted, Inverse gives identity and the world x and y are
  // stored as local ones.
  Vec2 l = parent_->WorldMatrix().Inverse().Apply(p.xy());
  localPos_ = {l.x, l.y, p.z - parent_->position().z};
}

Vec3 Transform::eulerAngles() const {
  Vec3 e = localRot_;
  for (Transform* p = parent_; p; p = p->parent_) e += p->localRot_;
  return e;
}

void Transform::SetEulerAngles(Vec3 e) { localRot_ = parent_ ? e - parent_->eulerAngles() : e; }

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
  return s;
}

bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == t) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // IsChildOf also accepts the transform itself, so this stops self-parenting as well. A cycle
  // would make the loops that walk up the parents run forever.
  if (p && p->IsChildOf(this)) {
    LogError("SetParent: {} cannot become a child of its own descendant", name());
    return;
  }
  GameObject* go = gameObject();
  auto SetSceneRec = [](Transform* root, Scene* s) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->gameObject()->scene_ = s;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  };
  // The active state and world pose must be taken before the links change, since both depend on
  // the old parents.
  bool wasActive = go->activeInHierarchy();
  Vec3 wp = position(), we = eulerAngles(), ws = lossyScale();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else if (go->scene_) {
    std::erase(go->scene_->roots_, go);
  }
  parent_ = p;
  GameObject::HierarchyChanged();
  if (p) {
    p->children_.push_back(this);
    SetSceneRec(this, p->gameObject()->scene_);
  } else {
    // A detached object stays in its scene as a root; one without a scene joins the active scene,
    // if there is one.
    Scene* s = go->scene_ ? go->scene_ : World::Get().ActiveScene();
    SetSceneRec(this, s);
    if (s) s->roots_.push_back(go);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetEulerAngles(we);
    Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    // Under a parent scale near zero the world scale is kept as the local one. Otherwise world
    // scale 2 under a parent of scale 4 gives 0.5.
    auto div = [](float a, float b) { return std::fabs(b) < 1e-6f ? a : a / b; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  if (World::building == 0) go->PropagateActive(wasActive);
}

// Walks down one name per '/' part, taking the first living child that matches at each level:
// "a/b" finds child b of child a. An empty part, as in "a/" or an empty path, looks for a child
// with an empty name.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name() == part && c->IsAlive()) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (parent_) {
    auto it = std::find(list.begin(), list.end(), this);
    return int(it - list.begin());
  }
  auto* s = gameObject()->scene_;
  if (!s) return 0;
  auto it = std::find(s->roots_.begin(), s->roots_.end(), gameObject());
  return int(it - s->roots_.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (parent_) {
    auto& v = parent_->children_;
    std::erase(v, this);
    // The range is taken after the removal, so the largest index means last: among three siblings,
    // 1 << 30 becomes 2.
    i = std::clamp(i, 0, int(v.size()));
    v.insert(v.begin() + i, this);
  } else if (auto* s = gameObject()->scene_) {
    auto& v = s->roots_;
    std::erase(v, gameObject());
    i = std::clamp(i, 0, int(v.size()));
    v.insert(v.begin() + i, gameObject());
  }
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() {
  // Runs before the component list is destroyed, so every component is already marked dead when
  // the first of their destructors runs.
  for (auto& c : components_) c->life_->alive = false;
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  return World::Get().CreateObject(name, parent);
}

bool GameObject::activeInHierarchy() const {
  // The cached answer holds while the generations match, so code that changes activeSelf_ or a
  // parent link must call HierarchyChanged before asking again.
  if (activeGeneration_ == hierarchyGeneration_) return activeCached_;
  Transform* p = transform_ ? transform_->parent() : nullptr;
  bool on = activeSelf_ && (!p || p->gameObject()->activeInHierarchy());
  activeGeneration_ = hierarchyGeneration_;
  activeCached_ = on;
  return on;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* p = c.get();
  p->go_ = this;
  components_.push_back(std::move(c));
  ForgetLookups();
  World::Get().RegisterComponent(p);
  // Activation comes last because Awake may use the owner, the component list or the world, which
  // must already know the component.
  if (World::building == 0 && activeInHierarchy()) ActivateComponent(p);
}

Component* GameObject::AddComponentByName(const std::string& typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) {
    LogError("{}: unknown component type \"{}\"", name_, typeName);
    return nullptr;
  }
  Component* p = c.get();
  Attach(std::move(c));
  return p;
}

void GameObject::ActivateComponent(Component* c) {
  if (!c->IsAlive()) return;
  // Awake runs once in a component's life, even if the component is disabled; only OnEnable
  // depends on the flag.
  if (!c->awoken_) { c->awoken_ = true; c->Awake(); }
  // Everything is checked again because Awake may have destroyed or disabled the component, or
  // deactivated its object.
  if (c->IsAlive() && c->enabled_ && !c->enabledCalled_ && activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void GameObject::SetActive(bool on) {
  if (on == activeSelf_) return;
  // Under an inactive parent this is false before and after, so PropagateActive returns without
  // calling anything.
  bool was = activeInHierarchy();
  activeSelf_ = on;
  HierarchyChanged();
  if (World::building == 0) PropagateActive(was);
}

// Brings components in line with the object's (new) hierarchy state.
void GameObject::PropagateActive(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  // Children that are inactive themselves do not change state.
  std::vector<GameObject*> changed;
  // The subtree is collected before any callback runs, so callbacks that rearrange children do not
  // disturb the walk. Children are pushed in reverse so that they come off the stack in sibling
  // order, after their parent.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g != this && !g->activeSelf_) continue;
    changed.push_back(g);
    for (auto it = g->transform_->children().rbegin(); it != g->transform_->children().rend(); ++it)
      stack.push_back((*it)->gameObject());
  }
  for (GameObject* g : changed) {
    // Index loop: a component may add another while it wakes.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (now) {
        g->ActivateComponent(c);
      } else {
        if (c->enabledCalled_) { c->enabledCalled_ = false; c->OnDisable(); }
        // Routines stop for disabled components too, not only for those that get OnDisable.
        StopAllRoutines(c);
      }
    }
  }
}

// SetActive is handled here, and without an argument it switches the object on. Other actions go
// to the components in order until one accepts.
bool GameObject::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetActive") {
    SetActive(args.empty() || (args[0] != "false" && args[0] != "0"));
    return true;
  }
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]->IsAlive() && components_[i]->InvokeAction(action, args)) return true;
  LogWarn("{}: no component handles action \"{}\"", name_, action);
  return false;
}

void Destroy(GameObject* go) {
  if (go) World::Get().MarkDestroy(go);
}
void Destroy(Component* c) {
  if (c) World::Get().MarkDestroy(c);
}
void DestroyImmediate(GameObject* go) {
  if (go) World::Get().DestroyNow(go);
}

// The default applies only when the argument is absent; a present value other than "true" or "1"
// is false.
bool ActionFlag(const std::vector<std::string>& args, size_t i, bool def) {
  return i < args.size() ? (args[i] == "true" || args[i] == "1") : def;
}

float ActionNumber(const std::vector<std::string>& args, size_t i, float def) {
  if (i >= args.size()) return def;
  try {
    // stof stops at the first character that does not fit, so "3.5px" gives 3.5; text with no
    // leading number, or a number out of range, throws and yields the default.
    return std::stof(args[i]);
  } catch (...) {
    return def;
  }
}

}  // namespace yl
