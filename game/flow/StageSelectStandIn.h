#pragma once
// Lets the stage scene be opened on its own (--scene 00_4StageSelect): when no boot ran before
// it, it builds the managers and the overlay UI from templates, as after a desktop login, and
// puts the handbook under the UI root when the root has none. After a real boot it does nothing
// but the handbook check.
#include <string>

#include "engine/core/Object.h"

class StageSelectStandIn : public yl::Component {
 public:
  std::string bootTemplate = "stages/standalone_boot";
  std::string uiTemplate = "ui/ui_root";
  std::string handbookTemplate = "handbook/handbook";
  std::string userID = "yl123";

  void Awake() override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  void EnsureHandbook();
};
