/*
 * Gives the type manager the four Misc classes, two through their own RegisterClass and two
 * through registrations built here.
 */
#include "Runtime/Misc/MiscRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

void RegisterMiscTypes()
{
    PlayerSettings::RegisterClass("Core");
    BuildSettings::RegisterClass("Core");
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<ResourceManager>("ResourceManager", "", "Core", 147));
    TypeRegistration onLoad = MakeObjectTypeRegistration<RuntimeInitializeOnLoadManager>("RuntimeInitializeOnLoadManager", "", "Core", 300);
    // This class also needs initialise and clean-up hooks, so its registration is held in a local
    // and completed before RegisterType receives it.
    onLoad.initCallback = &RuntimeInitializeOnLoadManager::InitializeClass;
    onLoad.cleanupCallback = &RuntimeInitializeOnLoadManager::CleanupClass;
    types.RegisterType(onLoad);
}
