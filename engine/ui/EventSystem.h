#pragma once
// The event system: each frame every pointer (each finger, else the mouse) is cast into the UI
// canvases and then into the world, and the pointer events go to what it hits, the way the
// well-known UI toolkits do it:
//   - a click needs the down and the up on the same object, and no drag in between;
//   - a drag begins only once the pointer has moved past the drag threshold from where it went
//     down (unless useDragThreshold is cleared in OnInitializePotentialDrag);
//   - a drop goes to the object under the pointer when it is released;
//   - each event goes to the nearest object up the hierarchy that handles it.
// The graphic caster is built in (every root canvas, front to back, honouring canvas groups,
// masks and raycastTarget). World casters are pluggable: any IRaycaster added with
// AddRaycaster, or a Physics2DRaycaster component (WorldRaycaster.h). UI hits sort before world
// hits. With the component disabled nothing is delivered at all.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

namespace yl {

class IRaycaster {
 public:
  virtual ~IRaycaster() = default;
  // Appends the hits at the pointer's position (any order; the event system sorts).
  virtual void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) = 0;
  // Lower goes first. UI canvases use 0; world casters 100 plus their camera depth.
  virtual int SortPriority() const { return 100; }
};

class EventSystem : public Component {
 public:
  int pixelDragThreshold = 10;
  // Scale the threshold with the screen (10 px on a 1080-pixel-high screen).
  bool scaleDragThreshold = true;
  bool sendNavigationEvents = true;
  float doubleClickTime = 0.3f;

  // The enabled event system (the latest enabled one); when none is enabled, the last one that
  // was, so it can be switched back on. Null when none exists.
  static EventSystem* current();

  float DragThreshold() const;
  // Every hit at the pointer's position, sorted front to back.
  void RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) const;
  std::vector<RaycastResult> RaycastAt(Vec2 screen) const;

  // Is the pointer over something that takes hits (any caster) / over a UI graphic?
  bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouseLeft) const;
  bool IsPointerOverUI(int pointerId = PointerEventData::kMouseLeft) const;
  // The pointer's data (null when it is not tracked).
  PointerEventData* GetPointerData(int pointerId);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* go);
  bool alreadySelecting() const { return selecting_; }

  // Pluggable casters (not owned). Physics2DRaycaster components add themselves.
  static void AddRaycaster(IRaycaster* r);
  static void RemoveRaycaster(IRaycaster* r);

  // One frame of pointer and navigation processing (the UI system calls it after input).
  void Process();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  PointerEventData& Data(int id, bool& created);
  void ProcessPointer(PointerEventData& e, bool pressed, bool released);
  void ProcessPress(PointerEventData& e);
  void ProcessRelease(PointerEventData& e, bool isTouch);
  void ProcessMove(PointerEventData& e);
  void ProcessDrag(PointerEventData& e);
  void HandleEnterExit(PointerEventData& e, GameObject* newEnter);
  void ProcessTouches();
  void ProcessMouse();
  void ProcessNavigation();
  void ClearPointer(PointerEventData& e);
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
  // Pointers forgotten while their events were being delivered (a handler switched the system
  // off): kept until the delivery is over, so the code delivering them never reads freed data.
  std::vector<std::unique_ptr<PointerEventData>> retired_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  std::vector<RaycastResult> raycastBuffer_;
  float lastMoveX_ = 0, lastMoveY_ = 0;
};

// Lays out canvases, runs the event system and draws the UI over the world (order 30).
class UISystem : public System {
 public:
  const char* Name() const override { return "ui"; }
  void Init() override;
  void BeginFrame() override;
  void LateUpdate() override;
  void Shutdown() override;
  int overlayOrder = 100;
  // Every canvas's layout: root canvases fitted to the screen, layout groups and fitters run,
  // rectangles written to their transforms.
  static void UpdateLayout();

 private:
  int overlay_ = -1;
};

}  // namespace yl
