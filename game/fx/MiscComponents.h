#pragma once
// One-purpose helpers beside the groups: a skeleton material swap, a box collider width setter and
// the sorting values a scene editor applies to a mesh renderer.
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"

// Draws the skeleton with another material in place of the one it had when created.
class SkelMatSwap : public yl::Component {
 public:
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;  // the object's own when not set
  yl::MaterialPtr baseMat;
  yl::MaterialPtr currentMat;

  // Null goes back to the base material.
  void ChangeToMat(yl::MaterialPtr mat);

  void ReadSettings(yl::SettingsReader& r) override;
  void Awake() override;
  // "ChangeToMat" [material name]; "ChangeToBaseMat".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

class Misc_SetCollider : public yl::Component {
 public:
  yl::Ref<yl::BoxCollider2D> boxCollider;  // the object's own when not set

  // New width, same height.
  void SetSizeWidth(float width);

  void ReadSettings(yl::SettingsReader& r) override;
  void Awake() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

// Editor aid: the sorting layer and order to put on the object's mesh renderer when edited in a
// scene editor. The values are kept in the scene file; nothing happens while the game runs.
class MeshRendererEditor : public yl::Component {
 public:
  std::string m_sortingLayer;
  int m_orderInLayer = 0;

  // What the editor calls after an edit.
  void ApplyToRenderer();

  void DeclareFields(yl::Fields& f) override;
};
