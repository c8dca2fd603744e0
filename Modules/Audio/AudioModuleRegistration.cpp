#include "Modules/Audio/AudioModuleRegistration.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

void RegisterAudioTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioManager>("AudioManager", "", "Audio", 11));
}
