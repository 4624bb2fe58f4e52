/*
 * Hashes the state under a canvas that decides whether Canvas::UpdateLayout must run another pass.
 * CanvasDigest feeds the screen size and the parent's world matrix into a Hasher, then Walk adds
 * objects and their component fields in hierarchy order. KindOf supplies the bits that tell Walk
 * which static casts are valid. Addresses are hashed too, so a digest has meaning only within the
 * running process. A new field that layout reads must also be added in Walk, or changing it will
 * not trigger a pass.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace yl {

namespace {

// Runs over every UI object each frame: fields are packed into a small buffer and mixed eight
// bytes a step, so a flag or a float costs a copy rather than a whole mixing step.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  unsigned char buf[256];
  size_t used = 0;
  // Each word is mixed into the running h, so the order of the words matters as well as their
  // values.
  void Word(uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  }
  void Flush() {
    size_t n = used;
    const unsigned char* b = buf;
    for (; n >= 8; b += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      Word(w);
    }
    if (n > 0) {
      uint64_t w = 0;
      std::memcpy(&w, b, n);
      // A tail has at most 7 bytes, so on a little-endian machine the top byte is free for its
      // length. This keeps a tail of 1 apart from a tail of 1, 0.
      Word(w ^ (uint64_t(n) << 56));
    }
    used = 0;
  }
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    while (n > 0) {
      if (used == sizeof buf) Flush();
      size_t k = std::min(n, sizeof buf - used);
      std::memcpy(buf + used, b, k);
      used += k, b += k, n -= k;
    }
  }
  uint64_t Final() {
    Flush();
    return h;
  }
  // A fixed size, so the copy is a store or two rather than a call.
  template <class T>
  void Add(const T& v) {
    static_assert(sizeof(T) <= sizeof buf);
    // A value is not split between flushes: at used 252 an 8-byte value first flushes 31 words and
    // a 4-byte tail, then is stored at 0.
    if (used + sizeof v > sizeof buf) Flush();
    std::memcpy(buf + used, &v, sizeof v);
    used += sizeof v;
  }
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" differs from
  // "a", "bc".
  void Add(const std::string& s) { Add(s.size()); Bytes(s.data(), s.size()); }
  void Add(Vec2 v) { Add(v.x); Add(v.y); }
  void Add(Vec3 v) { Add(v.x); Add(v.y); Add(v.z); }
};

// Bits rather than exclusive values, since one component can be several kinds. Walk looks at kText
// and kImage only when kGraphic is set as well.
enum Kind : unsigned {
  kRect = 1u << 0, kElement = 1u << 1, kLine = 1u << 2, kGrid = 1u << 3, kFitter = 1u << 4,
  kCanvas = 1u << 5, kGroup = 1u << 6, kMask = 1u << 7, kRectMask = 1u << 8, kGraphic = 1u << 9,
  kText = 1u << 10, kImage = 1u << 11, kSkip = 1u << 12,
};

// What a component's type is, worked out once per type: dynamic casts cost more than the rest
// of the walk put together.
unsigned KindOf(const Component* c) {
  // A small open table keyed by the type's address: cheaper than hashing into a map per component.
  struct Slot {
    const std::type_info* type = nullptr;
    unsigned kind = 0;
  };
  static Slot slots[256];
  static std::unordered_map<const std::type_info*, unsigned> overflow;
  const std::type_info* t = &typeid(*c);
  // The low four bits are dropped because aligned addresses vary little there. Probing wraps
  // round: from 254 it tries 254, 255, then 0 to 5.
  size_t at = (reinterpret_cast<uintptr_t>(t) >> 4) & 255;
  for (size_t probe = 0; probe < 8; ++probe) {
    Slot& s = slots[(at + probe) & 255];
    if (s.type == t) return s.kind;
    // Slots fill in probe order and are never emptied, so a gap means the type is not further
    // along.
    if (!s.type) break;
  }
  if (auto it = overflow.find(t); it != overflow.end()) return it->second;
  unsigned k = 0;
  // A plain Transform is skipped because Walk has already hashed its position, angles and scale.
  if (dynamic_cast<const Transform*>(c) && !dynamic_cast<const RectTransform*>(c)) k |= kSkip;
  if (dynamic_cast<const RectTransform*>(c)) k |= kRect;
  if (dynamic_cast<const LayoutElement*>(c)) k |= kElement;
  if (dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(c)) k |= kLine;
  if (dynamic_cast<const GridLayoutGroup*>(c)) k |= kGrid;
  if (dynamic_cast<const ContentSizeFitter*>(c)) k |= kFitter;
  if (dynamic_cast<const Canvas*>(c)) k |= kCanvas;
  if (dynamic_cast<const CanvasGroup*>(c)) k |= kGroup;
  if (dynamic_cast<const Mask*>(c)) k |= kMask;
  if (dynamic_cast<const RectMask2D*>(c)) k |= kRectMask;
  if (dynamic_cast<const Graphic*>(c)) k |= kGraphic;
  if (dynamic_cast<const Text*>(c)) k |= kText;
  if (dynamic_cast<const Image*>(c)) k |= kImage;
  for (size_t probe = 0; probe < 8; ++probe) {
    Slot& s = slots[(at + probe) & 255];
    if (!s.type) {
      s = {t, k};
      return k;
    }
  }
  // All eight slots were taken by other types, so later lookups find this one in the map.
  overflow.emplace(t, k);
  return k;
}

void AddLayoutGroup(Hasher& h, const LayoutGroup* g) {
  h.Add(g->padding.left); h.Add(g->padding.right); h.Add(g->padding.top); h.Add(g->padding.bottom);
  h.Add(g->childAlignment);
}

void Walk(Hasher& h, const Transform* t) {
  const GameObject* go = t->gameObject();
  // The address stands for identity, so reordering siblings changes the digest even when their
  // fields are equal.
  h.Add(go);
  h.Add(go->activeSelf());
  if (!go->activeSelf()) return;  // neither laid out nor hit below here
  h.Add(t->localPosition());
  h.Add(t->localEulerAngles());
  h.Add(t->localScale());
  for (const auto& up : go->components()) {
    const Component* c = up.get();
    unsigned k = KindOf(c);
    if (k & kSkip) continue;
    h.Add(c);
    h.Add(c->enabled());
    if (k & kRect) {
      auto* r = static_cast<const RectTransform*>(c);
      h.Add(r->anchorMin); h.Add(r->anchorMax); h.Add(r->pivot); h.Add(r->anchoredPosition); h.Add(r->sizeDelta);
    }
    if (k & kElement) {
      auto* e = static_cast<const LayoutElement*>(c);
      h.Add(e->ignoreLayout); h.Add(e->minWidth); h.Add(e->minHeight); h.Add(e->preferredWidth);
      h.Add(e->preferredHeight); h.Add(e->flexibleWidth); h.Add(e->flexibleHeight);
    }
    if (k & kLine) {
      auto* g = static_cast<const HorizontalOrVerticalLayoutGroup*>(c);
      AddLayoutGroup(h, g);
      h.Add(g->spacing); h.Add(g->childControlWidth); h.Add(g->childControlHeight);
      h.Add(g->childForceExpandWidth); h.Add(g->childForceExpandHeight); h.Add(g->reverseArrangement);
    }
    if (k & kGrid) {
      auto* g = static_cast<const GridLayoutGroup*>(c);
      AddLayoutGroup(h, g);
      h.Add(g->cellSize); h.Add(g->spacing); h.Add(g->startAxis); h.Add(g->constraint); h.Add(g->constraintCount);
    }
    if (k & kFitter) {
      auto* f = static_cast<const ContentSizeFitter*>(c);
      h.Add(f->horizontalFit); h.Add(f->verticalFit);
    }
    if (k & kCanvas) {
      auto* cv = static_cast<const Canvas*>(c);
      h.Add(cv->sortingOrder); h.Add(cv->scaleMode); h.Add(cv->referenceResolution);
      h.Add(cv->matchWidthOrHeight); h.Add(cv->constantScaleFactor);
    }
    if (k & kGroup) {
      auto* g = static_cast<const CanvasGroup*>(c);
      // Group alpha is left out, so a fade alone does not cause a new layout pass.
      h.Add(g->blocksRaycasts); h.Add(g->ignoreParentGroups);
    }
    if (k & kMask) h.Add(static_cast<const Mask*>(c)->showMaskGraphic);
    if (k & kRectMask) h.Add(static_cast<const RectMask2D*>(c)->padding);
    if (k & kGraphic) {
      auto* g = static_cast<const Graphic*>(c);
      h.Add(g->raycastTarget); h.Add(g->maskable);
      if (k & kText) {
        // Measuring text is what layout is there to save; its inputs stand in for its size.
        auto* tx = static_cast<const Text*>(c);
        const TextStyle& s = tx->style;
        h.Add(tx->text()); h.Add(s.font); h.Add(s.size); h.Add(s.lineSpacing); h.Add(s.letterSpacing);
        h.Add(s.richText); h.Add(s.bold); h.Add(s.italic); h.Add(tx->wrap); h.Add(tx->alignment);
      } else {
        h.Add(g->PreferredSize());
      }
      if (k & kImage) {
        auto* im = static_cast<const Image*>(c);
        h.Add(im->sprite.texture.get()); h.Add(im->sprite.rect); h.Add(im->type); h.Add(im->preserveAspect);
        h.Add(im->alphaHitTestMinimumThreshold);
      }
    }
  }
  for (const Transform* ch : t->children()) Walk(h, ch);
}

}  // namespace

uint64_t CanvasDigest(const Canvas* c) {
  Hasher h;
  h.Add(UIScreen::Size());
  // FitToScreen converts the screen centre into the parent's space, so a moved parent must change
  // the digest although it lies outside the walk.
  if (const Transform* p = c->transform()->parent()) h.Add(p->WorldMatrix());
  Walk(h, c->transform());
  return h.Final();
}

}  // namespace yl
