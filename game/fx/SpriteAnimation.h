/*
 * Keeps frame lists, timing and playback state together for a component driven by OnUpdate. Start
 * registers it for updates and OnDestroy takes the registration back, so the two must stay paired.
 */
#pragma once
// Frame-by-frame picture animation on an image, raw image, sprite or mesh renderer.
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/core/MonoUpdateCenter.h"

class SpriteAnimation : public yl::Component, public IGameUpdateHandler {
 public:
  enum class RendererType { UIImage = 1, UIRawImage = 2, SpriteRenderer = 4, MeshRenderer = 8 };
  enum class UpdateType { EveryFrame = 0, CustomInterval = 1 };

  RendererType rendererType = RendererType::SpriteRenderer;
  UpdateType updateType = UpdateType::EveryFrame;
  // Raised by SetIndex with the index it was given, which may equal the frame count; the second
  // value is 0 there.
  yl::Event<int, float> OnAnimationPlayEvent;
  // Used with CustomInterval only, in the unit of OnUpdate's time step.
  float animaIntervalTime = 0.15f;
  bool autoPlay = true;
  float autoPlayDelayTimer = 0;
  bool isLoop = false;
  std::vector<yl::Sprite> animaSps;
  std::vector<yl::TexturePtr> animaTexs;
  yl::MyBindableEvent<> OnAnimaEnd;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;
  yl::Ref<yl::Renderer> meshRenderer;
  yl::Ref<yl::Image> image;
  yl::Ref<yl::RawImage> rawImage;
  bool IsPlaying = false;
  float intervalTimer = 0;
  bool isInit = false;
  // Length of the list in use, set by Bind and by the two list setters; an index that reaches it
  // ends or restarts the run.
  int TextureLength = 0;

  void Play(bool isReStart = false);
  void Stop(bool isToBase = false);
  void Pause() { IsPlaying = false; }
  void ForcePlayEnd();
  void SetSprites(std::vector<yl::Sprite> sps);
  void SetTextures(std::vector<yl::TexturePtr> texs);
  int Index() const { return index_; }
  void SetIndex(int i);

  void OnUpdate(float deltaTime) override;
  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  void OnDestroy() override { UnRegisterUpdate(); }
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Bind();
  void Show(int i);
  // Kept while paused, so Play(false) goes on from here.
  int index_ = 0;
};
