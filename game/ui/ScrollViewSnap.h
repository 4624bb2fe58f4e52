#pragma once
// Next to a horizontal scroll view: after a drag the list glides to a whole item (or, page by
// page, to the neighbouring one), items are scaled by their distance from the centre through a
// curve, and the item it moved to is reported (0-based; NavigationIndex counts from 1). A wheel
// notch moves one item. With centerItems the content's side padding follows the view's width, so
// the first and last items can stand in the middle at any window size.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/driver/Driver.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/HermiteCurve.h"

class ScrollViewSnap : public yl::Component,
                       public yl::IBeginDragHandler,
                       public yl::IEndDragHandler,
                       public yl::IScrollHandler {
 public:
  yl::Event<int> OnNavgationEvent;
  float snapTime = 0.5f;
  bool isUpdateScale = true;
  HermiteCurve scaleCurveNormal;  // distance from the centre (0..1 of the list's span) -> scale
  bool isCustom = false;          // page by page: one drag moves one item
  bool centerItems = false;       // side padding kept at half the view less half an item

  // Counts the content's children and measures them; call again after the list changes.
  void Init();
  // Glides to item n (1-based) over snapTime seconds and reports it.
  void NavigationIndex(int n);
  // Jumps to item n (1-based) without a report.
  void NavigationIndexImmediate(int n);
  void StopSnap() { snapTimer = 0; }
  // Moves by `by` items from where the list is headed (or rests), not past the ends.
  void Step(int by);

  yl::ScrollRect* Scrollrect();
  yl::RectTransform* Content();
  float ScrollHorNormalPos();
  void SetScrollHorNormalPos(float v);

  int ItemsCount() const { return itemsCount; }
  const std::vector<float>& ItemPrecents() const { return itemPrecents; }
  int TargetMoveIndex() const { return targetMoveIndex; }
  int CurrPageIndex() const { return currPageIndex; }
  bool IsSnapping() const { return snapTimer > 0; }
  // The item whose position is nearest to a normalised scroll position (the lowest on ties).
  int NearestIndex(float pos) const;

  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnEndDrag(yl::PointerEventData& e) override;
  void OnScroll(yl::PointerEventData& e) override;
  void Update() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void DeclareFields(yl::Fields& f) override;
  void ReadSettings(yl::SettingsReader& r) override;  // checks snapTime

 private:
  void UpdateScale();
  // Sets the side padding for the view's width; true when it changed.
  bool FitPadding();
  void Measure();
  // The view's middle and the first-to-last span in world units, as they are now.
  bool LiveMeasure(float& centre, float& span);  // lays the content out and notes where the first and last items are
  float ViewWidth();
  int ClampIndex(int n) const;
  int itemsCount = 0;
  std::vector<float> itemPrecents;
  float snapTimeInverse = 2;
  float snapTimer = 0;
  float currScrollPos = 0;
  int targetMoveIndex = 0;
  float itemPosXLength = 0;
  float centerPosX = 0;
  float tempScrollHorPos = -1;
  yl::Ref<yl::ScrollRect> scrollrect;
  yl::TimerHandle timer;
  HermiteCurve targetCurve;
  yl::Vec2 beginPos;
  int currPageIndex = 1;
  float fittedViewWidth = -1;
  float scaledCentre = 0, scaledSpan = 0;  // what the last scaling measured
};
