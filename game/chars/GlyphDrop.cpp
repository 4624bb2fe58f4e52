/*
 * Gathers the facts of a drop or a release, lets one function without side effects choose the
 * outcome, then carries it out on the glyph. OntoTarget and Release both go through DecideDrop. A
 * drop that consumes the glyph marks it attached, so the Release that ends the same drag comes out
 * Ignored and does not send it back to its slot. This needs the drop event to come before the end
 * of the drag.
 */
#include "game/chars/GlyphDrop.h"

#include "game/chars/CharPanelHooks.h"
#include "game/chars/SingleCharController.h"

DropOutcome DecideDrop(const DropFacts& f) {
  if (!f.lifted || f.consumed) return DropOutcome::Ignored;
  if (f.onTarget) {
    switch (f.answer) {
      case DropAnswer::Accept: return DropOutcome::Consumed;
      // Nothing moves the glyph on this answer: Release decides again with onTarget false and
      // finds it a place.
      case DropAnswer::Closed: return DropOutcome::Refused;
      case DropAnswer::NotMine: return DropOutcome::Ignored;  // the release decides
    }
  }
  return f.canReturnToWorld && f.atTurnPoint ? DropOutcome::ToWorld : DropOutcome::ToSlot;
}

SingleCharController* GlyphDrop::Dragged(yl::GameObject* dragged) {
  return dragged ? dragged->GetComponent<SingleCharController>() : nullptr;
}

SingleCharController* GlyphDrop::Hovering(yl::GameObject* dragged, const IGlyphDropTarget& target) {
  SingleCharController* g = Dragged(dragged);
  if (!g || !g->isDraging || target.Accepts(g->Name()) == DropAnswer::NotMine) return nullptr;
  return g;
}

DropOutcome GlyphDrop::OntoTarget(yl::GameObject* dragged, IGlyphDropTarget& target) {
  SingleCharController* g = Dragged(dragged);
  if (!g) return DropOutcome::Ignored;
  const std::string ch = g->Name();
  DropFacts f;
  f.lifted = g->isDraging;
  f.consumed = g->isAttachedGo;
  f.onTarget = true;
  f.answer = target.Accepts(ch);
  DropOutcome out = DecideDrop(f);
  // A drag that scrolls the strip stops here, so the target is not told.
  if (!f.lifted) return out;
  if (out == DropOutcome::Consumed) {
    g->AttachedToTarget();
    if (CharHolder* obj = g->linkInterableGo.Get()) {
      if (target.HidesDroppedObject()) obj->Hide(kHideObject);
      obj->OnDropFromUI();
    }
  }
  target.OnGlyphDropped(*g, ch, out);
  return out;
}

DropOutcome GlyphDrop::Release(SingleCharController& g) {
  DropFacts f;
  f.lifted = true;
  f.consumed = g.isAttachedGo;
  f.canReturnToWorld = g.CanTransInterObj() && g.linkInterableGo;
  // TurnPointHolds raycasts the UI, so it is asked only when the glyph may turn back.
  f.atTurnPoint = f.canReturnToWorld && g.TurnPointHolds();
  DropOutcome out = DecideDrop(f);
  if (out == DropOutcome::ToWorld) {
    g.TurnIntoObject();
  } else if (out == DropOutcome::ToSlot) {
    // Let go back over the strip it was put back; anywhere above, it was refused.
    if (g.LetGoClearOfStrip()) g.Refuse();
    g.ReturnToSlot();
  }
  return out;
}
