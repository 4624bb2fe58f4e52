/*
 * Keeps the objects of a running game and decides when they wake, change scene and die. Death has
 * two steps: DestroyTree or FlushDestroyed runs the callbacks and clears the life tokens, and
 * Compact later frees the memory. Compact holds back while ForEachComponent is walking, so a
 * pointer taken during the walk still refers to real memory. A scene change reads and checks the
 * file first, then unloads the old scenes and hands the text to SceneLoader.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneLoader.h"

namespace yl {

World& World::Get() {
  static World w;
  return w;
}

World::World() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad", true)) {
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  active_ = scenes_.back().get();
}

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  if (!persistent_->roots_.empty()) out.push_back(persistent_.get());
  return out;
}

// The Transform is wired up by hand and starts out flagged as awake and enabled. A child takes its
// parent's scene and stays out of roots_; an object without a parent becomes a root of the active
// scene.
GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  auto go = std::make_unique<GameObject>(name);
  GameObject* g = go.get();
  objects_.push_back(std::move(go));
  auto tr = std::make_unique<Transform>();
  Transform* t = tr.get();
  tr->go_ = g;
  tr->awoken_ = tr->enabledCalled_ = true;
  g->transform_ = t;
  g->components_.push_back(std::move(tr));
  g->ForgetLookups();
  RegisterComponent(t);
  if (parent) {
    t->parent_ = parent;
    GameObject::HierarchyChanged();
    parent->children_.push_back(t);
    g->scene_ = parent->gameObject()->scene_;
  } else {
    g->scene_ = active_;
    if (active_) active_->roots_.push_back(g);
  }
  return g;
}

// Given a child, it climbs to the root and moves the whole tree, because a parent and its children
// must share one scene.
void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  GameObject* root = go->transform()->root()->gameObject();
  if (root->scene_ == persistent_.get()) return;
  if (root->scene_) std::erase(root->scene_->roots_, root);
  std::vector<Transform*> stack{root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->scene_ = persistent_.get();
    for (Transform* c : t->children()) stack.push_back(c);
  }
  persistent_->roots_.push_back(root);
}

void World::MarkDestroy(GameObject* go) {
  if (!go || go->pendingDestroy_ || !go->IsAlive()) return;
  go->pendingDestroy_ = true;
  pendingObjects_.push_back(go);
}

void World::MarkDestroy(Component* c) {
  if (!c || !c->IsAlive()) return;
  if (dynamic_cast<Transform*>(c)) {
    LogError("A Transform cannot be destroyed on its own ({})", c->name());
    return;
  }
  pendingComponents_.push_back(c);
}

// Works in separate passes so that callbacks still find the tree whole: OnDisable throughout, then
// OnDestroy, then detaching, then the life tokens. The memory stays until Compact.
void World::DestroyTree(GameObject* root) {
  if (!root->IsAlive()) return;
  // Pre-order list of the tree; callbacks first, then the objects go.
  std::vector<GameObject*> all;
  std::vector<Transform*> stack{root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    all.push_back(t->gameObject());
    // Pushed in reverse because the stack pops the last one first: children A, B go on as B, A, so
    // A and its subtree come out before B.
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* g : all)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->enabledCalled_) { c->enabledCalled_ = false; c->OnDisable(); }
    }
  for (GameObject* g : all)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      StopAllRoutines(c);
      if (c->awoken_ && c->IsAlive()) c->OnDestroy();
    }
  // Detach the root from its parent or scene.
  Transform* rt = root->transform();
  if (rt->parent_) std::erase(rt->parent_->children_, rt);
  else if (root->scene_) std::erase(root->scene_->roots_, root);
  for (GameObject* g : all) {
    for (auto& c : g->components_) c->life_->alive = false;
    g->life_->alive = false;
  }
  dirty_ = true;
}

void World::DestroyNow(GameObject* go) {
  if (!go) return;
  DestroyTree(go);
  Compact();
}

// Loops until both lists are empty, since OnDisable and OnDestroy may mark more. Each list is
// moved out before it is walked, so additions land in a fresh vector. A component queued twice
// fails the alive test the second time.
void World::FlushDestroyed() {
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (Component* c : comps) {
      if (!c->IsAlive()) continue;
      if (c->enabledCalled_) { c->enabledCalled_ = false; c->OnDisable(); }
      StopAllRoutines(c);
      if (c->awoken_) c->OnDestroy();
      c->life_->alive = false;
      dirty_ = true;
    }
    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (GameObject* g : objs)
      if (g->IsAlive()) DestroyTree(g);
  }
  Compact();
}

// Raising generation_ makes the type lookups rebuild instead of keeping hits on freed components.
// During a walk it returns with dirty_ still set, and the call at the end of ForEachComponent does
// the work.
void World::Compact() {
  if (!dirty_ || walking_ > 0) return;
  dirty_ = false;
  std::erase_if(components_, [](const Entry& e) { return !e.life->alive; });
  ++generation_;
  for (auto& o : objects_) {
    if (!o->IsAlive()) continue;
    if (std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); }))
      o->ForgetLookups();
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
}

GameObject* World::Find(const std::string& nameOrPath, bool includeInactive) const {
  auto slash = nameOrPath.find('/');
  // With "Root/Child/Leaf", first is "Root" and rest is "Child/Leaf". A root of the right name
  // without that child does not end the search; the next root is tried.
  if (slash != std::string::npos) {
    std::string first = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    for (Scene* s : LoadedScenes())
      for (GameObject* r : s->roots_)
        if (r->IsAlive() && r->name() == first)
          if (Transform* t = r->transform()->Find(rest))
            if (includeInactive || t->gameObject()->activeInHierarchy()) return t->gameObject();
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->IsAlive() && o->name() == nameOrPath && (includeInactive || o->activeInHierarchy())) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive()) out.push_back(o.get());
  return out;
}

// The count is taken up front, so components added by fn are left for a later walk. walking_ is a
// counter and not a flag, because fn may start another walk and Compact must wait for the
// outermost.
void World::ForEachComponent(const std::function<void(Component*)>& fn) {
  ++walking_;
  size_t n = components_.size();
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    if (!components_[i].life->alive) continue;
    fn(components_[i].c);
  }
  --walking_;
  Compact();
}

// Fixes the order before the first callback runs, parents ahead of children, and leaves out a
// subtree whose top is switched off.
void World::Activate(GameObject* go) {
  if (!go || !go->IsAlive() || !go->activeInHierarchy()) return;
  std::vector<GameObject*> order;
  std::vector<Transform*> stack{go->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (!t->gameObject()->activeSelf_) continue;
    order.push_back(t->gameObject());
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* g : order)
    for (size_t i = 0; i < g->components_.size(); ++i) g->ActivateComponent(g->components_[i].get());
}

Scene* World::NewScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name));
  return scenes_.back().get();
}

void World::UnloadNonPersistent() {
  for (auto& s : scenes_) {
    // A copy, because DestroyTree erases the root from roots_ while the loop runs.
    auto roots = s->roots_;
    for (GameObject* r : roots) DestroyTree(r);
  }
  // Objects marked for destruction in the old scenes are gone with them.
  std::erase_if(pendingObjects_, [](GameObject* g) { return !g->IsAlive(); });
  // Purged before Compact, because the alive test reads through pointers to objects that Compact
  // frees.
  std::erase_if(pendingComponents_, [](Component* c) { return !c->IsAlive(); });
  Compact();
  scenes_.clear();
  active_ = nullptr;
}

std::string World::ScenePath(const std::string& name) const { return scenesDir_ + "/" + name + ".json"; }

void World::LoadScene(const std::string& name) { pendingScene_ = name; }

bool World::LoadSceneNow(const std::string& name) {
  // Cleared first, so a LoadScene made by a callback during this load stays queued. As name must
  // not refer to the string cleared here, ProcessPendingLoad passes a copy.
  pendingScene_.clear();
  // Read before anything goes: a damaged file would otherwise leave an empty world behind.
  std::string path = ScenePath(name), why;
  auto text = Files::ReadText(path, &why);
  bool json = text && nlohmann::json::accept(*text);
  if (!text) LogError("scene file {} cannot be read ({})", path, why);
  else if (!json) LogError("scene file {}: not valid JSON", path);
  if (!json) {
    LogError("scene \"{}\" failed to load{}", name, active_ ? ", \"" + active_->name() + "\" stays" : "");
    sceneLoadFailed.Invoke(name);
    return false;
  }
  if (active_) sceneUnloading.Invoke(active_->name());
  UnloadNonPersistent();
  Scene* s = NewScene(name);
  active_ = s;
  bool ok = SceneLoader::LoadText(*text, s, path);
  if (!ok) LogError("scene \"{}\" failed to load", name);
  // Fires even when ok is false, since the old scenes are gone by now and the new one is active.
  sceneLoaded.Invoke(name);
  return ok;
}

void World::Reset() {
  UnloadNonPersistent();
  auto roots = persistent_->roots_;
  for (GameObject* r : roots) DestroyTree(r);
  pendingObjects_.clear();
  pendingComponents_.clear();
  Compact();
  pendingScene_.clear();
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  active_ = scenes_.back().get();
  RoutineScheduler::Clear();
}

}  // namespace yl
