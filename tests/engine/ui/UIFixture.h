/*
 * Runs UI tests through the real engine loop: a test injects raw pointer input, advances frames,
 * then reads which handlers were told and in what order. The handler components append to one
 * string vector owned by the fixture, so events on different objects stay interleaved in arrival
 * order. SetUp fills the input, canvas and event system pointers that the helpers use, so those
 * helpers work only between SetUp and TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

// Writes every pointer event it gets into a shared log as "<object> <event>".
class PointerLog : public yl::Component,
                   public yl::IPointerEnterHandler,
                   public yl::IPointerExitHandler,
                   public yl::IPointerDownHandler,
                   public yl::IPointerUpHandler,
                   public yl::IPointerClickHandler,
                   public yl::IBeginDragHandler,
                   public yl::IDragHandler,
                   public yl::IEndDragHandler,
                   public yl::IDropHandler {
 public:
  // Not owned. While null, events still reach pointerIds but leave no text.
  std::vector<std::string>* log = nullptr;
  std::vector<int> pointerIds;
  // Both records are made in one place, so they keep the same order. A press on an object named
  // "A" gives the line "A down".
  void Note(const char* what, yl::PointerEventData& e) {
    pointerIds.push_back(e.pointerId);
    if (log) log->push_back(name() + " " + what);
  }
  void OnPointerEnter(yl::PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(yl::PointerEventData& e) override { Note("exit", e); }
  void OnPointerDown(yl::PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(yl::PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(yl::PointerEventData& e) override { Note("click", e); }
  void OnBeginDrag(yl::PointerEventData& e) override { Note("begindrag", e); }
  void OnDrag(yl::PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(yl::PointerEventData& e) override { Note("enddrag", e); }
  void OnDrop(yl::PointerEventData& e) override { Note("drop", e); }
};

// Takes only clicks.
class ClickLog : public yl::Component, public yl::IPointerClickHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerClick(yl::PointerEventData&) override {
    if (log) log->push_back(name() + " click");
  }
};

// A headless engine with the input and UI systems, a 1920x1080 screen (canvas scale 1), one
// canvas and an event system. Screen y runs down: a rectangle centred on the canvas at
// anchoredPosition (x, y) sits at screen (960 + x, 540 - y).
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::EngineOptions o;
    o.headless = true;
    yl::Engine::Get().Configure(o);
    yl::World::Get().Reset();
    yl::Time::Reset();
    yl::UIScreen::SetSizeOverride({1920, 1080});
    auto in = std::make_unique<yl::InputSystem>();
    // Taken before the move below, which hands ownership to the engine and leaves `in` empty.
    input = in.get();
    yl::Engine::Get().AddSystem(std::move(in));
    yl::Engine::Get().AddSystem(std::make_unique<yl::UISystem>());
    auto* cgo = yl::GameObject::Create("Canvas");
    canvas = cgo->AddComponent<yl::Canvas>();
    es = yl::GameObject::Create("EventSystem")->AddComponent<yl::EventSystem>();
    Step();
  }
  void TearDown() override {
    yl::Engine::Get().Shutdown();
    // The override is static, so it would carry over into later tests if it stayed set.
    yl::UIScreen::ClearSizeOverride();
  }
  // Game time advances by a fixed 1/60 s a frame, whatever the wall clock does: Step(3) is 0.05 s.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) yl::Engine::Get().Frame(1.f / 60.f);
  }
  // A rectangle with an image, centred at anchoredPosition `pos` of `parent` (the canvas if null).
  yl::GameObject* Box(const std::string& name, yl::Vec2 pos, yl::Vec2 size, yl::GameObject* parent = nullptr) {
    auto* go = yl::GameObject::Create(name, (parent ? parent : canvas->gameObject())->transform());
    auto* rt = go->AddComponent<yl::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<yl::Image>();
    return go;
  }
  PointerLog* Logged(yl::GameObject* go) {
    auto* p = go->AddComponent<PointerLog>();
    // The component keeps a pointer to the fixture's own vector, so it must not get events once
    // the fixture is gone.
    p->log = &log;
    return p;
  }
  // Tied to the 1920x1080 size set in SetUp. Canvas point (100, 50) gives screen (1060, 490).
  static yl::Vec2 Screen(yl::Vec2 canvasPos) { return {960 + canvasPos.x, 540 - canvasPos.y}; }

  void MouseMove(yl::Vec2 p) { input->Inject({yl::InputEventType::MouseMove, 0, 0, p}); }
  void MouseDown(yl::Vec2 p) { input->Inject({yl::InputEventType::MouseDown, 0, 0, p}); }
  void MouseUp(yl::Vec2 p) { input->Inject({yl::InputEventType::MouseUp, 0, 0, p}); }
  void Finger(yl::InputEventType t, int64_t id, yl::Vec2 p) { input->Inject({t, 0, id, p}); }
  // Press at `a`, move to `b` in `steps` frames, release there.
  void MouseDrag(yl::Vec2 a, yl::Vec2 b, int steps = 4) {
    MouseMove(a);
    MouseDown(a);
    Step();
    for (int i = 1; i <= steps; ++i) {
      // Starts at i = 1 because `a` was already sent, and ends exactly on `b`, so the release adds
      // no movement. From x = 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100.
      MouseMove(yl::Vec2::Lerp(a, b, float(i) / float(steps)));
      Step();
    }
    MouseUp(b);
    Step();
  }
  // Press and release are injected with no frame between them, so both are waiting when the next
  // frame runs.
  void Tap(yl::Vec2 p) {
    MouseMove(p);
    MouseDown(p);
    MouseUp(p);
    Step(3);
  }
  // Compares whole lines, so the object name has to be part of `line`.
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  int CountOf(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }

  yl::InputSystem* input = nullptr;
  yl::Canvas* canvas = nullptr;
  yl::EventSystem* es = nullptr;
  std::vector<std::string> log;
};
