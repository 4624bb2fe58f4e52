#pragma once
// The effect tests run on the game fixture as it is.
#include "tests/game/core/GameFixture.h"

using FxTest = GameTest;
