#include "Modules/Audio/AudioModuleRegistration.h"

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

void RegisterAudioTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioManager>("AudioManager", "", "Audio", 11));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<SampleClip>("SampleClip", "", "Audio", 271));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioClip>("AudioClip", "", "Audio", 83));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioBehaviour>("AudioBehaviour", "", "Audio", 180, kTypeIsAbstract));
    TypeRegistration listener = MakeObjectTypeRegistration<AudioListener>("AudioListener", "", "Audio", 81);
    listener.initCallback = &AudioListener::InitializeClass;
    GetTypeManager().RegisterType(listener);
    TypeRegistration source = MakeObjectTypeRegistration<AudioSource>("AudioSource", "", "Audio", 82);
    source.initCallback = &AudioSource::InitializeClass;
    GetTypeManager().RegisterType(source);
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioMixer>("AudioMixer", "", "Audio", 240));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<AudioMixerGroup>("AudioMixerGroup", "", "Audio", 273));
}
