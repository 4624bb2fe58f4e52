/*
 * Turns scene and template JSON into live objects, in phases whose order matters. Scene entries
 * are validated and their strings announced to the reference hooks, then SceneBuilder creates the
 * objects and queues the settings of their components. The settings are read once every object of
 * the load exists, so an id may name an object built later. World::building stays raised until
 * then, and Activate wakes the finished trees afterwards. Ids are kept in LoadContexts, one for
 * the file and an inner one for each template instance, linked through outer.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace yl {

using nlohmann::json;

// What an object was built from, kept so that Instantiate can build it again. The node is a copy,
// so it outlives the parsed document.
struct ObjectSource {
  json node;
  std::shared_ptr<LoadContext> ctx;
};

namespace {

std::string& TemplatesDirRef() {
  static std::string d = "templates";
  return d;
}

// Parsed "object" members by template name. Pending settings point into these nodes, and the cache
// is what keeps them in memory until Finish. Failed loads are not stored, so the next request
// reads the file again.
std::map<std::string, std::shared_ptr<const json>>& TemplateCache() {
  static std::map<std::string, std::shared_ptr<const json>> c;
  return c;
}

std::vector<SceneLoader::ReferenceHook>& ReferenceHooks() {
  static std::vector<SceneLoader::ReferenceHook> h;
  return h;
}

std::shared_ptr<const json> LoadTemplateNode(const std::string& name);

// Gathers string values, not keys, and follows a "template" into its file instead of adding its
// name: {"name": "A", "template": "T"} gives "A" and then the strings of T. Visiting a template
// once also ends the recursion when templates include each other.
void CollectTexts(const json& j, std::vector<std::string>& out, std::vector<std::string>& seenTemplates) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "template" && it.value().is_string()) {
        std::string t = it.value().get<std::string>();
        if (std::find(seenTemplates.begin(), seenTemplates.end(), t) != seenTemplates.end()) continue;
        seenTemplates.push_back(t);
        if (auto node = LoadTemplateNode(t)) CollectTexts(*node, out, seenTemplates);
        continue;
      }
      CollectTexts(it.value(), out, seenTemplates);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectTexts(e, out, seenTemplates);
  }
}

void AnnounceReferences(const json& j) {
  if (ReferenceHooks().empty()) return;
  std::vector<std::string> texts, seen;
  CollectTexts(j, texts, seen);
  for (auto& h : ReferenceHooks()) h(texts);
}

std::shared_ptr<const json> LoadTemplateNode(const std::string& name) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string path = TemplatesDirRef() + "/" + name + ".json";
  std::string why;
  auto text = Files::ReadText(path, &why);
  if (!text) {
    LogError("template \"{}\" not found at {} ({})", name, path, why);
    return nullptr;
  }
  // With exceptions switched off, a syntax error gives a discarded value, which the next test
  // catches along with a wrong shape.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
    LogError("template \"{}\": not a JSON object with an \"object\" member ({})", name, path);
    return nullptr;
  }
  auto node = std::make_shared<const json>(doc["object"]);
  cache[name] = node;
  return node;
}

bool Validate(const json& obj, const std::string& src, std::string& err, int depth = 0);

// The shape of an instance's "overrides": {"Child/Path": {object keys, "components", "children"}}.
bool ValidateOverrides(const json& obj, const std::string& src, std::string& err, int depth) {
  if (!obj.contains("overrides")) return true;
  const json& ov = obj["overrides"];
  if (!obj.contains("template")) { err = "\"overrides\" only applies to an object with a \"template\""; return false; }
  if (!ov.is_object()) { err = "\"overrides\" must be an object of child paths"; return false; }
  for (auto it = ov.begin(); it != ov.end(); ++it) {
    if (!it.value().is_object()) { err = "override \"" + it.key() + "\" must be an object"; return false; }
    // An override edits a child that is already built, through ApplyObjectKeys and ApplyEdit, and
    // neither reads these two keys.
    if (it.value().contains("template") || it.value().contains("overrides")) {
      err = "override \"" + it.key() + "\" cannot hold \"template\" or \"overrides\"";
      return false;
    }
    if (!Validate(it.value(), src, err, depth + 1)) {
      err = "override \"" + it.key() + "\": " + err;
      return false;
    }
  }
  return true;
}

// Structure check before anything is built, so a bad file builds nothing.
bool Validate(const json& obj, const std::string& src, std::string& err, int depth) {
  // The top entry has depth 0, and each step into "children" or an override adds one, so depth 64
  // passes and 65 fails. A named template is not followed here; Build validates it when it is
  // used.
  if (depth > 64) { err = "objects nested deeper than 64"; return false; }
  if (!obj.is_object()) { err = "an entry of \"objects\"/\"children\" is not an object"; return false; }
  // Build reads these with get<std::string>(), which throws on another type, so the type has to be
  // settled here.
  for (const char* k : {"id", "name", "tag", "template"})
    if (obj.contains(k) && !obj[k].is_string()) { err = std::string("\"") + k + "\" must be a string"; return false; }
  if (obj.contains("components")) {
    if (!obj["components"].is_array()) { err = "\"components\" must be an array"; return false; }
    for (auto& c : obj["components"])
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        err = "a component needs a string \"type\"";
        return false;
      }
  }
  if (obj.contains("children")) {
    if (!obj["children"].is_array()) { err = "\"children\" must be an array"; return false; }
    for (auto& ch : obj["children"])
      if (!Validate(ch, src, err, depth + 1)) return false;
  }
  return ValidateOverrides(obj, src, err, depth);
}

// Keys of an object entry the loader reads; anything else on an entry is a content error.
bool KnownObjectKey(const std::string& k, bool instance) {
  static const char* const kOwn[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                     "scale", "components", "children"};
  for (const char* o : kOwn)
    if (k == o) return true;
  return instance && (k == "template" || k == "overrides");
}

// An unknown key is reported but does not stop the object from being built.
void CheckObjectKeys(const json& n, const std::string& objectName, const LoadContext& ctx) {
  bool instance = n.contains("template");
  for (auto it = n.begin(); it != n.end(); ++it)
    if (!KnownObjectKey(it.key(), instance))
      ctx.Error(objectName, "unknown key \"" + it.key() + "\"");
}

std::string FileName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The state of one load. Build may run several times and fills pending; Finish then runs once,
// after the last Build and before the trees are activated.
struct SceneBuilder {
  // node is not owned: it points into the scene document, a cached template, the source of a
  // copied object or mergedSettings. Whatever holds it must last until Finish has run.
  struct PendingSettings {
    Component* c;
    const json* node;
    std::shared_ptr<LoadContext> ctx;
  };
  std::vector<PendingSettings> pending;
  std::vector<GameObject*> roots;
  int templateDepth = 0;

  // Settings written on a template instance resolve in the file the instance is written in, then
  // in the template's own ids. The lookup is flattened once every object of the load exists.
  struct InstanceScope {
    std::shared_ptr<LoadContext> flat, primary, secondary;
  };
  std::vector<InstanceScope> scopes;
  std::vector<std::unique_ptr<json>> mergedSettings;  // what merged pending entries point at
  // The template's keys of a merged component now resolve in the instance's scope; one that would
  // name another object there than in the template is reported instead of silently repointed.
  struct MergedKeys {
    // An index and not a pointer, because pending keeps growing and may move its entries.
    size_t index;  // into pending
    std::vector<std::string> keys;
    std::shared_ptr<LoadContext> before;
  };
  std::vector<MergedKeys> mergedKeys;

  static void ApplyTransform(Transform* t, const json& n) {
    // A number fills all three axes, and an array replaces just the axes where it holds a number:
    // [5, null, 2] over (1, 1, 1) gives (5, 1, 2). Other types leave the current value.
    auto vec = [](const json& v, Vec3 def) {
      if (v.is_number()) return Vec3{v.get<float>(), v.get<float>(), v.get<float>()};
      if (v.is_array()) {
        Vec3 r = def;
        if (v.size() > 0 && v[0].is_number()) r.x = v[0].get<float>();
        if (v.size() > 1 && v[1].is_number()) r.y = v[1].get<float>();
        if (v.size() > 2 && v[2].is_number()) r.z = v[2].get<float>();
        return r;
      }
      return def;
    };
    if (n.contains("position")) t->SetLocalPosition(vec(n["position"], t->localPosition()));
    if (n.contains("rotation")) {
      const auto& r = n["rotation"];
      // A single number turns about z, so 90 means (0, 0, 90). For scale below, 2 means (2, 2, 1),
      // which leaves z unscaled.
      if (r.is_number()) t->SetLocalEulerAngles({0, 0, r.get<float>()});
      else t->SetLocalEulerAngles(vec(r, t->localEulerAngles()));
    }
    if (n.contains("scale")) {
      const auto& s = n["scale"];
      if (s.is_number()) t->SetLocalScale({s.get<float>(), s.get<float>(), 1});
      else t->SetLocalScale(vec(s, t->localScale()));
    }
  }

  // A template entry builds the template through a recursive call and then edits the result; a
  // plain entry creates the object, its components and its children. Both end in ApplyObjectKeys,
  // so the keys of an instance are applied after the template's own and win. Null means the
  // template could not be built, and the caller carries on with the next entry.
  GameObject* Build(const json& n, Transform* parent, const std::shared_ptr<LoadContext>& ctx) {
    GameObject* go = nullptr;
    if (n.contains("template")) {
      // Ends a template that includes itself. The outermost one sees 0, so 17 levels are built and
      // the 18th is refused.
      if (templateDepth > 16) {
        ctx->Error(n.value("name", std::string("?")), "templates nested deeper than 16");
        return nullptr;
      }
      std::string name = n["template"].get<std::string>();
      auto node = LoadTemplateNode(name);
      std::string err;
      if (node && !Validate(*node, name, err)) LogError("template \"{}\": {}", name, err);
      if (!node || !err.empty()) {
        ctx->Error(n.value("name", name), "template \"" + name + "\" cannot be built");
        return nullptr;
      }
      // A context of its own keeps the template's ids apart, so two instances of one template can
      // both hold the same id.
      auto inner = std::make_shared<LoadContext>();
      inner->outer = ctx;
      inner->source = "templates/" + name + ".json";
      inner->report = ctx->report;
      // Settings queued from here on belong to this template, which keeps ApplyInstance from
      // matching components of objects built earlier.
      size_t first = pending.size();
      ++templateDepth;
      go = Build(*node, parent, inner);
      --templateDepth;
      if (!go) return nullptr;
      ApplyInstance(n, go, ctx, inner, first);
      // A copy of the instance is rebuilt from the entry with its tuning, not the bare template.
      go->source_ = std::make_shared<ObjectSource>(ObjectSource{n, ctx});
    } else {
      go = World::Get().CreateObject(n.value("name", std::string("GameObject")), parent);
      static const json kNone = json::array();
      // Both arms are const json lvalues, so comps refers to the entry itself and not to a copy.
      // The &c stored below depends on that.
      const json& comps = n.contains("components") ? n["components"] : kNone;
      for (auto& c : comps) {
        auto comp = ComponentRegistry::Create(c["type"].get<std::string>());
        if (!comp) {
          ctx->Error(go->name(), "unknown component type \"" + c["type"].get<std::string>() + "\"");
          continue;
        }
        Component* p = comp.get();
        go->Attach(std::move(comp));
        pending.push_back({p, &c, ctx});
      }
      if (n.contains("children"))
        for (auto& ch : n["children"]) Build(ch, go->transform(), ctx);
    }
    // Overrides on a template instance and the plain object's own fields.
    ApplyObjectKeys(n, go, ctx);
    CheckObjectKeys(n, go->name(), *ctx);
    if (!go->source_) go->source_ = std::make_shared<ObjectSource>(ObjectSource{n, ctx});
    if (!parent) roots.push_back(go);
    return go;
  }

  // name, tag, layer, active, transform and id, as a plain object, an instance or an override has them.
  static void ApplyObjectKeys(const json& n, GameObject* go, const std::shared_ptr<LoadContext>& ctx) {
    if (n.contains("name")) go->SetName(n["name"].get<std::string>());
    if (n.contains("tag")) go->SetTag(n["tag"].get<std::string>());
    if (n.contains("layer")) {
      int l = go->layer();
      SettingsReader(n, *ctx, go->name()).ReadLayer("layer", l);
      go->SetLayer(l);
    }
    if (n.contains("active") && n["active"].is_boolean()) {
      // Writes the flag directly, so the hierarchy change has to be announced by hand. Waking is
      // left to Activate.
      go->activeSelf_ = n["active"].get<bool>();
      GameObject::HierarchyChanged();
    }
    ApplyTransform(go->transform(), n);
    if (n.contains("id")) {
      std::string id = n["id"].get<std::string>();
      go->sourceId_ = id;
      // The id goes into the context of the file that wrote the entry, so an instance's id is
      // visible to its neighbours while the template's own ids stay in the inner context.
      ctx->ids[id] = go;
    }
  }

  // One shared scope for each pair of contexts, compared by pointer. It holds no ids until
  // FlattenScopes, so nothing may be looked up in it before Finish.
  std::shared_ptr<LoadContext> ScopeFor(const std::shared_ptr<LoadContext>& primary,
                                        const std::shared_ptr<LoadContext>& secondary) {
    for (auto& s : scopes)
      if (s.primary == primary && s.secondary == secondary) return s.flat;
    auto flat = std::make_shared<LoadContext>();
    flat->source = primary->source;
    flat->report = primary->report;
    scopes.push_back({flat, primary, secondary});
    return flat;
  }

  // emplace keeps the first entry for an id, so the order of the loops is the priority: primary
  // and its outer contexts, then secondary. If the file and the template both have "door", the
  // file's object is found.
  void FlattenScopes() {
    // In creation order: a nested instance's scope is complete before an outer one copies it.
    for (auto& s : scopes)
      for (const auto& from : {s.primary, s.secondary})
        for (const LoadContext* c = from.get(); c; c = c->outer.get())
          for (auto& [id, go] : c->ids) s.flat->ids.emplace(id, go);
  }

  // "components", "children" and "overrides" of the instance entry `n`, applied to the freshly
  // built template `root`; pending[first..] are the settings of the template's components.
  void ApplyInstance(const json& n, GameObject* root, const std::shared_ptr<LoadContext>& ctx,
                     const std::shared_ptr<LoadContext>& inner, size_t first) {
    ApplyEdit(n, root, ctx, inner, first, n.value("name", root->name()));
    if (!n.contains("overrides")) return;
    for (auto it = n["overrides"].begin(); it != n["overrides"].end(); ++it) {
      // The path starts below the template's root, so it does not include the root's own name.
      Transform* t = root->transform()->Find(it.key());
      if (!t) {
        ctx->Error(n.value("name", root->name()), "overrides: \"" + it.key() + "\" is not a child of template \"" +
                                                      n["template"].get<std::string>() + "\"");
        continue;
      }
      static const char* kKeys[] = {"id", "name", "tag", "layer", "active", "position",
                                    "rotation", "scale", "components", "children"};
      for (auto kv = it.value().begin(); kv != it.value().end(); ++kv)
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return kv.key() == k; }))
          ctx->Error(n.value("name", root->name()), "overrides \"" + it.key() + "\": unknown key \"" + kv.key() + "\"");
      ApplyObjectKeys(it.value(), t->gameObject(), ctx);
      ApplyEdit(it.value(), t->gameObject(), ctx, inner, first, n.value("name", root->name()) + "/" + it.key());
    }
  }

  void ApplyEdit(const json& edit, GameObject* target, const std::shared_ptr<LoadContext>& ctx,
                 const std::shared_ptr<LoadContext>& inner, size_t first, const std::string& label) {
    if (edit.contains("components")) {
      std::map<std::string, int> seen;  // the k-th entry of a type merges over the k-th component of it
      for (auto& c : edit["components"]) {
        std::string type = c["type"].get<std::string>();
        // Counts entries per type. For the second "Light" k is 1: the first Light on the target
        // lowers it to 0, and the next one matches. k-- comes last in the condition so that other
        // objects and types do not count. An entry without a match becomes a new component.
        int k = seen[type]++;
        PendingSettings* match = nullptr;
        for (size_t i = first; i < pending.size() && !match; ++i)
          if (pending[i].c->gameObject() == target && pending[i].c->TypeName() == type && k-- == 0)
            match = &pending[i];
        if (match) {
          // Merges into a copy, since the template's node is shared with its other instances.
          auto merged = std::make_unique<json>(*match->node);
          MergedKeys kept{size_t(match - pending.data()), {}, match->ctx};
          for (auto kv = merged->begin(); kv != merged->end(); ++kv)
            if (kv.key() != "type" && !c.contains(kv.key())) kept.keys.push_back(kv.key());
          mergedKeys.push_back(std::move(kept));
          // Replaces whole top-level values: {"size": {"x": 1, "y": 2}} merged with {"size": {"x":
          // 5}} leaves {"size": {"x": 5}}.
          for (auto kv = c.begin(); kv != c.end(); ++kv) (*merged)[kv.key()] = kv.value();
          match->node = merged.get();
          // match->ctx may already be a scope, made by an instance inside the template; it then
          // becomes the fallback of the new one.
          match->ctx = ScopeFor(ctx, match->ctx);
          mergedSettings.push_back(std::move(merged));
          continue;
        }
        auto comp = ComponentRegistry::Create(type);
        if (!comp) {
          ctx->Error(label, "unknown component type \"" + type + "\"");
          continue;
        }
        Component* p = comp.get();
        target->Attach(std::move(comp));
        pending.push_back({p, &c, ScopeFor(ctx, inner)});
      }
    }
    if (edit.contains("children"))
      for (auto& ch : edit["children"]) {
        size_t mark = pending.size();
        Build(ch, target->transform(), ctx);
        auto scope = ScopeFor(ctx, inner);
        // Added children keep registering their ids in ctx, but their settings may also name the
        // template's ids. Entries with another context belong to a nested template or scope and
        // are left alone.
        for (size_t i = mark; i < pending.size(); ++i)
          if (pending[i].ctx == ctx) pending[i].ctx = scope;
      }
  }

  // Looks at strings the template supplied and the instance did not replace. For "door/handle" the
  // id is "door"; if that names an object in the template's context, the merged scope must find
  // the same one. Strings that name nothing there are ordinary text and are passed over.
  void CheckMergedKeys() const {
    std::function<void(const json&, const MergedKeys&, const PendingSettings&, const std::string&)> walk =
        [&](const json& v, const MergedKeys& m, const PendingSettings& p, const std::string& key) {
          if (v.is_array()) {
            for (auto& e : v) walk(e, m, p, key);
          } else if (v.is_object()) {
            for (auto& e : v) walk(e, m, p, key);
          } else if (v.is_string()) {
            std::string id = v.get<std::string>().substr(0, v.get<std::string>().find('/'));
            GameObject* meant = m.before->Lookup(id);
            if (meant && meant != p.ctx->Lookup(id))
              p.ctx->Error(p.c->gameObject()->name(), p.c->TypeName() + ": \"" + key + "\": \"" + id +
                                                          "\" names one object in the template and another in this file");
          }
        };
    for (auto& m : mergedKeys) {
      const PendingSettings& p = pending[m.index];
      for (auto& key : m.keys) walk((*p.node)[key], m, p, key);
    }
  }

  // The scopes must be filled first, as both the key check and the settings readers look ids up in
  // them.
  void Finish() {
    FlattenScopes();
    CheckMergedKeys();
    for (auto& p : pending) {
      if (p.c->IsAlive()) ReadComponent(p);
    }
  }

  // Declared fields, then the hand-written reader, both into one record; then every key of the
  // entry must have been read.
  static void ReadComponent(const PendingSettings& p) {
    ReadRecord rec;
    rec.root = p.node;
    rec.object = p.c->gameObject()->name();
    rec.component = p.c->TypeName();
    // rec is a local, so both ways out of this function reset the pointer before rec goes away.
    p.ctx->reading = &rec;
    try {
      SettingsReader r(*p.node, *p.ctx, rec.object + "." + rec.component);
      bool on = true;
      if (r.Read("enabled", on)) p.c->SetEnabled(on);  // every component's own switch
      Fields f(r);
      p.c->DeclareFields(f);
      p.c->ReadSettings(r);
    } catch (const std::exception& e) {
      // One component's bad settings do not stop the others. The audit is skipped, because keys
      // after the point of the throw were not reached.
      p.ctx->reading = nullptr;
      p.ctx->Error(rec.object, rec.component + ": bad settings: " + e.what());
      return;
    }
    p.ctx->reading = nullptr;
    AuditSettings(rec, *p.ctx);
  }
};

bool SceneLoader::LoadFile(const std::string& path, Scene* scene) {
  std::string why;
  auto text = Files::ReadText(path, &why);
  if (!text) {
    LogError("scene file {} cannot be read ({})", path, why);
    return false;
  }
  return LoadText(*text, scene, path);
}

bool SceneLoader::LoadText(const std::string& text, Scene* scene, const std::string& sourceName) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    LogError("scene file {}: not valid JSON", sourceName);
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    LogError("scene file {}: expected an object with an \"objects\" array", sourceName);
    return false;
  }
  std::string err;
  // Every entry is checked before the first is built, so one bad entry rejects the file and leaves
  // the world as it was.
  for (auto& o : doc["objects"])
    if (!Validate(o, sourceName, err)) {
      LogError("scene file {}: {}", sourceName, err);
      return false;
    }
  // Has to come before doc is moved into keep.
  AnnounceReferences(doc);
  auto& w = World::Get();
  Scene* prevActive = w.ActiveScene();
  // Objects without a parent join the active scene, so the target is made active for the build.
  // The previous one is put back before Activate, unless there was none.
  if (scene) w.SetActiveScene(scene);
  auto ctx = std::make_shared<LoadContext>();
  ctx->source = FileName(sourceName);
  // Inner contexts and scopes share this report, so errors inside templates also count in the
  // result.
  ctx->report = std::make_shared<LoadReport>();
  // The document must outlive the pending settings pointers; keep a copy in the context's nodes.
  auto keep = std::make_shared<json>(std::move(doc));
  SceneBuilder b;
  ++World::building;
  for (auto& o : (*keep)["objects"]) b.Build(o, nullptr, ctx);
  b.Finish();
  --World::building;
  if (scene && prevActive && prevActive != scene) w.SetActiveScene(prevActive);
  for (GameObject* r : b.roots) w.Activate(r);
  // What could be built is kept and running: a content slip does not black out the game, but the
  // load reports it.
  return ctx->report->errors == 0;
}

void SceneLoader::AddReferenceHook(ReferenceHook hook) { ReferenceHooks().push_back(std::move(hook)); }

// Drops the cached nodes, which came from the old directory. As pending settings point into them,
// this must not be called in the middle of a load.
void SceneLoader::SetTemplatesDir(std::string dir) {
  TemplatesDirRef() = std::move(dir);
  TemplateCache().clear();
}
const std::string& SceneLoader::TemplatesDir() { return TemplatesDirRef(); }

// Wraps the name in a one-key entry and takes the same path as a scene's instance. Null means the
// template could not be built; bad settings are reported, and the object is still returned.
GameObject* SceneLoader::InstantiateTemplate(const std::string& name, Transform* parent) {
  json n = {{"template", name}};
  AnnounceReferences(n);
  auto ctx = std::make_shared<LoadContext>();
  ctx->source = "templates/" + name + ".json";
  ctx->report = std::make_shared<LoadReport>();
  SceneBuilder b;
  ++World::building;
  GameObject* go = b.Build(n, parent, ctx);
  b.Finish();
  --World::building;
  if (go) World::Get().Activate(go);
  return go;
}

// Rebuilds from the stored entry instead of copying live state. Transform, name and active flag
// are taken from the original; other changes made since loading are not carried over.
GameObject* SceneLoader::Instantiate(GameObject* original, Transform* parent) {
  if (!original || !original->IsAlive()) return nullptr;
  if (!original->source_) {
    LogError("Instantiate: {} was not built from a file and cannot be copied", original->name());
    return nullptr;
  }
  // Holds the source for the whole build, because pending settings point into its node.
  auto src = original->source_;
  auto ctx = std::make_shared<LoadContext>();
  // The copy's ids go into a new context, and the original's context stays reachable as the outer
  // one for references to objects outside the copy.
  ctx->outer = src->ctx;
  ctx->source = src->ctx ? src->ctx->source : "copy";
  ctx->report = std::make_shared<LoadReport>();
  SceneBuilder b;
  ++World::building;
  GameObject* go = b.Build(src->node, parent, ctx);
  if (go) {
    Transform* t = go->transform();
    Transform* o = original->transform();
    // Under a parent, the copy keeps the world position but takes local rotation and scale.
    // Without one, local and world are the same, so world values are used: an original at local x
    // 1 under a parent at x 10 gives a copy at x 11.
    if (parent) {
      t->SetPosition(o->position());
      t->SetLocalEulerAngles(o->localEulerAngles());
      t->SetLocalScale(o->localScale());
    } else {
      t->SetLocalPosition(o->position());
      t->SetLocalEulerAngles(o->eulerAngles());
      t->SetLocalScale(o->lossyScale());
    }
    go->SetName(original->name() + "(Clone)");
    // Set before Activate, which skips an inactive object, so the copy of an inactive original is
    // not woken.
    go->SetActive(original->activeSelf());
  }
  b.Finish();
  --World::building;
  if (go) World::Get().Activate(go);
  return go;
}

void Transform::ReadSettings(SettingsReader& r) {
  // ApplyTransform reads the JSON directly, past the reader, so the keys are fetched here to count
  // as read in the audit.
  for (const char* k : {"position", "rotation", "scale"}) r.Raw(k);
  SceneBuilder::ApplyTransform(this, r.Json());
}

}  // namespace yl
