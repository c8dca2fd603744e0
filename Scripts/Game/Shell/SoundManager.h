#pragma once
// SoundManager: all game sound. Looping music tracks chosen by clip name, each on a source of its
// own on a child object named after the clip (a track has at most one; a stopped one resumes on
// it); one-shot effects on pooled sources from the sounds pool, released after their clip's
// length. Three switches in the preferences (music, effects, a spare one nothing reads) are on
// only when they hold exactly 1, read afresh on every request. The manager is a scene
// component with a static instance of its own, found again in each scene. Main thread.
//
// SoundShortcuts names the game's fixed sounds; AudioSourcePool keeps preallocated sources per
// key (nothing in the game calls it).
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
template<class K, class V>
class Dictionary;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class AudioClip;
class AudioSource;
namespace Audio
{
class AudioMixerGroup;
}
} // namespace TrelmEngine

namespace Game
{
class SoundManager : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SoundManager, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // The stored instance, or the scene's manager found again once it is gone; null without one.
    static SoundManager* GetInstance();

    // Starts the track unless music is off or it plays already; other tracks stop first unless
    // keepOthers. A name no track has: one error, nothing stops or starts.
    void PlayMusic(Tarnix::String* name, bool keepOthers, float volume);
    void PlayMusic(Tarnix::String* name) { PlayMusic(name, false, musicVolume); }
    void PlayMusic(Tarnix::String* name, float volume) { PlayMusic(name, false, volume); }
    bool IsMusicPlaying(Tarnix::String* name);
    // Plays the track's stopped source again; with none yet, starts the track as PlayMusic does.
    // Nothing while music is off.
    void ResumeMusic(Tarnix::String* name);
    // Plays a stopped source of the track again (none: nothing), gated by the effects switch.
    void ResumeMusicIfSoundOn(Tarnix::String* name);
    void StopMusic(Tarnix::String* name);
    void StopAll();

    void MusicOn();
    void MusicOff();
    static bool IsMusicOn();
    void SoundOn();
    void SoundOff();
    static bool IsSoundOn();
    void SpareOn();
    void SpareOff();
    static bool IsSpareOn();
    bool GetSpareOn() { return IsSpareOn(); }

    // Plays the effect on a pooled source when the effects switch is on and a clip has the name;
    // onDone runs at once while the time scale is 0, else after `delay` seconds (the default -1:
    // on the next frame), whether anything played or not. The position is not used: every effect
    // is plain stereo.
    void PlayEffect(Tarnix::String* name, Callback* onDone, TrelmEngine::Vector3 position, float volume, float delay);
    void PlayEffect(Tarnix::String* name) { PlayEffect(name, nullptr, TrelmEngine::Vector3{}, effectsVolume, -1.0f); }
    void PlayEffect(Tarnix::String* name, float volume) { PlayEffect(name, nullptr, TrelmEngine::Vector3{}, volume, -1.0f); }
    void PlayEffect(Tarnix::String* name, Callback* onDone, float volume, float delay)
    {
        PlayEffect(name, onDone, TrelmEngine::Vector3{}, volume, delay);
    }
    void PlayEffect(Tarnix::String* name, Callback* onDone, float delay) { PlayEffect(name, onDone, TrelmEngine::Vector3{}, effectsVolume, delay); }
    void PlayEffect(Tarnix::String* name, TrelmEngine::Vector3 position) { PlayEffect(name, nullptr, position, effectsVolume, -1.0f); }
    // The first effect clip of that name, in list order; null when none.
    TrelmEngine::AudioClip* FindEffectClip(Tarnix::String* name);

    float effectsVolume;
    float musicVolume;
    bool logMutedRequests;
    Tarnix::ArrayOf<TrelmEngine::AudioClip*>* musicClips;
    Tarnix::List<TrelmEngine::AudioClip*>* effectClips;
    Tarnix::List<TrelmEngine::AudioSource*>* musicSources;

    static inline SoundManager* s_Instance = nullptr;

private:
    TrelmEngine::AudioSource* MusicSourceNamed(Tarnix::String* name);
    void LogMuted(const char* prefix, Tarnix::String* name);
};

// Releases a one-shot source after its clip: back to the sounds pool when it still exists.
class EffectRelease : public Tarnix::Object
{
    TARNIX_CLASS(EffectRelease, Tarnix::Object)
public:
    void Release();

    TrelmEngine::AudioSource* source;
};

class SoundShortcuts : public Tarnix::Object
{
    TARNIX_CLASS(SoundShortcuts, Tarnix::Object)
public:
    static void PlayClick();
    static void PlayCueB();
    static void PlayCueB2();
    static void PlayClear();
    static void PlayGameOverScreen();
    static void PlayLevelClearedScreen();
    static void PlayCueC();
    static void PlayGameOver();
    static void PlayLevelCleared();
    static void PlayTheme();
    static void ResumeTheme();
};

class AudioSourcePool : public LockedSingleton<AudioSourcePool>
{
    TARNIX_CLASS(AudioSourcePool, LockedSingleton<AudioSourcePool>)
public:
    class Entry : public Tarnix::Object
    {
        TARNIX_CLASS(Entry, Tarnix::Object)
    public:
        void Ctor();

        Tarnix::String* key;
        TrelmEngine::AudioClip* clip;
        TrelmEngine::Audio::AudioMixerGroup* mixerGroup;
        int32_t count;
        float volume;
    };
    using SourcesByKey = Tarnix::Dictionary<Tarnix::String*, Tarnix::List<TrelmEngine::AudioSource*>*>;

    void Start() { Build(); }
    // The sources of every entry on this object, in list order; a duplicate key raises the
    // map's ArgumentException.
    void Build();
    // The first idle source of the key, else (all busy) the last one with reuseLast, else a new
    // one with the first one's clip and group; played. An unknown key: nothing.
    void Play(Tarnix::String* key, bool reuseLast);

    Tarnix::List<Entry*>* entries;
    SourcesByKey* sourcesByKey;
};

void RegisterSoundManager(Tarnix::Image* game);
} // namespace Game
