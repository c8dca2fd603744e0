#include "Modules/Audio/AudioModuleRegistration.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

void RegisterAudioTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioManager>("AudioManager", "", "Audio", 11));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<SampleClip>("SampleClip", "", "Audio", 271));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioClip>("AudioClip", "", "Audio", 83));
}
