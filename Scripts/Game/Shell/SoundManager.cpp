/*
 * Turns requests made by clip name into playing audio sources, with each request first checked
 * against a switch read from the preferences. Music looks its clip up, then restarts the source
 * already kept for that name or makes a new child object and adds it to the list that later stop
 * and resume calls search. Effects borrow a source from the sounds pool and schedule its return
 * after the clip's length, while the caller's callback follows its own timing. The shortcuts reach
 * the current manager through its static instance and raise when there is none. The separate keyed
 * pool must be built before its play call does anything, and the registration at the end describes
 * these classes to the script runtime.
 */
#include "Scripts/Game/Shell/SoundManager.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/ShellUtilities.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};
// The text the runtime's single-element lookup raises for a second match.
constexpr char kMoreThanOneMatch[] = "Sequence contains more than one matching element";

Tarnix::String* Text(const char* utf8)
{
    return Tarnix::String::New(utf8);
}

// Compares whole names. The callers first test the object with op_Implicit, so empty slots and
// destroyed objects never get here.
bool SameName(TE::Object* object, Tarnix::String* name)
{
    return object->GetName()->Equals(name);
}

bool SwitchOn(const char* key)
{
    // A missing key reads as the default 0 and so counts as off, as does a stored 2: only 1 is on.
    return TE::PlayerPrefs::GetInt(Text(key), 0) == 1;
}

void SetSwitch(const char* key, bool on)
{
    TE::PlayerPrefs::SetInt(Text(key), on ? 1 : 0);
}

// A null text becomes an empty string, so a log line built from it is still written with its
// prefix alone.
std::string Utf8(Tarnix::String* text)
{
    if (text == nullptr)
        return std::string();
    // The buffer is one byte longer than the text and is then cut to the count ToUtf8 returns: a
    // 5-byte name gets 6 bytes and ends up with 5.
    std::string bytes(text->GetUtf8Length() + 1, '\0');
    bytes.resize(text->ToUtf8(bytes.data(), bytes.size()));
    return bytes;
}
} // namespace

// --- SoundManager ------------------------------------------------------------------------------

void SoundManager::Ctor()
{
    // Volumes are set at construction so that values stored in a scene can replace them
    // afterwards; a field the scene does not change stays at 1.
    effectsVolume = 1.0f;
    musicVolume = 1.0f;
    // The list is registered as not serialized, so it has to be made here. PlayMusic counts and
    // adds to it without a null check.
    Collector::StoreReference(&musicSources, Tarnix::List<TE::AudioSource*>::New());
}

SoundManager* SoundManager::GetInstance()
{
    // The engine's comparison also treats a destroyed object as null. A plain pointer test would
    // keep handing out the manager of a scene that is gone. When the search finds nothing, null is
    // stored and the next call searches again.
    if (TE::Object::op_Equality(s_Instance, nullptr))
        Collector::StoreReference(&s_Instance, TE::Object::FindObjectOfType<SoundManager>());
    return s_Instance;
}

bool SoundManager::IsMusicOn()
{
    return SwitchOn(GameNames::kPrefMusic);
}

bool SoundManager::IsSoundOn()
{
    return SwitchOn(GameNames::kPrefSound);
}

bool SoundManager::IsSpareOn()
{
    return SwitchOn(GameNames::kPrefSpare);
}

void SoundManager::MusicOn()
{
    SetSwitch(GameNames::kPrefMusic, true);
}

void SoundManager::MusicOff()
{
    // StopAll does not look at the switch. The stopped sources stay in musicSources, which is what
    // lets ResumeMusic restart them once music is on again.
    StopAll();
    SetSwitch(GameNames::kPrefMusic, false);
}

void SoundManager::SoundOn()
{
    SetSwitch(GameNames::kPrefSound, true);
}

void SoundManager::SoundOff()
{
    // Only later requests are held back: an effect already sounding plays to its end and is
    // released as usual.
    SetSwitch(GameNames::kPrefSound, false);
}

void SoundManager::SpareOn()
{
    SetSwitch(GameNames::kPrefSpare, true);
}

void SoundManager::SpareOff()
{
    SetSwitch(GameNames::kPrefSpare, false);
}

void SoundManager::LogMuted(const char* prefix, Tarnix::String* name)
{
    // The message is put together only when logging is wanted, so muted requests normally cost no
    // string work.
    if (logMutedRequests)
        TE::Debug::Log(Text((prefix + Utf8(name)).c_str()));
}

TE::AudioSource* SoundManager::MusicSourceNamed(Tarnix::String* name)
{
    if (musicSources == nullptr)
        return nullptr;
    for (int32_t i = 0; i < musicSources->Count(); ++i)
    {
        TE::AudioSource* source = (*musicSources)[i];
        // Nothing takes a source out of the list, so one destroyed elsewhere stays in it and has
        // to be skipped before its name is read.
        if (TE::Object::op_Implicit(source) && SameName(source, name))
            return source;
    }
    return nullptr;
}

bool SoundManager::IsMusicPlaying(Tarnix::String* name)
{
    TE::AudioSource* source = MusicSourceNamed(name);
    // A plain null test is enough, because MusicSourceNamed returns either a live source or null.
    return source != nullptr && source->GetIsPlaying();
}

void SoundManager::PlayMusic(Tarnix::String* name, bool keepOthers, float volume)
{
    // The switch comes first, so while music is off even an unknown or doubled name only gives the
    // optional muted log, never an error or an exception.
    if (!IsMusicOn())
    {
        LogMuted(GameNames::kLogMutedMusic, name);
        return;
    }
    // Returning here also leaves the other tracks running and the volume unchanged: asking for a
    // track that already plays has no effect, even with keepOthers false.
    if (IsMusicPlaying(name))
        return;
    TE::AudioClip* clip = nullptr;
    // The loop runs to the end instead of stopping at the first match, since a second clip of the
    // same name must be noticed. With clips a, b, a and the name a, the raise comes at index 2,
    // before anything is stopped.
    for (int32_t i = 0; musicClips != nullptr && i < musicClips->GetLength(); ++i)
    {
        TE::AudioClip* candidate = (*musicClips)[i];
        if (!TE::Object::op_Implicit(candidate) || !SameName(candidate, name))
            continue;
        if (clip != nullptr)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), kMoreThanOneMatch);
        clip = candidate;
    }
    // A missing clip array ends here as well, because the loop above then never runs.
    if (clip == nullptr)
    {
        TE::Debug::LogError(Text((GameNames::kLogUnknownTrack + Utf8(name)).c_str()));
        return;
    }
    // Placed after the clip lookup, so a wrong name cannot silence the current music, and before
    // the restart below, so the requested track is not stopped again.
    if (musicSources->Count() > 0 && !keepOthers)
        StopAll();
    if (TE::AudioSource* source = MusicSourceNamed(clip->GetName()))
    {
        if (source->GetIsPlaying())
            return;
        source->Play();
        // An existing source takes the requested volume. With musicVolume 0.5 and a request for
        // 0.2, the first play sounds at 0.5 and a replay after a stop at 0.2.
        source->SetVolume(volume);
        source->SetLoop(true);
        return;
    }
    // The object's name is the key: MusicSourceNamed finds the source again by it, so renaming the
    // object would make the next request create a second source.
    TE::GameObject* track = TE::GameObject::New(clip->GetName());
    TE::AudioSource* source = track->AddComponent<TE::AudioSource>();
    // As a child of the manager, the track object is destroyed together with it when its scene
    // goes.
    track->GetTransform()->SetParent(GetTransform(), true);
    source->SetClip(clip);
    source->SetLoop(true);
    // A new track starts at the manager's music volume, whatever was asked.
    source->SetVolume(musicVolume);
    source->Play();
    musicSources->Add(source);
}

// An existing source is simply played again, keeping its volume and leaving other tracks alone.
// With no source yet, PlayMusic takes over, which stops the other tracks and uses musicVolume.
void SoundManager::ResumeMusic(Tarnix::String* name)
{
    if (!IsMusicOn())
        return;
    TE::AudioSource* source = MusicSourceNamed(name);
    // Each scene has a manager of its own: one that never played the track starts it.
    if (source == nullptr)
        PlayMusic(name);
    else if (!source->GetIsPlaying())
        source->Play();
}

void SoundManager::ResumeMusicIfSoundOn(Tarnix::String* name)
{
    if (!IsSoundOn())
        return;
    TE::AudioSource* source = MusicSourceNamed(name);
    if (source != nullptr && !source->GetIsPlaying())
        source->Play();
}

void SoundManager::StopMusic(Tarnix::String* name)
{
    // The source stays in the list after stopping, so a later resume or play reuses it.
    if (TE::AudioSource* source = MusicSourceNamed(name))
        source->Stop();
}

void SoundManager::StopAll()
{
    for (int32_t i = 0; musicSources != nullptr && i < musicSources->Count(); ++i)
        if (TE::Object::op_Implicit((*musicSources)[i]))
            (*musicSources)[i]->Stop();
}

TE::AudioClip* SoundManager::FindEffectClip(Tarnix::String* name)
{
    for (int32_t i = 0; effectClips != nullptr && i < effectClips->Count(); ++i)
    {
        TE::AudioClip* clip = (*effectClips)[i];
        if (TE::Object::op_Implicit(clip) && SameName(clip, name))
            return clip;
    }
    return nullptr;
}

// The effect and the callback are independent: a muted or unknown effect still gets its onDone.
// The position parameter has no name because the source is spawned at the origin and made
// non-spatial.
void SoundManager::PlayEffect(Tarnix::String* name, Callback* onDone, TE::Vector3, float volume, float delay)
{
    if (IsSoundOn())
    {
        // An unknown effect name is passed over without a log, unlike an unknown music track.
        if (TE::AudioClip* clip = FindEffectClip(name))
        {
            TE::AudioSource* source = PoolSpawner::SpawnSound<TE::AudioSource>(Text(GameNames::kOneShotPrefab), TE::Vector3{}, kIdentity);
            // Without a pooled source the call raises here, before onDone is run or scheduled.
            if (source == nullptr)
                Tarnix::Raise(nullptr);
            // Pooled sources are reused, so blend, volume and clip are set on each spawn and not
            // left as the previous effect had them.
            source->SetSpatialBlend(0.0f);
            source->SetVolume(volume);
            source->SetClip(clip);
            source->Play();
            // Each effect gets a release object of its own, so overlapping effects give back their
            // own sources. The delegate has it as its target, which keeps it reachable for the
            // collector during the wait.
            auto* release = static_cast<EffectRelease*>(EffectRelease::StaticClass()->NewObject());
            Collector::StoreReference(&release->source, source);
            DelayedTask::Delay(static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), release,
                                                                                EffectRelease::StaticClass()->FindOwnMethod("Release", 0))),
                               clip->GetLength());
        }
    }
    else
    {
        LogMuted(GameNames::kLogMutedEffect, name);
    }
    // Delayed tasks count game time, which stands still at scale 0, so a delayed callback would
    // not arrive until time resumed. The release above does wait in that case. A small scale such
    // as 0.1 still takes the delayed branch.
    if (TE::Time::GetTimeScale() == 0.0f)
    {
        if (onDone != nullptr)
            onDone->Invoke();
    }
    else
    {
        DelayedTask::Delay(onDone, delay);
    }
}

void EffectRelease::Release()
{
    // The wait can outlast the source, for example when its scene is unloaded in between; then
    // there is nothing left to give back.
    if (TE::Object::op_Implicit(source))
        PoolSpawner::DespawnSound(source->GetTransform());
}

// --- SoundShortcuts ----------------------------------------------------------------------------

namespace
{
// Raising here makes a shortcut used in a scene without a manager fail at once.
SoundManager* Manager()
{
    SoundManager* manager = SoundManager::GetInstance();
    if (manager == nullptr)
        Tarnix::Raise(nullptr);
    return manager;
}

void Effect(const char* clip)
{
    // The one-argument overload plays at the manager's effectsVolume and passes no callback.
    Manager()->PlayEffect(Text(clip));
}
} // namespace

void SoundShortcuts::PlayClick() { Effect(GameNames::kClipClick); }
void SoundShortcuts::PlayCueB() { Effect(GameNames::kClipControl); }
void SoundShortcuts::PlayCueB2() { Effect(GameNames::kClipControl); }
void SoundShortcuts::PlayClear() { Effect(GameNames::kClipClear); }
void SoundShortcuts::PlayGameOverScreen() { Effect(GameNames::kClipGameOverScreen); }
void SoundShortcuts::PlayLevelClearedScreen() { Effect(GameNames::kClipLevelClearedScreen); }
void SoundShortcuts::PlayCueC() { Effect(GameNames::kClipPopup); }
void SoundShortcuts::PlayGameOver() { Effect(GameNames::kClipGameOver); }
void SoundShortcuts::PlayLevelCleared() { Effect(GameNames::kClipLevelCleared); }

void SoundShortcuts::PlayTheme()
{
    // The manager is looked up once, so the call and its volume come from the same object. Passing
    // musicVolume resets a stopped theme source to it, whereas ResumeTheme keeps the source's own
    // volume.
    SoundManager* manager = Manager();
    manager->PlayMusic(Text(GameNames::kTrackTheme), false, manager->musicVolume);
}

void SoundShortcuts::ResumeTheme()
{
    Manager()->ResumeMusic(Text(GameNames::kTrackTheme));
}

// --- AudioSourcePool ---------------------------------------------------------------------------

void AudioSourcePool::Entry::Ctor()
{
    count = 1;
    volume = 1.0f;
}

void AudioSourcePool::Build()
{
    // A fresh map on each call, so a key clashes only with another entry of the same list, not
    // with an earlier build.
    Collector::StoreReference(&sourcesByKey, SourcesByKey::New());
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
    {
        Entry* entry = (*entries)[i];
        if (entry == nullptr)
            Tarnix::Raise(nullptr);
        auto* sources = Tarnix::List<TE::AudioSource*>::New();
        // The key goes in before any source is made, so a repeated key raises without adding
        // components for that entry. Entries before it are already built by then.
        sourcesByKey->Add(entry->key, sources);
        // A count of zero or less leaves an empty list under the key, which Play treats like an
        // unknown key.
        for (int32_t n = 0; n < entry->count; ++n)
        {
            TE::AudioSource* source = GetGameObject()->AddComponent<TE::AudioSource>();
            source->SetOutputAudioMixerGroup(entry->mixerGroup);
            source->SetClip(entry->clip);
            source->SetVolume(entry->volume);
            sources->Add(source);
        }
    }
}

void AudioSourcePool::Play(Tarnix::String* key, bool reuseLast)
{
    Tarnix::List<TE::AudioSource*>* sources = nullptr;
    // The empty-list test matters further down, where both the first and the last element are read
    // without another check.
    if (sourcesByKey == nullptr || key == nullptr || !sourcesByKey->TryGetValue(key, sources) || sources == nullptr || sources->Count() == 0)
        return;
    TE::AudioSource* chosen = nullptr;
    for (int32_t i = 0; i < sources->Count() && chosen == nullptr; ++i)
        if (!(*sources)[i]->GetIsPlaying())
            chosen = (*sources)[i];
    if (chosen == nullptr && reuseLast)
        chosen = (*sources)[sources->Count() - 1];
    // Growth is kept: with three sources busy, a fourth request adds index 3, and later requests
    // can pick that source once it is idle.
    if (chosen == nullptr)
    {
        TE::AudioSource* first = (*sources)[0];
        chosen = GetGameObject()->AddComponent<TE::AudioSource>();
        chosen->SetClip(first->GetClip());
        chosen->SetOutputAudioMixerGroup(first->GetOutputAudioMixerGroup());
        sources->Add(chosen);
    }
    chosen->Play();
}

// Builds the runtime's description of the classes in this module. Overloaded methods need the
// casts, since a bare member pointer to an overloaded name would be ambiguous.
void RegisterSoundManager(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    using Self = SoundManager;
    // For fields filled while running, by the constructor or by Build, which must not be written
    // into scene data.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    List<TE::AudioClip*>::StaticClass();
    List<TE::AudioSource*>::StaticClass();
    ClassBuilder<Self> manager(game, kNamespace, "SoundManager", TypeAttributes::Public | TypeAttributes::Serializable);
    manager.Field("effectsVolume", &Self::effectsVolume)
        .Field("musicVolume", &Self::musicVolume)
        .Field("logMutedRequests", &Self::logMutedRequests)
        .Field("musicClips", &Self::musicClips)
        .MemberAttribute<MarkerAttribute>()
        .Field("effectClips", &Self::effectClips)
        .MemberAttribute<MarkerAttribute>()
        .Field("musicSources", &Self::musicSources, kRunTime)
        .StaticField("instance", &Self::s_Instance, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .Method("get_Instance", &Self::GetInstance, RH::kAccessor)
        .Method("PlayMusic", static_cast<void (Self::*)(String*, bool, float)>(&Self::PlayMusic))
        .Method("PlayMusic", static_cast<void (Self::*)(String*)>(&Self::PlayMusic))
        .Method("PlayMusic", static_cast<void (Self::*)(String*, float)>(&Self::PlayMusic))
        .Method("IsMusicPlaying", &Self::IsMusicPlaying)
        .Method("ResumeMusic", &Self::ResumeMusic)
        .Method("ResumeMusicIfSoundOn", &Self::ResumeMusicIfSoundOn)
        .Method("StopMusic", &Self::StopMusic)
        .Method("StopAll", &Self::StopAll)
        .Method("MusicOn", &Self::MusicOn)
        .Method("MusicOff", &Self::MusicOff)
        .Method("IsMusicOn", &Self::IsMusicOn)
        .Method("SoundOn", &Self::SoundOn)
        .Method("SoundOff", &Self::SoundOff)
        .Method("IsSoundOn", &Self::IsSoundOn)
        .Method("SpareOn", &Self::SpareOn)
        .Method("SpareOff", &Self::SpareOff)
        .Method("IsSpareOn", &Self::IsSpareOn)
        .Method("get_SpareOn", &Self::GetSpareOn, RH::kAccessor)
        .Method("PlayEffect", static_cast<void (Self::*)(String*, Callback*, TE::Vector3, float, float)>(&Self::PlayEffect))
        .Method("PlayEffect", static_cast<void (Self::*)(String*)>(&Self::PlayEffect))
        .Method("PlayEffect", static_cast<void (Self::*)(String*, float)>(&Self::PlayEffect))
        .Method("PlayEffect", static_cast<void (Self::*)(String*, Callback*, float, float)>(&Self::PlayEffect))
        .Method("PlayEffect", static_cast<void (Self::*)(String*, Callback*, float)>(&Self::PlayEffect))
        .Method("PlayEffect", static_cast<void (Self::*)(String*, TE::Vector3)>(&Self::PlayEffect))
        .Method("FindEffectClip", &Self::FindEffectClip);
    // The name and the empty parameter list must stay as they are: PlayEffect looks this method up
    // as "Release" with 0 parameters to make its delegate.
    ClassBuilder<EffectRelease>(game, kNamespace, "EffectRelease", TypeAttributes::NotPublic)
        .Field("source", &EffectRelease::source, FieldAttributes::Private)
        .Method("Release", &EffectRelease::Release);
    ClassBuilder<SoundShortcuts>(game, kNamespace, "SoundShortcuts", RH::kStaticClass)
        .Method("PlayClick", &SoundShortcuts::PlayClick)
        .Method("PlayCueB", &SoundShortcuts::PlayCueB)
        .Method("PlayCueB2", &SoundShortcuts::PlayCueB2)
        .Method("PlayClear", &SoundShortcuts::PlayClear)
        .Method("PlayGameOverScreen", &SoundShortcuts::PlayGameOverScreen)
        .Method("PlayLevelClearedScreen", &SoundShortcuts::PlayLevelClearedScreen)
        .Method("PlayCueC", &SoundShortcuts::PlayCueC)
        .Method("PlayGameOver", &SoundShortcuts::PlayGameOver)
        .Method("PlayLevelCleared", &SoundShortcuts::PlayLevelCleared)
        .Method("PlayTheme", &SoundShortcuts::PlayTheme)
        .Method("ResumeTheme", &SoundShortcuts::ResumeTheme);

    // The pool's entries before the pool, whose fields hold them.
    ClassBuilder<AudioSourcePool> pool(game, kNamespace, "AudioSourcePool");
    ClassBuilder<AudioSourcePool::Entry>(pool.Get(), "Entry", TypeAttributes::NestedPublic | TypeAttributes::Serializable)
        .Field("key", &AudioSourcePool::Entry::key)
        .Field("clip", &AudioSourcePool::Entry::clip)
        .Field("mixerGroup", &AudioSourcePool::Entry::mixerGroup)
        .Field("count", &AudioSourcePool::Entry::count)
        .Field("volume", &AudioSourcePool::Entry::volume)
        .Constructor<&AudioSourcePool::Entry::Ctor>();
    // The list and map types come after Entry, which the list is made of, and before the pool's
    // fields that use them.
    List<AudioSourcePool::Entry*>::StaticClass();
    AudioSourcePool::SourcesByKey::StaticClass();
    pool.Field("entries", &AudioSourcePool::entries)
        .MemberAttribute<MarkerAttribute>()
        .Field("sourcesByKey", &AudioSourcePool::sourcesByKey, kRunTime)
        .Method("Start", &AudioSourcePool::Start, MethodAttributes::Private)
        .Method("Build", &AudioSourcePool::Build)
        .Method("Play", &AudioSourcePool::Play);
    RegisterSingletonStatics<AudioSourcePool>(pool);
}
} // namespace Game
