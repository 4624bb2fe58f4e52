// The driver's "save FILE": a script names the record its run starts from, as --start-save does.
#include <stdexcept>

#include "engine/driver/Driver.h"
#include "game/save/GameDataManager.h"

namespace {

[[maybe_unused]] const bool registered = yl::DriverSystem::RegisterCommand(
    "save", {.usage = "save FILE (a JSON save record, before the script's other commands)",
             .minArgs = 1,
             .maxArgs = 1,
             .setup = true,
             .run = [](const yl::DriverCommandCall& call) {
               std::string error;
               if (!GameDataManager::SetStartSave(call.File(0), error)) throw std::runtime_error(error);
             }});

}  // namespace
