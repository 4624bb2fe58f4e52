#include "engine/driver/Driver.h"

#include "engine/core/Registry.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keyboard.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <iostream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace yl {

namespace {

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i++];
      }
      if (i >= line.size()) throw ParseError("unclosed quote");
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

// Leaves v alone unless s is a number: callers pass their default and go on to read options.
bool ParseFloat(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  float x = std::strtof(s.c_str(), &end);
  if (!end || *end != 0 || !std::isfinite(x)) return false;
  v = x;
  return true;
}

float Num(const std::string& s, const char* what) {
  float v = 0;
  if (!ParseFloat(s, v)) throw ParseError(std::string(what) + " must be a number, not \"" + s + "\"");
  return v;
}

std::vector<float> Numbers(const std::string& s) {
  std::vector<float> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) {
    float v;
    if (!ParseFloat(w, v)) return {};
    out.push_back(v);
  }
  return out;
}

std::string Fmt(Vec3 v) { return fmt::format("{:g} {:g} {:g}", v.x, v.y, v.z); }
std::string Fmt(Vec2 v) { return fmt::format("{:g} {:g}", v.x, v.y); }
std::string Fmt(Rect r) { return fmt::format("{:g} {:g} {:g} {:g}", r.x, r.y, r.w, r.h); }
std::string Fmt(Color c) { return fmt::format("{:g} {:g} {:g} {:g}", c.r, c.g, c.b, c.a); }

// The value seen equals the one wanted: numbers within the tolerance, else the same text.
bool Matches(const std::string& got, const std::string& want, float tol) {
  auto a = Numbers(got), b = Numbers(want);
  if (!a.empty() && a.size() == b.size()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i] - b[i]) > tol) return false;
    return true;
  }
  return got == want;
}

// A point on screen or an object whose screen position is taken when the step runs.
struct Target {
  bool point = false;
  Vec2 p;
  std::string path;
  Vec2 offset;  // screen pixels added to the object's position (y down)
};

// Reads a target at words[i] (two numbers or a path, then maybe "offset DX DY"), advancing i.
Target ReadTarget(const std::vector<std::string>& w, size_t& i) {
  if (i >= w.size()) throw ParseError("a target is missing (X Y or an object path)");
  Target t;
  float x;
  if (ParseFloat(w[i], x)) {
    if (i + 1 >= w.size()) throw ParseError("a point needs X and Y");
    t.point = true;
    t.p = {x, Num(w[i + 1], "Y")};
    i += 2;
  } else {
    t.path = w[i++];
  }
  if (i < w.size() && w[i] == "offset") {
    float dx = 0, dy = 0;
    if (i + 2 >= w.size() || !ParseFloat(w[i + 1], dx) || !ParseFloat(w[i + 2], dy))
      throw ParseError("offset needs DX and DY (screen pixels, y down)");
    t.offset = {dx, dy};
    i += 3;
  }
  return t;
}

// Options after the fixed words: "finger N", "steps N", "timeout S", "tolerance T".
struct Options {
  int finger = -1;
  int steps = 10;
  float timeout = 10;
  float tolerance = 0.01f;
};
Options ReadOptions(const std::vector<std::string>& w, size_t i) {
  Options o;
  while (i < w.size()) {
    const std::string& k = w[i];
    if (i + 1 >= w.size()) throw ParseError("\"" + k + "\" needs a value");
    float v = Num(w[i + 1], k.c_str());
    if (k == "finger") {
      if (v < 0 || v > 9) throw ParseError("finger is 0 to 9");
      o.finger = int(v);
    } else if (k == "steps") {
      if (v < 1 || v > 1000) throw ParseError("steps is 1 to 1000");
      o.steps = int(v);
    } else if (k == "timeout") {
      if (v <= 0) throw ParseError("timeout must be positive");
      o.timeout = v;
    } else if (k == "tolerance") {
      o.tolerance = std::fabs(v);
    } else {
      throw ParseError("unknown option \"" + k + "\"");
    }
    i += 2;
  }
  return o;
}

InputSystem& In() {
  InputSystem* in = InputSystem::Instance();
  if (!in) throw std::runtime_error("there is no input system");
  return *in;
}

// The registered type name, else the class name without its namespaces.
std::string TypeLabel(const Component* c) {
  if (!c->TypeName().empty()) return c->TypeName();
  int status = 0;
  const char* raw = typeid(*c).name();
  char* dem = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string n = status == 0 && dem ? dem : raw;
  std::free(dem);
  if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
  return n;
}

constexpr int64_t kFingerBase = 7000;  // injected finger ids, apart from real ones

}  // namespace

// Lines logged while the script runs, since it started or since the last "log mark". The log
// may write from any thread.
struct DriverLogBook {
  std::mutex mu;
  std::vector<std::string> lines;
  bool recording = false;
  void Add(const std::string& m) {
    std::lock_guard lk(mu);
    if (recording) lines.push_back(m);
  }
  void Restart(bool on) {
    std::lock_guard lk(mu);
    lines.clear();
    recording = on;
  }
  bool Has(const std::string& text) {
    std::lock_guard lk(mu);
    for (auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- object helpers ----

GameObject* DriverSystem::FindObject(const std::string& what, std::string& error) {
  if (what.find('/') != std::string::npos) {
    // A path from a root: "Canvas/Panel/Button".
    std::string rootName = what.substr(0, what.find('/')), rest = what.substr(what.find('/') + 1);
    GameObject* found = nullptr;
    for (Scene* s : World::Get().LoadedScenes())
      for (GameObject* r : s->roots())
        if (r->name() == rootName)
          if (Transform* t = r->transform()->Find(rest)) {
            found = t->gameObject();
            break;
          }
    if (!found) error = "no object at path \"" + what + "\"";
    return found;
  }
  std::vector<GameObject*> hits;
  for (GameObject* go : World::Get().AllObjects())
    if (go->IsAlive() && go->name() == what) hits.push_back(go);
  if (hits.empty()) {
    error = "no object named \"" + what + "\"";
    return nullptr;
  }
  if (hits.size() > 1) {
    error = fmt::format("{} objects are named \"{}\"; give a path", hits.size(), what);
    return nullptr;
  }
  return hits.front();
}

bool DriverSystem::ScreenPositionOf(GameObject* go, Vec2& out, std::string& error) {
  if (auto* rt = go->GetComponent<RectTransform>()) {
    out = rt->ScreenCenter();
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    error = "no camera to see \"" + go->name() + "\" through";
    return false;
  }
  out = cam->WorldToScreenPoint(go->transform()->position());
  return true;
}

bool DriverSystem::GetField(GameObject* go, const std::string& field, std::string& out) {
  Transform* t = go->transform();
  if (field == "active") out = go->activeInHierarchy() ? "true" : "false";
  else if (field == "activeSelf") out = go->activeSelf() ? "true" : "false";
  else if (field == "name") out = go->name();
  else if (field == "tag") out = go->tag();
  else if (field == "layer") out = std::to_string(go->layer());
  else if (field == "position") out = Fmt(t->position());
  else if (field == "localPosition") out = Fmt(t->localPosition());
  else if (field == "scale") out = Fmt(t->localScale());
  else if (field == "screenRect" || field == "anchoredPosition" || field == "sizeDelta") {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return false;
    out = field == "screenRect" ? Fmt(rt->ScreenRect()) : field == "anchoredPosition" ? Fmt(rt->anchoredPosition)
                                                                                      : Fmt(rt->sizeDelta);
  } else if (field == "text") {
    auto* tx = go->GetComponent<Text>();
    if (!tx) return false;
    out = tx->text();
  } else if (field == "color" || field == "alpha") {
    auto* g = go->GetComponent<Graphic>();
    if (!g) return false;
    out = field == "color" ? Fmt(g->color) : fmt::format("{:g}", g->color.a);
  } else if (field == "isOn") {
    auto* tg = go->GetComponent<Toggle>();
    if (!tg) return false;
    out = tg->isOn() ? "true" : "false";
  } else if (field == "interactable") {
    auto* s = go->GetComponent<Selectable>();
    if (!s) return false;
    out = s->IsInteractable() ? "true" : "false";
  } else if (field == "normalizedPosition") {
    auto* s = go->GetComponent<ScrollRect>();
    if (!s) return false;
    out = Fmt(s->normalizedPosition());
  } else {
    std::string type, name = field;
    if (auto dot = field.find('.'); dot != std::string::npos) {
      type = field.substr(0, dot);
      name = field.substr(dot + 1);
    }
    for (auto& c : go->components()) {
      if (!c->IsAlive()) continue;
      if (!type.empty() && TypeLabel(c.get()) != type) continue;
      if (auto* q = dynamic_cast<IDriverQueryable*>(c.get()); q && q->DriverGet(name, out)) return true;
      if (QueryDeclaredField(*c, name, out)) return true;
    }
    return false;
  }
  return true;
}

static nlohmann::json DumpObject(GameObject* go) {
  nlohmann::json j;
  j["name"] = go->name();
  j["active"] = go->activeInHierarchy();
  j["activeSelf"] = go->activeSelf();
  j["tag"] = go->tag();
  j["layer"] = go->layer();
  Vec3 p = go->transform()->position();
  j["position"] = {p.x, p.y, p.z};
  nlohmann::json comps = nlohmann::json::array();
  for (auto& c : go->components()) {
    if (!c->IsAlive() || dynamic_cast<Transform*>(c.get())) continue;
    comps.push_back(TypeLabel(c.get()));
  }
  j["components"] = comps;
  if (auto* rt = go->GetComponent<RectTransform>()) {
    Rect r = rt->ScreenRect();
    j["screenRect"] = {r.x, r.y, r.w, r.h};
  }
  if (auto* tx = go->GetComponent<Text>()) j["text"] = tx->text();
  nlohmann::json kids = nlohmann::json::array();
  for (Transform* c : go->transform()->children()) kids.push_back(DumpObject(c->gameObject()));
  j["children"] = kids;
  return j;
}

std::string DriverSystem::DumpHierarchy() {
  nlohmann::json scenes = nlohmann::json::array();
  for (Scene* s : World::Get().LoadedScenes()) {
    nlohmann::json roots = nlohmann::json::array();
    for (GameObject* r : s->roots())
      if (r->IsAlive()) roots.push_back(DumpObject(r));
    scenes.push_back({{"scene", s->name()}, {"objects", roots}});
  }
  return nlohmann::json({{"frame", Time::frameCount}, {"time", Time::time}, {"scenes", scenes}}).dump(2);
}

// ---- actions ----

class DriverSystem::Action {
 public:
  virtual ~Action() = default;
  // Runs once per frame; true when done. Throws std::runtime_error to fail the script.
  virtual bool Tick(float dt) = 0;
};

namespace {

using Act = std::function<void()>;

// Input the queue holds back (a second change to one button or finger in a frame) waits for a
// later frame; a step is only injected once the queue has let everything before it through, so
// nothing of it can land in the same frame as the step before.
bool InputSettled() {
  InputSystem* in = InputSystem::Instance();
  return !in || in->Pending() == 0;
}

// Steps at times from the start, at most one per frame so each injected event has its frame.
// A pointer command ends on the frame after its last step, so the next command's input never
// shares a frame with it: mouse moves are never held back, and a tap's release would otherwise
// be seen where the next press moves the mouse.
class Timeline : public DriverSystem::Action {
 public:
  void At(float t, Act a) { steps_.push_back({t, std::move(a)}); }
  bool pointer = false;
  bool Tick(float dt) override {
    if (next_ >= steps_.size()) return InputSettled();
    if (InputSettled() && steps_[next_].first <= elapsed_ + 1e-4f) steps_[next_++].second();
    elapsed_ += dt;
    return next_ >= steps_.size() && !pointer;
  }

 private:
  std::vector<std::pair<float, Act>> steps_;
  size_t next_ = 0;
  float elapsed_ = 0;
};

class Instant : public DriverSystem::Action {
 public:
  explicit Instant(Act a) : a_(std::move(a)) {}
  bool Tick(float) override {
    a_();
    return true;
  }

 private:
  Act a_;
};

class WaitFor : public DriverSystem::Action {
 public:
  WaitFor(float seconds, int frames) : seconds_(seconds), frames_(frames) {}
  bool Tick(float dt) override {
    if (frames_ >= 0) return frames_-- == 0;
    if (elapsed_ >= seconds_ - 1e-4f) return true;
    elapsed_ += dt;
    return false;
  }

 private:
  float seconds_;
  int frames_;
  float elapsed_ = 0;
};

class WaitUntil : public DriverSystem::Action {
 public:
  WaitUntil(std::function<bool(std::string&)> cond, float timeout, std::string what)
      : cond_(std::move(cond)), timeout_(timeout), what_(std::move(what)) {}
  bool Tick(float dt) override {
    std::string why;
    if (cond_(why)) return true;
    elapsed_ += dt;
    if (elapsed_ > timeout_)
      throw std::runtime_error(fmt::format("timed out after {:g} s waiting until {} ({})", timeout_, what_, why));
    return false;
  }

 private:
  std::function<bool(std::string&)> cond_;
  float timeout_, elapsed_ = 0;
  std::string what_;
};

Vec2 Resolve(const Target& t) {
  if (t.point) return t.p + t.offset;
  std::string err;
  GameObject* go = DriverSystem::FindObject(t.path, err);
  if (!go) throw std::runtime_error(err);
  Vec2 p;
  if (!DriverSystem::ScreenPositionOf(go, p, err)) throw std::runtime_error(err);
  return p + t.offset;
}

// Pointer events for the mouse (finger < 0) or a finger.
void PointerDown(int finger, Vec2 p) {
  if (finger < 0) {
    In().Inject({InputEventType::MouseMove, 0, 0, p});
    In().Inject({InputEventType::MouseDown, 0, 0, p});
  } else {
    In().Inject({InputEventType::FingerDown, 0, kFingerBase + finger, p});
  }
}
void PointerMove(int finger, Vec2 p) {
  if (finger < 0) In().Inject({InputEventType::MouseMove, 0, 0, p});
  else In().Inject({InputEventType::FingerMove, 0, kFingerBase + finger, p});
}
void PointerUp(int finger, Vec2 p) {
  if (finger < 0) {
    In().Inject({InputEventType::MouseMove, 0, 0, p});
    In().Inject({InputEventType::MouseUp, 0, 0, p});
  } else {
    In().Inject({InputEventType::FingerUp, 0, kFingerBase + finger, p});
  }
}

// A stroke from a to b over `dur` seconds in `steps` moves, then released.
void Stroke(Timeline& tl, int finger, std::function<Vec2()> from, std::function<Vec2()> to, float dur, int steps,
            float start = 0) {
  auto ends = std::make_shared<std::pair<Vec2, Vec2>>();
  tl.At(start, [=] {
    *ends = {from(), to()};
    PointerDown(finger, ends->first);
  });
  for (int i = 1; i <= steps; ++i) {
    float f = float(i) / float(steps);
    tl.At(start + dur * f, [=] { PointerMove(finger, Vec2::Lerp(ends->first, ends->second, f)); });
  }
  tl.At(start + dur + 1e-3f, [=] { PointerUp(finger, ends->second); });
}

SDL_Keycode KeyOf(const std::string& name) {
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) throw ParseError("unknown key \"" + name + "\"");
  return k;
}

int PadButtonOf(const std::string& name) {
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) throw ParseError("unknown gamepad button \"" + name + "\"");
  return int(b);
}

void Need(const std::vector<std::string>& w, size_t n, const char* usage) {
  if (w.size() < n) throw ParseError(std::string("usage: ") + usage);
}

// A condition over an object: exists, gone, active, inactive, field NAME VALUE.
std::function<bool(std::string&)> Condition(const std::vector<std::string>& w, size_t& i, float tol,
                                            std::shared_ptr<DriverLogBook> book) {
  if (i + 1 >= w.size()) throw ParseError("a condition needs a kind and an object (or a text for log)");
  std::string kind = w[i], path = w[i + 1];
  i += 2;
  if (kind == "log" || kind == "nolog") {
    bool want = kind == "log";
    return [=](std::string& why) {
      bool seen = book->Has(path);
      why = !Logger::Enabled() ? "the log is switched off"
            : seen            ? "a line with \"" + path + "\" was logged"
                              : "no line with \"" + path + "\" was logged";
      return seen == want;
    };
  }
  if (kind == "exists" || kind == "gone") {
    bool want = kind == "exists";
    return [=](std::string& why) {
      std::string err;
      bool there = DriverSystem::FindObject(path, err) != nullptr;
      why = there ? path + " exists" : err;
      return there == want;
    };
  }
  if (kind == "active" || kind == "inactive") {
    bool want = kind == "active";
    return [=](std::string& why) {
      std::string err;
      GameObject* go = DriverSystem::FindObject(path, err);
      if (!go) {
        why = err;
        return false;
      }
      why = path + (go->activeInHierarchy() ? " is active" : " is inactive");
      return go->activeInHierarchy() == want;
    };
  }
  if (kind == "field") {
    if (i + 1 >= w.size()) throw ParseError("field needs a name and a value");
    std::string field = w[i], value = w[i + 1];
    i += 2;
    return [=](std::string& why) {
      std::string err, got;
      GameObject* go = DriverSystem::FindObject(path, err);
      if (!go) {
        why = err;
        return false;
      }
      if (!DriverSystem::GetField(go, field, got)) {
        why = path + " has no field " + field;
        return false;
      }
      why = fmt::format("{} {} is \"{}\"", path, field, got);
      return Matches(got, value, tol);
    };
  }
  throw ParseError("unknown condition \"" + kind + "\" (exists, gone, active, inactive, field, log, nolog)");
}

}  // namespace

std::unique_ptr<DriverSystem::Action> DriverSystem::Make(const Line& l) {
  const auto& w = l.words;
  const std::string& c = w[0];
  auto tl = std::make_unique<Timeline>();
  for (const char* p : {"down", "move", "up", "tap", "longpress", "drag", "swipe", "pinch", "twotap", "scroll"})
    if (c == p) tl->pointer = true;

  if (c == "down" || c == "move" || c == "up") {
    size_t i = 1;
    Target t = ReadTarget(w, i);
    Options o = ReadOptions(w, i);
    int f = o.finger;
    if (c == "down") tl->At(0, [=] { PointerDown(f, Resolve(t)); });
    else if (c == "move") tl->At(0, [=] { PointerMove(f, Resolve(t)); });
    else tl->At(0, [=] { PointerUp(f, Resolve(t)); });
    return tl;
  }
  if (c == "tap" || c == "longpress") {
    size_t i = 1;
    Target t = ReadTarget(w, i);
    float hold = 0;
    if (c == "longpress") {
      if (i >= w.size()) throw ParseError("usage: longpress TARGET SECONDS");
      hold = Num(w[i++], "the hold time");
    }
    Options o = ReadOptions(w, i);
    auto at = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *at = Resolve(t);
      PointerDown(o.finger, *at);
    });
    tl->At(hold, [=] { PointerUp(o.finger, *at); });
    return tl;
  }
  if (c == "drag") {
    size_t i = 1;
    Target a = ReadTarget(w, i), b = ReadTarget(w, i);
    float dur = 0.5f;
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i);
    Stroke(*tl, o.finger, [=] { return Resolve(a); }, [=] { return Resolve(b); }, std::max(dur, 0.f), o.steps);
    return tl;
  }
  if (c == "swipe") {
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i + 1 >= w.size()) throw ParseError("usage: swipe TARGET DX DY [SECONDS]");
    Vec2 d{Num(w[i], "DX"), Num(w[i + 1], "DY")};
    i += 2;
    float dur = 0.15f;
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i);
    auto from = std::make_shared<Vec2>();
    Stroke(*tl, o.finger, [=] { return *from = Resolve(a); }, [=] { return *from + d; }, dur, o.steps);
    return tl;
  }
  if (c == "pinch") {
    // Two fingers either side of a centre, from one distance apart to another.
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i + 1 >= w.size()) throw ParseError("usage: pinch TARGET FROM_DISTANCE TO_DISTANCE [SECONDS]");
    float d0 = Num(w[i], "the start distance"), d1 = Num(w[i + 1], "the end distance");
    i += 2;
    float dur = 0.5f;
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i);
    auto ctr = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *ctr = Resolve(a);
      PointerDown(0, *ctr - Vec2{d0 / 2, 0});
      PointerDown(1, *ctr + Vec2{d0 / 2, 0});
    });
    for (int s = 1; s <= o.steps; ++s) {
      float f = float(s) / float(o.steps), d = Lerp(d0, d1, f);
      tl->At(dur * f, [=] {
        PointerMove(0, *ctr - Vec2{d / 2, 0});
        PointerMove(1, *ctr + Vec2{d / 2, 0});
      });
    }
    tl->At(dur + 1e-3f, [=] {
      PointerUp(0, *ctr - Vec2{d1 / 2, 0});
      PointerUp(1, *ctr + Vec2{d1 / 2, 0});
    });
    return tl;
  }
  if (c == "twotap") {
    size_t i = 1;
    Target a = ReadTarget(w, i), b = ReadTarget(w, i);
    auto pa = std::make_shared<Vec2>(), pb = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *pa = Resolve(a);
      *pb = Resolve(b);
      PointerDown(0, *pa);
      PointerDown(1, *pb);
    });
    tl->At(0.05f, [=] {
      PointerUp(0, *pa);
      PointerUp(1, *pb);
    });
    return tl;
  }
  if (c == "scroll") {
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i >= w.size()) throw ParseError("usage: scroll TARGET AMOUNT");
    float amount = Num(w[i], "the amount");
    tl->At(0, [=] {
      In().Inject({InputEventType::MouseMove, 0, 0, Resolve(a)});
      In().Inject({InputEventType::MouseWheel, 0, 0, {0, amount}});
    });
    return tl;
  }
  if (c == "key") {
    Need(w, 3, "key down|up|press NAME");
    SDL_Keycode k = KeyOf(w[2]);
    const std::string& how = w[1];
    if (how == "down") tl->At(0, [=] { In().Inject({InputEventType::KeyDown, int(k)}); });
    else if (how == "up") tl->At(0, [=] { In().Inject({InputEventType::KeyUp, int(k)}); });
    else if (how == "press") {
      tl->At(0, [=] { In().Inject({InputEventType::KeyDown, int(k)}); });
      tl->At(1e-3f, [=] { In().Inject({InputEventType::KeyUp, int(k)}); });
    } else {
      throw ParseError("key takes down, up or press");
    }
    return tl;
  }
  if (c == "pad") {
    Need(w, 3, "pad down|up|press BUTTON, or pad axis NAME VALUE");
    const std::string& how = w[1];
    if (how == "axis") {
      Need(w, 4, "pad axis NAME VALUE");
      SDL_GameControllerAxis ax = SDL_GameControllerGetAxisFromString(w[2].c_str());
      if (ax == SDL_CONTROLLER_AXIS_INVALID) throw ParseError("unknown gamepad axis \"" + w[2] + "\"");
      float v = std::clamp(Num(w[3], "the axis value"), -1.f, 1.f);
      tl->At(0, [=] {
        InputEvent e{InputEventType::PadAxis, int(ax)};
        e.value = v;
        In().Inject(e);
      });
      return tl;
    }
    int b = PadButtonOf(w[2]);
    if (how == "down") tl->At(0, [=] { In().Inject({InputEventType::PadDown, b}); });
    else if (how == "up") tl->At(0, [=] { In().Inject({InputEventType::PadUp, b}); });
    else if (how == "press") {
      tl->At(0, [=] { In().Inject({InputEventType::PadDown, b}); });
      tl->At(1e-3f, [=] { In().Inject({InputEventType::PadUp, b}); });
    } else {
      throw ParseError("pad takes down, up, press or axis");
    }
    return tl;
  }
  if (c == "wait") {
    Need(w, 2, "wait SECONDS | wait frames N | wait until CONDITION [timeout S]");
    if (w[1] == "frames") {
      Need(w, 3, "wait frames N");
      float n = Num(w[2], "the frame count");
      if (n < 0) throw ParseError("the frame count must not be negative");
      return std::make_unique<WaitFor>(0.f, int(n));
    }
    if (w[1] == "until") {
      // Options follow the condition; the condition needs the tolerance, so read them first.
      size_t peek = 2;
      Condition(w, peek, 0.01f, log_);
      Options o = ReadOptions(w, peek);
      size_t i = 2;
      auto cond = Condition(w, i, o.tolerance, log_);
      std::string what;
      for (size_t k = 2; k < i; ++k) what += (k > 2 ? " " : "") + w[k];
      return std::make_unique<WaitUntil>(cond, o.timeout, what);
    }
    float s = Num(w[1], "the wait");
    if (s < 0) throw ParseError("the wait must not be negative");
    return std::make_unique<WaitFor>(s, -1);
  }
  if (c == "expect") {
    Need(w, 3, "expect KIND OBJECT ...");
    const std::string& kind = w[1];
    std::string path = w[2];
    if (kind == "position" || kind == "screenrect") {
      size_t n = kind == "position" ? 2 : 4;
      Need(w, 3 + n, kind == "position" ? "expect position OBJECT X Y [tolerance T]" : "expect screenrect OBJECT X Y W H [tolerance T]");
      std::string want;
      for (size_t k = 0; k < n; ++k) want += (k ? " " : "") + fmt::format("{:g}", Num(w[3 + k], "a coordinate"));
      Options o = ReadOptions(w, 3 + n);
      std::string field = kind == "position" ? "position" : "screenRect";
      return std::make_unique<Instant>([=] {
        std::string err, got;
        GameObject* go = FindObject(path, err);
        if (!go) throw std::runtime_error(err);
        if (!GetField(go, field, got)) throw std::runtime_error(path + " has no " + field);
        auto g = Numbers(got), x = Numbers(want);
        bool ok = g.size() >= x.size();
        for (size_t k = 0; ok && k < x.size(); ++k) ok = std::fabs(g[k] - x[k]) <= o.tolerance;
        if (!ok) throw std::runtime_error(fmt::format("expected {} of {} to be {} (within {:g}), it is {}", field, path, want, o.tolerance, got));
      });
    }
    if (kind == "active" && w.size() >= 4 && (w[3] == "true" || w[3] == "false")) {
      bool want = w[3] == "true";
      ReadOptions(w, 4);
      return std::make_unique<Instant>([=] {
        std::string err;
        GameObject* go = FindObject(path, err);
        if (!go) throw std::runtime_error(err);
        if (go->activeInHierarchy() != want)
          throw std::runtime_error(fmt::format("expected {} to be {}", path, want ? "active" : "inactive"));
      });
    }
    size_t i = 1;
    auto peek = i;
    Condition(w, peek, 0.01f, log_);
    Options o = ReadOptions(w, peek);
    auto cond = Condition(w, i, o.tolerance, log_);
    std::string what;
    for (size_t k = 1; k < i; ++k) what += (k > 1 ? " " : "") + w[k];
    return std::make_unique<Instant>([=] {
      std::string why;
      if (!cond(why)) throw std::runtime_error("expected " + what + ", but " + why);
    });
  }
  if (c == "dump") {
    Need(w, 2, "dump FILE");
    std::string path = w[1];
    return std::make_unique<Instant>([=] {
      std::string err;
      if (!Files::WriteAtomic(path, DumpHierarchy(), &err)) throw std::runtime_error("cannot write " + path + ": " + err);
      LogInfo("drive: hierarchy written to {}", path);
    });
  }
  if (c == "screenshot") {
    Need(w, 2, "screenshot FILE.png");
    std::string path = w[1];
    // The picture is of a frame drawn after every earlier command took effect.
    tl->At(0, [] {});
    tl->At(1e-3f, [=] {
      RenderSystem* rs = RenderSystem::Instance();
      if (!rs) throw std::runtime_error("no render system to take a screenshot with");
      if (!rs->SaveScreenshot(path)) throw std::runtime_error("screenshot " + path + " failed");
      LogInfo("drive: screenshot {}", path);
    });
    return tl;
  }
  if (c == "load") {
    Need(w, 2, "load SCENE");
    std::string scene = w[1];
    tl->At(0, [=] { World::Get().LoadScene(scene); });
    tl->At(1e-3f, [=] {
      if (!World::Get().ActiveScene() || World::Get().ActiveScene()->name() != scene)
        throw std::runtime_error("scene \"" + scene + "\" did not load");
    });
    return tl;
  }
  if (c == "log" && w.size() == 2 && w[1] == "mark") {
    auto book = log_;
    return std::make_unique<Instant>([book] {
      LogInfo("drive: mark");
      book->Restart(true);
    });
  }
  if (c == "call") {
    Need(w, 3, "call OBJECT ACTION [ARGS...]");
    std::string path = w[1], action = w[2];
    std::vector<std::string> args(w.begin() + 3, w.end());
    return std::make_unique<Instant>([=] {
      std::string err;
      GameObject* go = FindObject(path, err);
      if (!go) throw std::runtime_error(err);
      if (!go->InvokeAction(action, args))
        throw std::runtime_error("no component of " + path + " handles \"" + action + "\"");
    });
  }
  if (c == "log") {
    std::string text;
    for (size_t k = 1; k < w.size(); ++k) text += (k > 1 ? " " : "") + w[k];
    return std::make_unique<Instant>([=] { LogInfo("drive: {}", text); });
  }
  if (c == "quit") {
    int code = w.size() > 1 ? int(Num(w[1], "the exit code")) : 0;
    return std::make_unique<Instant>([=] { Engine::Get().Quit(code); });
  }
  throw ParseError("unknown command \"" + c + "\"");
}

// ---- the system ----

DriverSystem::DriverSystem() : log_(std::make_shared<DriverLogBook>()) {}
DriverSystem::~DriverSystem() {
  if (logListener_ >= 0) Logger::RemoveListener(logListener_);
}

bool DriverSystem::Load(const std::string& text, const std::string& source, std::string& error) {
  source_ = source;
  lines_.clear();
  pc_ = 0;
  current_.reset();
  finished_ = failed_ = false;
  log_->Restart(false);
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    ++n;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    try {
      Line l{n, Split(raw)};
      if (l.words.empty()) continue;
      Make(l);  // parse now so a bad line stops the run before it starts
      lines_.push_back(std::move(l));
    } catch (const std::exception& e) {
      error = fmt::format("{}:{}: {}", source, n, e.what());
      loaded_ = false;
      return false;
    }
  }
  loaded_ = true;
  if (logListener_ < 0) {
    // The book, not the system, is captured: the log may still call a copy after removal.
    logListener_ = Logger::AddListener([book = log_](LogType, const std::string& m, const std::string&) { book->Add(m); });
  }
  log_->Restart(true);
  return true;
}

void DriverSystem::Init() {
  const std::string& file = Engine::Get().Options().driveFile;
  if (file.empty()) return;
  std::string text;
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    auto t = Files::ReadText(file);
    if (!t) {
      LogError("drive: cannot read {}", file);
      Engine::Get().Quit(2);
      return;
    }
    text = *t;
  }
  std::string err;
  if (!Load(text, file == "-" ? "stdin" : file, err)) {
    LogError("drive {}", err);
    Engine::Get().Quit(2);
    return;
  }
  quitAtEnd = Engine::Get().Headless();
  LogInfo("drive: {} commands from {}", lines_.size(), source_);
}

void DriverSystem::Finish() {
  finished_ = true;
  log_->Restart(false);
}

void DriverSystem::Fail(const Line& l, const std::string& msg) {
  failed_ = true;
  Finish();
  failure_ = fmt::format("{}:{}: {}", source_, l.number, msg);
  LogError("drive {}", failure_);
  current_.reset();
  Engine::Get().Quit(1);
}

void DriverSystem::BeginFrame() {
  if (!loaded_ || finished_) return;
  float dt = Time::unscaledDeltaTime;
  // Commands that finish at once run back to back; the first that needs time ends the frame.
  for (int guard = 0; guard < 10000; ++guard) {
    if (!current_) {
      if (pc_ >= lines_.size()) {
        Finish();
        LogInfo("drive: {} finished", source_);
        if (quitAtEnd) Engine::Get().Quit(0);
        return;
      }
      currentLine_ = &lines_[pc_++];
      current_ = Make(*currentLine_);
    }
    try {
      if (!current_->Tick(dt)) return;
    } catch (const std::exception& e) {
      Fail(*currentLine_, e.what());
      return;
    }
    current_.reset();
    dt = 0;  // later commands in this frame start with no time gone
    if (Engine::Get().QuitRequested()) return;
  }
}

YL_REGISTER_SYSTEM(DriverSystem, 15);

}  // namespace yl
