/*
 * Fills the script manager with a fixed list of assemblies and the kind of each.
 */
#include "Runtime/Mono/PlayerAssemblies.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoManager.h"

void SetPlayerAssemblies(MonoManager& manager)
{
    // The lists are parallel: the game's image is fourth in both, with kind 0. Adding or moving a
    // name needs the same change in the kinds.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    for (const char* name : {"TrelmEngine.dll", "TrelmEngine.CoreModule.dll", "TrelmEngine.IMGUIModule.dll", Tarnix::kGameImageFileName,
                             "TrelmEngine.CanvasUI.dll", "TrelmEngine.Networking.dll"})
        names.push_back(core::string(name));
    for (int32_t kind : {0, 2, 2, 0, 2, 2})
        kinds.push_back(kind);
    manager.SetAssemblies(names, kinds);
}
