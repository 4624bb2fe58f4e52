#pragma once
// Depth scaling: things shrink as they rise into the distance. Between the two heights the uniform
// scale falls linearly from the near scale to the far one; beyond them it holds.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/driver/Driver.h"

class AI_Scale : public yl::Component, public yl::IDriverQueryable {
 public:
  struct MinMax {
    float min = 0, max = 1;
  };
  bool isUpdateScale = true;
  MinMax minMaxPos{0, 1}, minMaxScale{0.5f, 1};
  float scalerate = 0;
  bool IsPlayUpdate = true;

  // Scale change per unit of height, (scale max - scale min) / (pos max - pos min); 0 for a flat range.
  static float Rate(MinMax pos, MinMax scale);
  static float ScaleAt(float y, MinMax pos, MinMax scale, float rate);
  void Apply();

  void Start() override;
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;
  // "StopScale" / "StartScale".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};
