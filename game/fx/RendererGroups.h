#pragma once
// Treat the sprites, skeleton meshes or colliders of one object (and, by default, of all its
// descendants) as one: fade, tint, switch on and off, make triggers. The member lists come from
// the scene and are rebuilt when IncludeChild is set or the object's children change.
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

namespace fx_detail {
// Remembers the object's descendant tree so a change of children can be noticed.
class ChildWatch {
 public:
  // True when the tree differs from the one seen last time (always true the first time).
  bool Changed(const yl::GameObject* go);

 private:
  std::vector<const yl::Transform*> seen_;
  bool first_ = true;
};
}  // namespace fx_detail

class SpriteRendererGroup : public yl::Component {
 public:
  // Scene settings.
  yl::Color color = yl::Color::White();
  bool enable = true;
  bool includeChild = true;
  std::vector<yl::Ref<yl::SpriteRenderer>> spriteRenderers;

  yl::Color Color() const { return color; }
  void SetColor(yl::Color c);
  bool Enable() const { return enable; }
  void SetEnable(bool on);
  bool IncludeChild() const { return includeChild; }
  void SetIncludeChild(bool on);

  // Tweens of the stored colour; every step writes it to all members (target: this group).
  yl::TweenPtr DoFade(float endAlpha, float duration);
  yl::TweenPtr DoColor(yl::Color end, float duration);

  // The members now (rebuilt first if the children changed).
  const std::vector<yl::Ref<yl::SpriteRenderer>>& Members();
  void Rebuild();

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  // "SetEnable" [bool], "DoFade" [alpha, seconds].
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void WriteColor();
  fx_detail::ChildWatch watch_;
};

// Tints skeleton meshes through their property blocks ("_Color"), leaving shared materials alone.
class MeshRendererGroup : public yl::Component {
 public:
  bool includeChild = true;
  yl::Color color = yl::Color::White();
  std::vector<yl::Ref<yl::SkeletonAnimation>> meshRenderers;

  yl::Color Color() const { return color; }
  void SetColor(yl::Color c);
  bool IncludeChild() const { return includeChild; }
  void SetIncludeChild(bool on);
  yl::TweenPtr DoFade(float endAlpha, float duration);

  const std::vector<yl::Ref<yl::SkeletonAnimation>>& Members();
  void Rebuild();

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;

 private:
  void WriteColor();
  fx_detail::ChildWatch watch_;
};

enum class ColliderType { Collider_2D = 0, Collider_3D = 1 };

// The world has 2D physics only, so a group of 3D colliders has no members here; switching it
// leaves every 2D collider as it is.
class ColliderGroup : public yl::Component {
 public:
  ColliderType colliderType = ColliderType::Collider_2D;
  bool enable = true;
  bool includeChild = true;
  bool isTrigger = false;
  std::vector<yl::Ref<yl::Collider2D>> collider2Ds;

  bool Enable() const { return enable; }
  void SetEnable(bool on);
  bool IncludeChild() const { return includeChild; }
  void SetIncludeChild(bool on);
  bool IsTrigger() const { return isTrigger; }
  void SetIsTrigger(bool on);

  const std::vector<yl::Ref<yl::Collider2D>>& Members();
  void Rebuild();

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  fx_detail::ChildWatch watch_;
};
