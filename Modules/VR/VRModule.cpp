#include "Modules/VR/VRModule.h"

#include "Modules/VR/VRDeviceRegistry.h"

namespace
{
    bool s_Loaded = false;
}

const ModuleDescriptor kVRModule = {.name = "VR", .load = &LoadVRModule, .unload = &UnloadVRModule};

void LoadVRModule()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    PublishVRPluginInterface();
}

void UnloadVRModule()
{
    s_Loaded = false;
}
