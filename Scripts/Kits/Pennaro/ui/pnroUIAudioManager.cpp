/*
 * Keeps one live audio manager in a static and plays clips through its source. Both Shared and
 * Awake can fill the static, so a manager loaded with a scene and one made on demand end up in the
 * same place. Awake also provides the source that PlayClip needs.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace Pennaro
{
using Tarnix::Collector;

pnroUIAudioManager* pnroUIAudioManager::Shared()
{
    StaticClass()->EnsureInitialized();
    // A held manager that has been destroyed fails this test, so a new search follows.
    if (IsLive(activeManager))
        return activeManager;
    pnroUIAudioManager* found = TE::Object::FindObjectOfType<pnroUIAudioManager>();
    if (!IsLive(found))
        found = TE::GameObject::New(Text(kUIAudioManagerObjectName))->AddComponent<pnroUIAudioManager>();
    Collector::StoreReference(&activeManager, found);
    return activeManager;
}

void pnroUIAudioManager::PlayClip(TE::AudioClip* clip)
{
    // Without a live source the call raises instead of staying silent, for example before Awake
    // has run.
    if (!IsLive(playbackSource))
        RaiseNullReference();
    TE::AudioSource::PlayOneShotHelper(playbackSource, clip, TE::AudioListener::GetVolume());
}

void pnroUIAudioManager::Awake()
{
    StaticClass()->EnsureInitialized();
    if (!IsLive(activeManager))
    {
        Collector::StoreReference(&activeManager, this);
    }
    else if (activeManager != this)
    {
        // A second manager removes only its own component, leaving its game object, and returns
        // before it takes or makes a source.
        TE::Object::Destroy(this);
        return;
    }
    // An assigned source is kept; otherwise one already on the object is used, and a new one is
    // made last.
    if (!IsLive(playbackSource))
        Collector::StoreReference(&playbackSource, GetComponent<TE::AudioSource>());
    if (!IsLive(playbackSource))
    {
        TE::AudioSource* made = GetGameObject()->AddComponent<TE::AudioSource>();
        Collector::StoreReference(&playbackSource, made);
        if (IsLive(made))
            made->SetPlayOnAwake(false);
    }
}

void RegisterUIAudioManager(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIAudioManager;
    ClassBuilder<Self>(game, "", "pnroUIAudioManager")
        .Field("playbackSource", &Self::playbackSource)
        .StaticField("activeManager", &Self::activeManager, RH::kPrivateStatic)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("get_Shared", &Self::Shared, RH::kAccessor)
        .Method("PlayClip", &Self::PlayClip);
}
} // namespace Pennaro
