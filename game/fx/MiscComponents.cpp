/*
 * Registers three small scene components, two of them driven by named actions. Settings may name
 * the target; otherwise Awake falls back to a component on the same object, and a recognised
 * action ends in a typed method that changes that target. The sorting values work differently:
 * they reach the renderer only when ApplyToRenderer is called.
 */
#include "game/fx/MiscComponents.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(SkelMatSwap);
YL_REGISTER_COMPONENT(Misc_SetCollider);
YL_REGISTER_COMPONENT(MeshRendererEditor);

void SkelMatSwap::ReadSettings(yl::SettingsReader& r) { r.ReadRef("skeletonAnimation", skeletonAnimation); }

void SkelMatSwap::Awake() {
  if (!skeletonAnimation) skeletonAnimation = GetComponent<yl::SkeletonAnimation>();
  // Must be read before the first swap, because ChangeToMat(nullptr) needs it to find the way
  // back.
  if (skeletonAnimation) baseMat = skeletonAnimation->sharedMaterial();
  else LLog::LogError(fmt::format("SkelMatSwap: {} 上没有骨骼动画", gameObject()->name()));
  currentMat = baseMat;
}

void SkelMatSwap::ChangeToMat(yl::MaterialPtr mat) {
  if (!skeletonAnimation) return;
  currentMat = mat ? std::move(mat) : baseMat;
  skeletonAnimation->SetSharedMaterial(currentMat);
}

bool SkelMatSwap::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ChangeToMat" && args.size() == 1) {
    // A null result from Get takes the same path as ChangeToBaseMat, and the action still counts
    // as handled.
    ChangeToMat(yl::Materials::Get(args[0]));
    return true;
  }
  if (action == "ChangeToBaseMat") {
    ChangeToMat(nullptr);
    return true;
  }
  return false;
}

void Misc_SetCollider::ReadSettings(yl::SettingsReader& r) { r.ReadRef("boxCollider", boxCollider); }

void Misc_SetCollider::Awake() {
  if (!boxCollider) boxCollider = GetComponent<yl::BoxCollider2D>();
}

void Misc_SetCollider::SetSizeWidth(float width) {
  if (!boxCollider) {
    LLog::LogError(fmt::format("Misc_SetCollider: {} 上没有 BoxCollider2D", gameObject()->name()));
    return;
  }
  boxCollider->SetSize({width, boxCollider->size().y});
}

bool Misc_SetCollider::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "SetSizeWidth" || args.size() != 1) return false;
  // std::stof throws on text that is no number or is out of range; the action is then reported as
  // not handled and the width stays.
  try {
    SetSizeWidth(std::stof(args[0]));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void MeshRendererEditor::DeclareFields(yl::Fields& f) {
  f.Value("m_sortingLayer", m_sortingLayer);
  f.Value("m_orderInLayer", m_orderInLayer);
}

void MeshRendererEditor::ApplyToRenderer() {
  if (auto* rend = GetComponent<yl::Renderer>()) {
    rend->sortingLayerName = m_sortingLayer;
    rend->sortingOrder = m_orderInLayer;
  }
}
