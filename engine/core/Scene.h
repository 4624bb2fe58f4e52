#pragma once
// The World owns every object and the loaded scenes; scenes are data files read by SceneLoader.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace yl {

class Scene {
 public:
  explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& name() const { return name_; }
  bool persistent() const { return persistent_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

 private:
  friend class World;
  friend class Transform;
  friend class GameObject;
  std::string name_;
  bool persistent_;
  std::vector<GameObject*> roots_;
};

class World {
 public:
  static World& Get();

  Scene* ActiveScene() const { return active_; }
  Scene* PersistentScene() const { return persistent_.get(); }
  // The active scene and the persistent one (only if it holds objects, like the engines we know).
  std::vector<Scene*> LoadedScenes() const;

  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  void DontDestroyOnLoad(GameObject* go);

  void MarkDestroy(GameObject* go);
  void MarkDestroy(Component* c);
  void DestroyNow(GameObject* go);
  // Runs at the end of the frame: OnDisable/OnDestroy, then frees.
  void FlushDestroyed();

  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    for (const Hit& h : HitsOf<T>())
      if (h.life->alive)
        if (auto p = static_cast<T*>(h.p); includeInactive || p->gameObject()->activeInHierarchy()) return p;
    return nullptr;
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Hit& h : HitsOf<T>())
      if (h.life->alive)
        if (auto p = static_cast<T*>(h.p); includeInactive || p->gameObject()->activeInHierarchy()) out.push_back(p);
    return out;
  }
  // By name (first match among active objects) or by path "Root/Child/Leaf".
  GameObject* Find(const std::string& nameOrPath, bool includeInactive = false) const;
  std::vector<GameObject*> AllObjects() const;

  // Scene loading. LoadScene is deferred to the end of the frame; LoadSceneNow runs at once.
  void LoadScene(const std::string& name);
  bool LoadSceneNow(const std::string& name);
  bool HasPendingSceneLoad() const { return !pendingScene_.empty(); }
  void ProcessPendingLoad() {
    if (!pendingScene_.empty()) LoadSceneNow(std::string(pendingScene_));
  }
  void SetScenesDir(std::string dir) { scenesDir_ = std::move(dir); }
  const std::string& ScenesDir() const { return scenesDir_; }
  std::string ScenePath(const std::string& name) const;
  Event<const std::string&> sceneLoaded;     // after the new scene's objects are awake
  Event<const std::string&> sceneUnloading;  // before the old scene's objects go
  // A scene whose file cannot be read or is not JSON builds nothing: the scenes loaded stay.
  Event<const std::string&> sceneLoadFailed;

  // The loop's per-frame walk; components added during the walk wait for the next frame.
  void ForEachComponent(const std::function<void(Component*)>& fn);
  void Notify(const std::function<void(Component*)>& fn) { ForEachComponent(fn); }

  // Destroys everything, persistent objects too (tests and shutdown).
  void Reset();
  // While > 0, new components wait for Activate instead of waking at once (file loading).
  static inline int building = 0;

  // Used by GameObject/SceneLoader.
  void RegisterComponent(Component* c) {
    components_.push_back({c, c->Life()});
    ++generation_;
  }
  void Activate(GameObject* go);  // Awake/OnEnable for a fresh object tree that is active
  void SetActiveScene(Scene* s) { active_ = s; }
  Scene* NewScene(const std::string& name);
  void UnloadNonPersistent();

 private:
  World();
  void DestroyTree(GameObject* go);
  void Compact();

  std::vector<std::unique_ptr<GameObject>> objects_;
  struct Entry {
    Component* c;
    std::shared_ptr<LifeToken> life;
  };
  std::vector<Entry> components_;
  // Lookups by type run every frame (the UI's canvases, the renderers); the matches of each type
  // are kept until a component comes or goes.
  struct Hit {
    void* p;  // the component as the looked-up type
    std::shared_ptr<LifeToken> life;
  };
  struct TypeHits {
    uint64_t generation = ~0ull;
    std::vector<Hit> hits;
  };
  template <class T> const std::vector<Hit>& HitsOf() const {
    TypeHits& th = typeHits_[std::type_index(typeid(T))];
    if (th.generation != generation_) {
      th.hits.clear();
      for (auto& e : components_)
        if (e.life->alive)
          if (T* p = dynamic_cast<T*>(e.c)) th.hits.push_back({p, e.life});
      th.generation = generation_;
    }
    return th.hits;
  }
  uint64_t generation_ = 0;
  mutable std::unordered_map<std::type_index, TypeHits> typeHits_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  std::string pendingScene_;
  std::string scenesDir_ = "scenes";
  bool dirty_ = false;
  int walking_ = 0;
};

inline void DontDestroyOnLoad(GameObject* go) { World::Get().DontDestroyOnLoad(go); }
template <class T> T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace yl
