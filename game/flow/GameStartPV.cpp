/*
 * Plays an opening film with a skip button and then loads the next scene. Start either passes
 * straight on, when the preference is already set, or plays the film and builds the button a frame
 * later. The film's end, the button and the desktop keys meet in Finish, which stores the
 * preference and calls Go with SceneAfter's choice. finished_ lets that happen once.
 */
#include "game/flow/GameStartPV.h"

#include "game/ui/UGUIExtension.h"

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(GameStartPV);

namespace {
// Half rounds to the even neighbour, as the size rule asks.
int RoundHalfEven(float v) { return int(std::nearbyint(v)); }
}  // namespace

// Sizes scale with the width against 1920 and are then clamped. 1920 x 1080 with viewportY 0 and
// base font 25 gives font 25 and a 150 x 50 button at (1770, 1030). At 960 x 540 the scaled 75 x
// 25 is raised to 130 x 40 and the font to 25, at (830, 500).
GameStartPV::ButtonRect GameStartPV::Layout(float screenW, float screenH, float viewportY, int baseFontSize) {
  const float s = screenW / 1920.f;
  ButtonRect r{};
  r.fontSize = std::clamp(RoundHalfEven(s * float(baseFontSize)), 25, 50);
  r.width = std::clamp(s * 150.f, 130.f, 300.f);
  r.height = std::clamp(s * 50.f, 40.f, 100.f);
  r.x = screenW - r.width;
  r.y = screenH - r.height - viewportY * screenH;
  return r;
}

void GameStartPV::ReadSettings(yl::SettingsReader& r) {
  r.Read("newPlayerScene", newPlayerScene);
  r.Read("fallbackScene", fallbackScene);
  r.ReadRef("mediaPlayer", mediaPlayer);
  r.ReadRef("m_camera", m_camera);
  r.ReadRef("screen", screen);
  r.Read("kStartPV", kStartPV);
  r.Read("fontSize", fontSize);
}

std::string GameStartPV::SceneAfter() const {
  auto exists = [](const std::string& s) {
    return !s.empty() && yl::Files::Exists(yl::World::Get().ScenePath(s));
  };
  // With neither file present the wanted scene's name is returned, so Go's error names that one
  // and not the fallback.
  if (exists(newPlayerScene) || !exists(fallbackScene)) return newPlayerScene;
  return fallbackScene;
}

void GameStartPV::Go(const std::string& scene) {
  if (scene.empty() || !yl::Files::Exists(yl::World::Get().ScenePath(scene))) {
    LLog::LogError("GameStartPV: 没有场景 " + scene + ", 停在片头");
    return;
  }
  if (auto* gm = GameManager::Ins()) gm->LoadScene(scene);
  else yl::World::Get().LoadScene(scene);
}

void GameStartPV::Start() {
  // Seen once per installation: later runs pass straight through.
  if (yl::Prefs::GetInt(kStartPV, 0) != 0) {
    // Set before Go, so Update, Skip and Finish do nothing more even if the scene cannot be
    // loaded.
    finished_ = true;
    Go(SceneAfter());
    return;
  }
  yl::VideoPlayer* film = mediaPlayer.Get();
  if (!film || !film->isPrepared()) {
    LLog::LogError("GameStartPV: 片头视频无法播放");
    // A film that cannot play goes the same way as one that ended: preference stored, next scene
    // loaded.
    Finish();
    return;
  }
  endListener_ = film->onEnd.Listen([this](yl::VideoPlayer*) { Finish(); });
  if (yl::RawImage* img = screen.Get()) img->texture = film->texture();
  film->Play();
  StartRoutine(this, BuildButton());
}

void GameStartPV::Update() {
  if (!isGUI || finished_ || !uiutil::IsDesktop()) return;
  if (yl::Input::GetKeyDown(SDLK_ESCAPE) || yl::Input::GetKeyDown(SDLK_SPACE)) Skip();
}

void GameStartPV::OnDestroy() {
  endListener_.Reset();
  skipListener_.Reset();
}

yl::Routine GameStartPV::BuildButton() {
  co_await yl::NextFrame();
  // The film may have ended during that frame, and then no button is wanted.
  if (finished_) co_return;
  yl::Vec2 size = m_camera ? m_camera->ScreenSize() : yl::Vec2{1920, 1080};
  // Our cameras always cover the whole screen, so the viewport starts at the bottom.
  ButtonRect r = Layout(size.x, size.y, 0.f, fontSize);

  yl::GameObject* root = yl::GameObject::Create("SkipPV", transform());
  root->AddComponent<yl::RectTransform>();
  auto* canvas = root->AddComponent<yl::Canvas>();
  // One canvas unit is one pixel, so Layout's numbers can be used as they are.
  canvas->scaleMode = yl::CanvasScaleMode::ConstantPixelSize;
  canvas->constantScaleFactor = 1;
  canvas->sortingOrder = 1000;

  yl::GameObject* go = yl::GameObject::Create("Skip Button", root->transform());
  auto* rt = go->AddComponent<yl::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  // Layout measures y downward from the top while the anchored position grows upward, so y = 1030
  // becomes -1030.
  rt->SetAnchoredPosition({r.x, -r.y});
  rt->SetSizeDelta({r.width, r.height});
  auto* bg = go->AddComponent<yl::Image>();
  bg->color = {0.1f, 0.1f, 0.1f, 0.5f};
  auto* button = go->AddComponent<yl::Button>();

  yl::GameObject* labelGo = yl::GameObject::Create("Label", go->transform());
  labelGo->AddComponent<yl::RectTransform>()->Stretch();
  auto* label = labelGo->AddComponent<yl::Text>();
  label->SetText(SkipText);
  label->SetFontSize(r.fontSize);
  label->style.italic = true;
  label->alignment = yl::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  label->color = yl::Color::White();

  // Only the text changes with the pointer: half-transparent, opaque while hovered.
  button->targetGraphic = label;
  button->colors.normalColor = {1, 1, 1, 0.5f};
  button->colors.pressedColor = {1, 1, 1, 0.5f};
  button->colors.highlightedColor = {1, 1, 1, 1};
  button->colors.selectedColor = {1, 1, 1, 0.5f};
  skipListener_ = button->onClick.Listen([this] { Skip(); });
  buttonRoot_ = root;
  button_ = button;
  // Set last, because Update accepts the skip keys from here on.
  isGUI = true;
}

void GameStartPV::Skip() {
  if (finished_) return;
  // If stopping the film raises its end event, Finish runs from there and the call below returns
  // at once.
  if (yl::VideoPlayer* film = mediaPlayer.Get()) film->Stop();
  Finish();
}

void GameStartPV::Finish() {
  if (finished_) return;
  finished_ = true;
  isGUI = false;
  if (buttonRoot_) buttonRoot_->SetActive(false);
  yl::Prefs::SetInt(kStartPV, 1);
  yl::Prefs::Save();
  Go(SceneAfter());
}

bool GameStartPV::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isGUI") {
    out = isGUI ? "true" : "false";
    return true;
  }
  if (name == "finished") {
    out = finished_ ? "true" : "false";
    return true;
  }
  return false;
}
