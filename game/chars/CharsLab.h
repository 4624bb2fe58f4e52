#pragma once
// The panel's test bench: a world object that gives its character on a long press and takes it
// back when the glyph is dragged out, and a script that hands characters out at start and on a
// key, so the mechanic can be played without a chapter.
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "engine/driver/Driver.h"
#include "game/chars/CharPanelHooks.h"

class LabCharObject : public CharHolder, public yl::IPointerDownHandler, public yl::IPointerUpHandler {
 public:
  float longClickTimer = 0.6f;

  void Show(bool isRigidSimulated) override;
  void Hide(float duration) override;

  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  void Awake() override;
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  yl::Routine Press();
  yl::RoutineId press_ = 0;
  bool pressing_ = false;
};

class CharsLabScript : public yl::Component, public yl::IDriverQueryable {
 public:
  std::vector<std::string> startChars{"笋", "毡", "桌"};
  std::string giveKey = "G";   // hands startChars out again
  std::string fillKey = "F";   // fills the strip with fillCount copies of the start characters
  int fillCount = 30;
  std::string extraKey = "R";  // hands extraChars out (rare characters, for the dictionary)
  std::vector<std::string> extraChars;
  std::string saveUser = "chars_lab";

  void GiveAll();
  void Fill(int n);
  bool Ready() const { return ready_; }

  void Start() override;
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;
  // "spz": the save record's rare characters, comma-joined ("-" when none).
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Routine Boot();
  bool ready_ = false;
};
