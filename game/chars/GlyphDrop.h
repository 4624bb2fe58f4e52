#pragma once
// Where a lifted glyph ends up, decided in one place. A glyph released over a drop target asks
// the target first (does it take this character, is it open?); the answer decides, and then the
// glyph, its linked world object and the target are told, in that order. A glyph released anywhere
// else becomes its world object again when it may and stands at the turn point, or goes back to
// its slot (refused, with a sound and a shake, when it was let go clear of the strip).
#include <string>

#include "engine/core/Object.h"

class SingleCharController;

enum class DropAnswer {
  NotMine,  // not one of its characters: the drop is not for it
  Closed,   // one of its characters, but dropping is closed
  Accept,
};

enum class DropOutcome {
  Ignored,   // nothing happens here (not a lifted glyph, not the target's character, already consumed)
  Consumed,  // a target took it: the glyph fades out with its slot, its object is told
  Refused,   // the target takes the character but is closed
  ToWorld,   // released at the turn point: it becomes its world object where it was let go
  ToSlot,    // back into its slot
};

// What is true at the moment of a drop onto a target or of a release.
struct DropFacts {
  bool lifted = false;            // a lifting drag (not a scroll of the strip)
  bool consumed = false;          // a target or the centre already took it during this drag
  bool onTarget = false;          // the drop event of a target, rather than the end of the drag
  DropAnswer answer = DropAnswer::NotMine;
  bool canReturnToWorld = false;  // it may turn back (CanTransInterObj) and has a linked object
  bool atTurnPoint = false;       // above the turn height, centre closed, object over an allowed area
};

DropOutcome DecideDrop(const DropFacts& f);

// A drop target as the decision sees it.
class IGlyphDropTarget {
 public:
  virtual ~IGlyphDropTarget() = default;
  virtual DropAnswer Accepts(const std::string& ch) const = 0;
  // Whether the consumed glyph's linked object hides.
  virtual bool HidesDroppedObject() const { return true; }
  // Told last, for every lifted glyph dropped on it (Ignored when the character is not its own).
  virtual void OnGlyphDropped(SingleCharController& glyph, const std::string& ch, DropOutcome outcome) = 0;
};

struct GlyphDrop {
  // How long a consumed glyph's linked object takes to hide.
  static constexpr float kHideObject = 0.5f;

  // The glyph being dragged onto something, or null when the dragged object is none.
  static SingleCharController* Dragged(yl::GameObject* dragged);
  // A lifted glyph over `target` with one of its characters (open or closed), else null.
  static SingleCharController* Hovering(yl::GameObject* dragged, const IGlyphDropTarget& target);
  // The drop event of a target.
  static DropOutcome OntoTarget(yl::GameObject* dragged, IGlyphDropTarget& target);
  // The end of the glyph's lifting drag (after any drop event of the same release).
  static DropOutcome Release(SingleCharController& glyph);
};
