#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace yl {

using nlohmann::json;

struct ObjectSource {
  json node;
  std::shared_ptr<LoadContext> ctx;
};

namespace {

std::string& TemplatesDirRef() {
  static std::string d = "templates";
  return d;
}

std::map<std::string, std::shared_ptr<const json>>& TemplateCache() {
  static std::map<std::string, std::shared_ptr<const json>> c;
  return c;
}

std::vector<SceneLoader::ReferenceHook>& ReferenceHooks() {
  static std::vector<SceneLoader::ReferenceHook> h;
  return h;
}

std::shared_ptr<const json> LoadTemplateNode(const std::string& name);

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
  auto text = Files::ReadText(path);
  if (!text) {
    LogError("template \"{}\" not found at {}", name, path);
    return nullptr;
  }
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
    LogError("template \"{}\": not a JSON object with an \"object\" member ({})", name, path);
    return nullptr;
  }
  auto node = std::make_shared<const json>(doc["object"]);
  cache[name] = node;
  return node;
}

// Structure check before anything is built, so a bad file builds nothing.
bool Validate(const json& obj, const std::string& src, std::string& err, int depth = 0) {
  if (depth > 64) { err = "objects nested deeper than 64"; return false; }
  if (!obj.is_object()) { err = "an entry of \"objects\"/\"children\" is not an object"; return false; }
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
  return true;
}

// Keys of an object entry the loader reads; anything else on an entry is a content error.
bool KnownObjectKey(const std::string& k, bool instance) {
  static const char* const kOwn[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                     "scale", "components", "children"};
  for (const char* o : kOwn)
    if (k == o) return true;
  return instance && (k == "template" || k == "overrides");
}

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

struct SceneBuilder {
  struct PendingSettings {
    Component* c;
    const json* node;
    std::shared_ptr<LoadContext> ctx;
  };
  std::vector<PendingSettings> pending;
  std::vector<GameObject*> roots;
  int templateDepth = 0;

  static void ApplyTransform(Transform* t, const json& n) {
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
      if (r.is_number()) t->SetLocalEulerAngles({0, 0, r.get<float>()});
      else t->SetLocalEulerAngles(vec(r, t->localEulerAngles()));
    }
    if (n.contains("scale")) {
      const auto& s = n["scale"];
      if (s.is_number()) t->SetLocalScale({s.get<float>(), s.get<float>(), 1});
      else t->SetLocalScale(vec(s, t->localScale()));
    }
  }

  GameObject* Build(const json& n, Transform* parent, const std::shared_ptr<LoadContext>& ctx) {
    GameObject* go = nullptr;
    if (n.contains("template")) {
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
      auto inner = std::make_shared<LoadContext>();
      inner->outer = ctx;
      inner->source = "templates/" + name + ".json";
      inner->report = ctx->report;
      ++templateDepth;
      go = Build(*node, parent, inner);
      --templateDepth;
      if (!go) return nullptr;
    } else {
      go = World::Get().CreateObject(n.value("name", std::string("GameObject")), parent);
      static const json kNone = json::array();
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
    if (n.contains("name")) go->SetName(n["name"].get<std::string>());
    CheckObjectKeys(n, go->name(), *ctx);
    if (n.contains("tag")) go->SetTag(n["tag"].get<std::string>());
    if (n.contains("layer")) {
      int l = go->layer();
      SettingsReader(n, *ctx, go->name()).ReadLayer("layer", l);
      go->SetLayer(l);
    }
    if (n.contains("active") && n["active"].is_boolean()) go->activeSelf_ = n["active"].get<bool>();
    ApplyTransform(go->transform(), n);
    if (n.contains("id")) {
      std::string id = n["id"].get<std::string>();
      go->sourceId_ = id;
      ctx->ids[id] = go;
    }
    if (!go->source_) go->source_ = std::make_shared<ObjectSource>(ObjectSource{n, ctx});
    if (!parent) roots.push_back(go);
    return go;
  }

  void Finish() {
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
    p.ctx->reading = &rec;
    try {
      SettingsReader r(*p.node, *p.ctx, rec.object + "." + rec.component);
      bool on = true;
      if (r.Read("enabled", on)) p.c->SetEnabled(on);  // every component's own switch
      Fields f(r);
      p.c->DeclareFields(f);
      p.c->ReadSettings(r);
    } catch (const std::exception& e) {
      p.ctx->reading = nullptr;
      p.ctx->Error(rec.object, rec.component + ": bad settings: " + e.what());
      return;
    }
    p.ctx->reading = nullptr;
    AuditSettings(rec, *p.ctx);
  }
};

bool SceneLoader::LoadFile(const std::string& path, Scene* scene) {
  auto text = Files::ReadText(path);
  if (!text) {
    LogError("scene file {} cannot be read", path);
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
  for (auto& o : doc["objects"])
    if (!Validate(o, sourceName, err)) {
      LogError("scene file {}: {}", sourceName, err);
      return false;
    }
  AnnounceReferences(doc);
  auto& w = World::Get();
  Scene* prevActive = w.ActiveScene();
  if (scene) w.SetActiveScene(scene);
  auto ctx = std::make_shared<LoadContext>();
  ctx->source = FileName(sourceName);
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

void SceneLoader::SetTemplatesDir(std::string dir) {
  TemplatesDirRef() = std::move(dir);
  TemplateCache().clear();
}
const std::string& SceneLoader::TemplatesDir() { return TemplatesDirRef(); }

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

GameObject* SceneLoader::Instantiate(GameObject* original, Transform* parent) {
  if (!original || !original->IsAlive()) return nullptr;
  if (!original->source_) {
    LogError("Instantiate: {} was not built from a file and cannot be copied", original->name());
    return nullptr;
  }
  auto src = original->source_;
  auto ctx = std::make_shared<LoadContext>();
  ctx->outer = src->ctx;
  ctx->source = src->ctx ? src->ctx->source : "copy";
  ctx->report = std::make_shared<LoadReport>();
  SceneBuilder b;
  ++World::building;
  GameObject* go = b.Build(src->node, parent, ctx);
  if (go) {
    Transform* t = go->transform();
    Transform* o = original->transform();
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
    go->SetActive(original->activeSelf());
  }
  b.Finish();
  --World::building;
  if (go) World::Get().Activate(go);
  return go;
}

void Transform::ReadSettings(SettingsReader& r) {
  for (const char* k : {"position", "rotation", "scale"}) r.Raw(k);
  SceneBuilder::ApplyTransform(this, r.Json());
}

}  // namespace yl
