#pragma once
// The managers the boot initialises: Init() makes them ready and sets IsInitDown.
class IManager {
 public:
  virtual ~IManager() = default;
  bool IsInitDown = false;
  virtual void Init() = 0;
};
