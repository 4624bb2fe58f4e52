#pragma once
// The talker contract and the line records live with the talkers; the dialogue code calls a
// talker's part of a line a Role.
#include "game/world/ITalkable.h"

using Role = DialogItem::Role;
