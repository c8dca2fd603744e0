// OxbelTools' interface sounds: one shared source on the scene's listener (one is added to the
// main or first camera when the scene has none), a volume kept in the preferences, and a clip
// that repeats within a tenth of a second on the kit's clock played once.
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

namespace
{
constexpr const char* kVolumeKey = "OxbelInterfaceVolume";
constexpr int32_t kNoFileAccessPlatform = 17;

// The engine's order decides which listener wins when several are active; a null array ends the
// loop at once and gives null.
TE::AudioListener* FirstActiveListener()
{
    Tarnix::Array* all = TE::Object::FindObjectsOfType(TE::TypeOf<TE::AudioListener>());
    auto* listeners = static_cast<Tarnix::ArrayOf<TE::AudioListener*>*>(all);
    for (int32_t i = 0; listeners != nullptr && i < listeners->GetLength(); ++i)
        if (TE::AudioListener* listener = (*listeners)[i]; IsLive(listener) && OxbelTools::GetActive(listener))
            return listener;
    return nullptr;
}

// Falls back to any camera the engine finds when none is the main one, and can still return null,
// so the caller checks the result.
TE::Camera* SomeCamera()
{
    TE::Camera* camera = TE::Camera::GetMain();
    if (IsLive(camera))
        return camera;
    return static_cast<TE::Camera*>(TE::Object::FindObjectOfType(TE::TypeOf<TE::Camera>()));
}
} // namespace

// The preference is read on the first call only, with 1.0 when nothing is stored. A later change
// to the stored value by other means goes unseen.
float OxbelTools::GetInterfaceVolume()
{
    if (!volumeLoaded)
    {
        volumeLoaded = true;
        volume = TE::PlayerPrefs::GetFloat(Tarnix::String::New(kVolumeKey), 1.0f);
    }
    return volume;
}

void OxbelTools::SetInterfaceVolume(float value)
{
    // Setting the current volume again must not write the preference.
    if (volumeLoaded && volume == value)
        return;
    // On a first call made before any read, this loads the stored volume, so a value equal to it
    // is not written back either.
    if (GetInterfaceVolume() == value)
        return;
    volume = value;
    volumeLoaded = true;
    TE::PlayerPrefs::SetFloat(Tarnix::String::New(kVolumeKey), value);
}

bool OxbelTools::HasFileAccess()
{
    return TE::Application::GetPlatform() != kNoFileAccessPlatform;
}

TE::AudioSource* OxbelTools::PlayUISound(TE::AudioClip* clip, float volumeScale, float pitch)
{
    const float now = UnscaledClock::GetTime();
    // A tap accepted at 1.0 s blocks the same clip until 1.1 s, so one at 1.05 s returns null. The
    // ignored call leaves lastSoundTime alone and does not lengthen the wait. Only the last clip
    // is remembered: A, B, A in one frame passes all three times.
    if (lastClip == clip && now < lastSoundTime + 0.1f)
        return nullptr;
    // Recorded before the volume test, so a call that turns out silent also starts the tenth of a
    // second for its clip.
    Collector::StoreReference(&lastClip, clip);
    lastSoundTime = now;
    // A call at 0.8 with the interface at 0.5 plays at 0.4; a product of 0.01 or less plays
    // nothing.
    const float scaled = volumeScale * GetInterfaceVolume();
    // NaN fails the comparison and stays silent too.
    if (!IsLive(clip) || !(scaled > 0.01f))
        return nullptr;
    // The listener found is kept between calls, and the scene is searched again only when it has
    // died or gone inactive.
    if (!IsLive(soundListener) || !GetActive(soundListener))
    {
        Collector::StoreReference(&soundListener, FirstActiveListener());
        if (!IsLive(soundListener))
        {
            TE::Camera* camera = SomeCamera();
            if (IsLive(camera))
                Collector::StoreReference(&soundListener, camera->GetGameObject()->AddComponent<TE::AudioListener>());
        }
    }
    // A disabled listener or an inactive object ends the call here, before any source is added.
    if (!IsLive(soundListener) || !soundListener->GetEnabled() || !soundListener->GetGameObject()->GetActiveInHierarchy())
        return nullptr;
    if (!IsLive(soundSource))
    {
        TE::GameObject* go = soundListener->GetGameObject();
        auto* source = go->GetComponent<TE::AudioSource>();
        // A source already on the listener's object is taken over rather than doubled, which is
        // why priority and pitch are set again on each play.
        Collector::StoreReference(&soundSource, IsLive(source) ? source : go->AddComponent<TE::AudioSource>());
    }
    if (!IsLive(soundSource))
        return nullptr;
    soundSource->SetPriority(50);
    soundSource->SetPitch(pitch);
    soundSource->PlayOneShot(clip, scaled);
    return soundSource;
}

void RegisterOxbelToolsSound(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = OxbelTools;
    // Extends the class StaticClass returns instead of declaring one. PlayUISound is registered
    // once for each argument count, all three leading to the same method.
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .StaticField("soundListener", &Self::soundListener, RH::kPrivateStatic)
        .StaticField("soundSource", &Self::soundSource, RH::kPrivateStatic)
        .StaticField("volumeLoaded", &Self::volumeLoaded, RH::kPrivateStatic)
        .StaticField("volume", &Self::volume, RH::kPrivateStatic)
        .StaticField("lastSoundTime", &Self::lastSoundTime, RH::kPrivateStatic)
        .StaticField("lastClip", &Self::lastClip, RH::kPrivateStatic)
        .Method("get_interfaceVolume", &Self::GetInterfaceVolume, RH::kAccessor)
        .Method("set_interfaceVolume", &Self::SetInterfaceVolume, RH::kAccessor)
        .Method("get_fileAccess", &Self::HasFileAccess, RH::kAccessor)
        .Method("PlayUISound", RH::Static<TE::AudioSource*(TE::AudioClip*)>(&Self::PlayUISound))
        .Method("PlayUISound", RH::Static<TE::AudioSource*(TE::AudioClip*, float)>(&Self::PlayUISound))
        .Method("PlayUISound", RH::Static<TE::AudioSource*(TE::AudioClip*, float, float)>(&Self::PlayUISound));
}
} // namespace Oxbel
