#pragma once
// Objects, components and handles. A GameObject owns its components; the World owns every
// GameObject. Destruction is deferred to the end of the frame; a Ref<T> reads as empty from then on.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"


namespace yl {

class GameObject;
class Component;
class Transform;

namespace detail {
// A small number per component type asked for, so a lookup compares integers, not type names.
inline unsigned NextTypeSlot() {
  static unsigned n = 0;
  return n++;
}
template <class T> unsigned TypeSlot() {
  static const unsigned s = NextTypeSlot();
  return s;
}
struct LookupBase {
  virtual ~LookupBase() = default;
};
template <class T> struct Lookup : LookupBase {
  std::vector<T*> items;
};
}  // namespace detail
class Scene;
class SettingsReader;
class Fields;
struct ObjectSource;

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

 protected:
  std::shared_ptr<LifeToken> life_;
};

// Weak handle: empty once the object it names is destroyed (at the end of the frame of Destroy).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->Life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.Get()), life_(o.Get() ? o.Get()->Life() : nullptr) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }
  void Reset() { ptr_ = nullptr; life_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  const std::string& name() const;

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Application notifications.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Fields set in scene files, each declared once (value, reference, asset...): the same list reads
  // them, names the known keys and answers the driver's field queries. Called before ReadSettings.
  virtual void DeclareFields(Fields& /*f*/) {}
  // Fields set in scene files, read by hand. Called after every object of the file exists, before
  // Awake.
  virtual void ReadSettings(SettingsReader& /*r*/) {}
  // Actions reachable from scene-wired events ("target + action name"). Return false if unknown.
  virtual bool InvokeAction(const std::string& /*action*/, const std::vector<std::string>& /*args*/) {
    return false;
  }
  // Registered type name (set by the registry); "" for types created in code only.
  const std::string& TypeName() const { return typeName_; }

  template <class T> T* GetComponent() const;

 private:
  friend class GameObject;
  friend class World;
  friend class ComponentRegistry;
  friend class Engine;
  friend struct SceneBuilder;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  std::string typeName_;
};

class Transform : public Component {
 public:
  Vec3 localPosition() const { return localPos_; }
  void SetLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 localEulerAngles() const { return localRot_; }
  void SetLocalEulerAngles(Vec3 e) { localRot_ = e; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void SetPosition(Vec3 p);
  Vec3 eulerAngles() const;  // z is the 2D rotation in degrees
  void SetEulerAngles(Vec3 e);
  Vec3 lossyScale() const;
  Affine LocalMatrix() const { return Affine::TRS(localPos_.xy(), localRot_.z, localScale_.xy()); }
  Affine WorldMatrix() const;
  Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
  void Translate(Vec3 d) { SetPosition(position() + d); }

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale as they are.
  void SetParent(Transform* p, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(size_t(i)); }
  Transform* Find(const std::string& path) const;  // "a/b/c" below this one
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* t) const;
  Transform* root();

  void ReadSettings(SettingsReader& r) override;

 private:
  friend class GameObject;
  friend class World;
  Vec3 localPos_{};
  Vec3 localRot_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  // Creates an object in the active scene (or under `parent`).
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  const std::string& sourceId() const { return sourceId_; }

  template <class T, class... A> T* AddComponent(A&&... a) {
    auto c = std::make_unique<T>(std::forward<A>(a)...);
    T* p = c.get();
    Attach(std::move(c));
    return p;
  }
  Component* AddComponentByName(const std::string& typeName);
  template <class T> T* GetComponent() const {
    for (T* p : ComponentsOf<T>())
      if (p->IsAlive()) return p;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (T* p : ComponentsOf<T>())
      if (p->IsAlive()) out.push_back(p);
    return out;
  }
  // Every component that is a T, in order, destroyed ones included until they are removed (check
  // IsAlive). Kept per object and rebuilt after a component is added or removed, so the steady state
  // costs no RTTI and no allocation. The list is only valid until the next change of components.
  template <class T> const std::vector<T*>& ComponentsOf() const {
    const unsigned slot = detail::TypeSlot<T>();
    for (auto& e : lookups_)
      if (e.slot == slot) return static_cast<const detail::Lookup<T>*>(e.list.get())->items;
    auto l = std::make_unique<detail::Lookup<T>>();
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) l->items.push_back(p);
    auto& items = l->items;
    lookups_.push_back({slot, std::move(l)});
    return items;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Forwards an action to every component until one handles it ("SetActive" is built in).
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args);

 private:
  friend class World;
  friend class Transform;
  friend class SceneLoader;
  friend struct SceneBuilder;
  void Attach(std::unique_ptr<Component> c);
  void ActivateComponent(Component* c);
  void PropagateActive(bool wasActive);
  void ForgetLookups() { lookups_.clear(); }
  // Any change of an object's own active flag or of a parent makes every cached answer of
  // activeInHierarchy stale at once; each is worked out again (from its parent's) when next asked.
  static void HierarchyChanged() { ++hierarchyGeneration_; }
  inline static uint64_t hierarchyGeneration_ = 1;

  std::string name_, tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  mutable bool activeCached_ = false;
  mutable uint64_t activeGeneration_ = 0;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::string sourceId_;  // id in the scene or template file it came from
  std::shared_ptr<const ObjectSource> source_;  // file node it was built from, so Instantiate can copy it
  std::vector<std::unique_ptr<Component>> components_;
  struct LookupEntry {
    unsigned slot;
    std::unique_ptr<detail::LookupBase> list;
  };
  mutable std::vector<LookupEntry> lookups_;  // ComponentsOf's answers, cleared when components_ changes
};

// Destroy at the end of the frame (object with its children, or one component).
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);

template <class T> T* Component::GetComponent() const { return go_ ? go_->GetComponent<T>() : nullptr; }

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto p = GetComponent<T>()) return p;
  for (Transform* ch : transform_->children())
    if (auto p = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto p : GetComponents<T>()) out.push_back(p);
  for (Transform* ch : transform_->children())
    for (auto p : ch->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
  return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto p = t->gameObject()->GetComponent<T>()) return p;
  return nullptr;
}

// Arguments of scene-wired actions: argument i as a flag ("true" or "1") or as a number, `def`
// when it is missing (or, for a number, does not read as one).
bool ActionFlag(const std::vector<std::string>& args, size_t i, bool def);
float ActionNumber(const std::vector<std::string>& args, size_t i, float def);

}  // namespace yl
