#pragma once
// Lets a scene that normally follows the boot be opened on its own (--scene 00_4StageSelect,
// --scene 01_Rumeng): when no boot ran before it, it builds the app-wide managers from a template
// and boots them as the boot scene would (configuration, packages, the default user's save, the
// character library, audio), then the overlay UI with its root, dialogue and tip panels. Its
// object must come first in the scene so the rest of the scene wakes up with all of that in place.
// After a real boot it only checks that the UI root has its handbook.
#include <string>

#include "engine/core/Object.h"

class SceneStandIn : public yl::Component {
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
