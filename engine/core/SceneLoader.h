#pragma once
// Scene and template files. Format (see docs/scenes.md):
//   {"objects": [ {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
//                  "components": [{"type": "Name", ...fields}], "children": [...],
//                  "template": "name" } ]}
// A template file holds {"object": {...}} and is instantiated at run time. An entry with "template"
// may also carry "components" (merged over the root's of that type, else added), "children" (added)
// and "overrides": {"Child/Path": {same keys}} for a named descendant (see docs/rig.md).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace yl {

class SceneLoader {
 public:
  // Builds the file's objects into `scene`. False, with a log line naming the file, on bad input;
  // what was built before the fault is removed again.
  static bool LoadFile(const std::string& path, Scene* scene);
  static bool LoadText(const std::string& text, Scene* scene, const std::string& sourceName);

  static void SetTemplatesDir(std::string dir);
  static const std::string& TemplatesDir();
  // A template by name (file templates/<name>.json), awake and active unless its root is inactive.
  static GameObject* InstantiateTemplate(const std::string& name, Transform* parent = nullptr);
  // A copy of an object that came from a file: rebuilt from its source with the original's
  // transform, name + " (Clone)" and active flag. Runtime state of components is not copied.
  static GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

  // Before a scene or template is built, every text value in it (and in the templates it uses) is
  // handed to these, so asset caches can fetch what the components are about to ask for.
  using ReferenceHook = std::function<void(const std::vector<std::string>& texts)>;
  static void AddReferenceHook(ReferenceHook hook);
};

inline GameObject* Instantiate(GameObject* original, Transform* parent = nullptr) {
  return SceneLoader::Instantiate(original, parent);
}

}  // namespace yl
