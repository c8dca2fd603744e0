#pragma once
// The game's script classes into the binding tests' "Game.dll", once for the whole program
// (each of the game's test files needs them; a second registration would clash).
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Game/GameScripts.h"

inline void RegisterGameScriptsForTests()
{
    static const bool s_Registered = [] {
        RegisterGameScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        return true;
    }();
    (void)s_Registered;
}
