/*
 * Scene lookups and the fading of skeleton meshes. Two of the colour routines write "_Color" into
 * the renderer's property block, while the last one changes the material itself.
 */
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/core/GameManager.h"

std::string GameUtility::GetCurrentSceneName() {
  // With no active scene the name is empty.
  auto* s = yl::World::Get().ActiveScene();
  return s ? s->name() : std::string();
}

void GameUtility::LoadScene(const std::string& sceneName) { yl::World::Get().LoadScene(sceneName); }

yl::TweenPtr GameUtility::FadeSkelMeshRenderer(yl::Renderer* meshRenderer, float startValue, float endValue,
                                               float duration, bool isDisable) {
  yl::Color c = meshRenderer->sharedMaterial() ? meshRenderer->sharedMaterial()->GetColor("_Color")
                                               : yl::Color::White();
  yl::MaterialPropertyBlock block;
  // The current block is read before "_Color" is set, so that writing it back keeps the block's
  // other properties.
  meshRenderer->GetPropertyBlock(block);
  block.SetColor("_Color", {c.r, c.g, c.b, startValue});
  meshRenderer->SetPropertyBlock(block);
  // The callbacks hold this reference rather than the raw pointer and test it on each use, since
  // the renderer may be destroyed before the tween ends.
  yl::Ref<yl::Renderer> target(meshRenderer);
  auto tween = yl::Tweens::Float(startValue, endValue, duration, [target, c](float v) {
    yl::Renderer* r = target.Get();
    if (!r) return;
    yl::MaterialPropertyBlock b;
    r->GetPropertyBlock(b);
    // Colour scales along with alpha: for c = (1, 0.8, 0.6) and v = 0.5 this writes (0.5, 0.4,
    // 0.3, 0.5).
    b.SetColor("_Color", {v * c.r, v * c.g, v * c.b, v});
    r->SetPropertyBlock(b);
  });
  tween->SetEase(yl::Ease::Linear)->SetTarget(meshRenderer);
  if (isDisable)
    tween->OnComplete([target] {
      if (yl::Renderer* r = target.Get()) r->gameObject()->SetActive(false);
    });
  return tween;
}

void GameUtility::SetSkelMeshRendererColor(yl::Renderer* meshRenderer, yl::Color color) {
  yl::MaterialPropertyBlock block;
  meshRenderer->GetPropertyBlock(block);
  block.SetColor("_Color", color);
  meshRenderer->SetPropertyBlock(block);
}

void GameUtility::FadeSkelMeshRendererUpdate(yl::Renderer* meshRenderer, float alpha) {
  const auto& m = meshRenderer->material();
  if (!m) return;
  m->SetColor("_Color", m->GetColor("_Color").WithAlpha(alpha));
}
