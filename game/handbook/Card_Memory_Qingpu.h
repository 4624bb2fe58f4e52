#pragma once
// Collectible pictures hidden in chapters: memory cards and the zither's score pages. A long press
// takes one, the viewer shows its picture over the whole screen, and closing the viewer records it
// for good; a recorded one is gone from its scene the next time.
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/world/Interactable_Object.h"

class UI_HandBook_Memory;
class UI_Handbook_Achievement;

// The full-screen viewer, made from a template for each showing and gone once closed.
class Card_Memory_Qingpu_Mgr : public yl::Component {
 public:
  static constexpr const char* kTemplate = "handbook/collectible_viewer";
  yl::Ref<yl::Image> img;
  yl::Ref<yl::Button> btn;
  yl::Ref<yl::CanvasGroup> cg;

  // `hideCallback` runs at the close press, before the viewer has faded away.
  void Show(const yl::Sprite& sp2, std::function<void()> hideCallback);
  // A viewer from `templ` showing `sp2`; null (and nothing shown) when the template is missing.
  static Card_Memory_Qingpu_Mgr* Open(const std::string& templ, const yl::Sprite& sp2,
                                      std::function<void()> hideCallback);
  // The overlay canvas the viewers sit on: the UI root's, else the first root canvas.
  static yl::Transform* GlobalCanvas();

  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 private:
  void Close();
  std::function<void()> hideCallback_;
  yl::Subscription close_;
  bool closing_ = false;
};

// What a memory card and a score page share: the id from the picture's name, the removal of a
// recorded one and the pickup that shows it.
class Card_Collectible : public Interactable_PickUp, public yl::IDriverQueryable {
 public:
  yl::Sprite sp;
  yl::Ref<yl::BoxCollider2D> boxcollider2D;

  int Id() const;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStartPickUp() override;
  virtual bool IsRecorded(int id) const = 0;
  virtual void Present(int id) = 0;

 private:
  yl::Subscription got_;
};

class Card_Memory : public Card_Collectible {
 public:
  yl::Ref<UI_HandBook_Memory> memory;  // the memory page; the live one when unset

 protected:
  bool IsRecorded(int id) const override;
  void Present(int id) override;
};

class Card_Qingpu : public Card_Collectible {
 public:
  yl::Ref<UI_Handbook_Achievement> ui_Achievement;  // the live one when unset

 protected:
  bool IsRecorded(int id) const override;
  void Present(int id) override;
};
