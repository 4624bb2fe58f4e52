/*
 * Lets one call recolour or switch many components under an object. Each group keeps a member list
 * that Collect builds from the object tree, and a ChildWatch that tells when the tree has changed.
 * The colour and state setters store the value in the group, then write it to what Members
 * returns, so a changed tree is collected again before the write. Awake must run first: it takes
 * the first snapshot of the tree, without which a list set in the scene would be replaced.
 */
#include "game/fx/RendererGroups.h"

#include <functional>

#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(SpriteRendererGroup);
YL_REGISTER_COMPONENT(MeshRendererGroup);
YL_REGISTER_COMPONENT(ColliderGroup);

namespace {
// Lists the tree depth first, each child before its own children, without t itself. The order is
// part of what ChildWatch compares.
void Descendants(const yl::Transform* t, std::vector<const yl::Transform*>& out) {
  for (const yl::Transform* c : t->children()) {
    out.push_back(c);
    Descendants(c, out);
  }
}

// Components of the object itself, plus those of every descendant when includeChild is set.
template <class T>
std::vector<yl::Ref<T>> Collect(const yl::GameObject* go, bool includeChild, bool includeInactive) {
  std::vector<yl::Ref<T>> out;
  if (!go) return out;
  std::function<void(const yl::GameObject*, bool)> walk = [&](const yl::GameObject* g, bool self) {
    // The starting object is exempt from the active test. An inactive descendant ends its whole
    // branch: if child A is inactive and has a child B, neither gives components.
    if (!self && !includeInactive && !g->activeInHierarchy()) return;
    for (T* c : g->GetComponents<T>()) out.emplace_back(c);
    if (!includeChild) return;
    for (const yl::Transform* ch : g->transform()->children()) walk(ch->gameObject(), false);
  };
  walk(go, true);
  return out;
}

// No argument means true; only the exact texts "false" and "0" mean false.
bool BoolArg(const std::vector<std::string>& args) {
  return args.empty() || (args[0] != "false" && args[0] != "0");
}
}  // namespace

namespace fx_detail {
bool ChildWatch::Changed(const yl::GameObject* go) {
  std::vector<const yl::Transform*> now;
  if (go) Descendants(go->transform(), now);
  // The saved pointers are compared, never followed, so they may outlast their transforms.
  // Reordered siblings count as a change; a component added to an existing child does not and
  // needs Rebuild.
  bool changed = first_ || now != seen_;
  first_ = false;
  seen_ = std::move(now);
  return changed;
}
}  // namespace fx_detail

// ---- SpriteRendererGroup ----

void SpriteRendererGroup::DeclareFields(yl::Fields& f) {
  f.Value("color", color);
  f.Value("enable", enable);
  f.Value("includeChild", includeChild);
  f.Refs("spriteRenderers", spriteRenderers);
}

void SpriteRendererGroup::Awake() {
  // The scene's list stands until the children change; an empty one is filled from the tree.
  bool fromScene = !spriteRenderers.empty();
  // Called for its side effect: it uses up the first-time true. Without it the first Members call
  // would rebuild and drop the scene's list.
  watch_.Changed(gameObject());
  if (!fromScene) Rebuild();
}

void SpriteRendererGroup::Rebuild() {
  // Inactive objects are included here, unlike in the other two groups, so hidden sprites get
  // colour and state writes as well.
  spriteRenderers = Collect<yl::SpriteRenderer>(gameObject(), includeChild, true);
}

// The reference is to the live list, which a later rebuild replaces, so don't hold it across
// changes of the tree.
const std::vector<yl::Ref<yl::SpriteRenderer>>& SpriteRendererGroup::Members() {
  if (watch_.Changed(gameObject())) Rebuild();
  return spriteRenderers;
}

void SpriteRendererGroup::SetIncludeChild(bool on) {
  includeChild = on;
  Rebuild();
}

void SpriteRendererGroup::WriteColor() {
  for (auto& r : Members())
    if (r) r->color = color;
}

void SpriteRendererGroup::SetColor(yl::Color c) {
  color = c;
  WriteColor();
}

void SpriteRendererGroup::SetEnable(bool on) {
  enable = on;
  for (auto& r : Members())
    if (r) r->SetEnabled(on);
}

// The alpha steps go through the stored colour, so the group's red, green and blue stay and each
// member's own alpha is overwritten. The lambdas capture a plain this, so the tween must not step
// after the group is gone.
yl::TweenPtr SpriteRendererGroup::DoFade(float endAlpha, float duration) {
  return yl::Tweens::To([this] { return color.a; },
                        [this](float a) {
                          color.a = a;
                          WriteColor();
                        },
                        endAlpha, duration)
      ->SetTarget(this);
}

yl::TweenPtr SpriteRendererGroup::DoColor(yl::Color end, float duration) {
  return yl::Tweens::To([this] { return color; },
                        [this](yl::Color c) {
                          color = c;
                          WriteColor();
                        },
                        end, duration)
      ->SetTarget(this);
}

bool SpriteRendererGroup::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetEnable" || action == "Enable") {
    SetEnable(BoolArg(args));
    return true;
  }
  if (action == "DoFade" && args.size() == 2) {
    try {
      // Both numbers are parsed before DoFade is entered, so bad text starts no tween.
      DoFade(std::stof(args[0]), std::stof(args[1]));
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  return false;
}

// ---- MeshRendererGroup ----

void MeshRendererGroup::DeclareFields(yl::Fields& f) {
  f.Value("includeChild", includeChild);
  f.Value("color", color);
  f.Refs("meshRenderers", meshRenderers);
}

void MeshRendererGroup::Awake() {
  bool fromScene = !meshRenderers.empty();
  watch_.Changed(gameObject());
  if (!fromScene) Rebuild();
}

void MeshRendererGroup::Rebuild() {
  // Descendants inactive at this moment are left out. Activating one later does not change the
  // watched tree, so it joins at the next rebuild.
  meshRenderers = Collect<yl::SkeletonAnimation>(gameObject(), includeChild, false);
}

const std::vector<yl::Ref<yl::SkeletonAnimation>>& MeshRendererGroup::Members() {
  if (watch_.Changed(gameObject())) Rebuild();
  return meshRenderers;
}

void MeshRendererGroup::SetIncludeChild(bool on) {
  includeChild = on;
  Rebuild();
}

void MeshRendererGroup::WriteColor() {
  for (auto& r : Members()) {
    if (!r) continue;
    yl::MaterialPropertyBlock block;
    // The present block is read first so that its other values are kept when it is set again with
    // the new colour.
    r->GetPropertyBlock(block);
    block.SetColor("_Color", color);
    r->SetPropertyBlock(block);
  }
}

void MeshRendererGroup::SetColor(yl::Color c) {
  color = c;
  WriteColor();
}

yl::TweenPtr MeshRendererGroup::DoFade(float endAlpha, float duration) {
  return yl::Tweens::To([this] { return color.a; },
                        [this](float a) {
                          color.a = a;
                          WriteColor();
                        },
                        endAlpha, duration)
      ->SetTarget(this);
}

// ---- ColliderGroup ----

void ColliderGroup::DeclareFields(yl::Fields& f) {
  f.Value("colliderType", colliderType);
  f.Value("enable", enable);
  f.Value("includeChild", includeChild);
  f.Value("isTrigger", isTrigger);
  f.Refs("collider2Ds", collider2Ds);
}

void ColliderGroup::Awake() {
  bool fromScene = !collider2Ds.empty();
  watch_.Changed(gameObject());
  if (!fromScene) Rebuild();
}

void ColliderGroup::Rebuild() { collider2Ds = Collect<yl::Collider2D>(gameObject(), includeChild, false); }

const std::vector<yl::Ref<yl::Collider2D>>& ColliderGroup::Members() {
  if (watch_.Changed(gameObject())) Rebuild();
  return collider2Ds;
}

void ColliderGroup::SetIncludeChild(bool on) {
  includeChild = on;
  Rebuild();
}

void ColliderGroup::SetEnable(bool on) {
  enable = on;
  // The flag is stored before this test, so Enable() reports the request for a 3D group too.
  if (colliderType != ColliderType::Collider_2D) return;
  for (auto& c : Members())
    if (c) c->SetEnabled(on);
}

void ColliderGroup::SetIsTrigger(bool on) {
  isTrigger = on;
  if (colliderType != ColliderType::Collider_2D) return;
  for (auto& c : Members())
    if (c) c->SetIsTrigger(on);
}

bool ColliderGroup::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetEnable" || action == "Enable") {
    SetEnable(BoolArg(args));
    return true;
  }
  if (action == "SetIsTrigger" || action == "IsTrigger") {
    SetIsTrigger(BoolArg(args));
    return true;
  }
  return false;
}
