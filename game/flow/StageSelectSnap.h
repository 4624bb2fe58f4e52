#pragma once
// The stage list's horizontal snapping: next to a ScrollRect, it glides to whole items, scales
// items by their distance from the centre and reports the item it moved to. Items are numbered
// from 1 in NavigationIndex, as the stage flow counts them.
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/driver/Driver.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/HermiteCurve.h"

class StageSelectSnap : public yl::Component,
                        public yl::IBeginDragHandler,
                        public yl::IEndDragHandler,
                        public yl::IDriverQueryable {
 public:
  yl::Event<int> OnNavgationEvent;
  float snapTime = 0.5f;
  bool isUpdateScale = true;
  HermiteCurve scaleCurveNormal;

  void Init();
  void NavigationIndex(int n);
  void NavigationIndexImmediate(int n);
  void StopSnap() { snapTimer_ = 0; }
  int ItemsCount() const { return itemsCount_; }
  int TargetIndex() const { return targetMoveIndex_; }
  // The item nearest to a normalised scroll position (the lowest index on ties).
  int NearestIndex(float pos) const;
  float ItemPosition(int index) const;

  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnEndDrag(yl::PointerEventData& e) override;
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::ScrollRect* Scroll();
  void UpdateScale();
  int itemsCount_ = 0, targetMoveIndex_ = 0;
  std::vector<float> itemPrecents_;
  float snapTimer_ = 0, currScrollPos_ = 0, lastPos_ = -1;
  float centerPosX_ = 0, itemPosXLength_ = 1;
  yl::TimerHandle timer_;
};
