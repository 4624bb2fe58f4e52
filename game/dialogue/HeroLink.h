#pragma once
// Holds and releases the hero for the dialogue and tip panels: the hooks bound in HeroHold when
// there are any (labs), else the scene's player controller.
void HoldHero(bool stop);
