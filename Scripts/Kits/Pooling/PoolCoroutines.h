#pragma once
// The spawn pool's coroutines as script enumerators (one MoveNext a step; Current is what the
// step waits for: null for the next frame, a WaitForSeconds): the delayed despawn, the audio and
// particle watches, gradual preloading and trimming. Each re-checks after every call out that
// the objects it goes on using still live, and ends quietly when they do not. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
struct IEnumerator;
} // namespace Tarnix

namespace TrelmEngine
{
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace TrelmEngine

namespace Pooling
{
class PrefabInstancePool;
class SpawnPool;

class PoolRoutine : public Tarnix::Object
{
    TARNIX_CLASS(PoolRoutine, Tarnix::Object)
public:
    Tarnix::Object* GetCurrent() { return m_Current; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    Tarnix::Object* m_Current;
    int32_t m_State;
};

// Counts game time down from the seconds a frame at a time; despawns at 0 unless the instance's
// object went inactive or the instance was spawned again meanwhile.
class DespawnAfterRoutine : public PoolRoutine
{
    TARNIX_CLASS(DespawnAfterRoutine, PoolRoutine)
public:
    static DespawnAfterRoutine* New(SpawnPool* pool, TrelmEngine::Transform* instance, float seconds, TrelmEngine::Transform* parent,
                                    bool withParent);
    bool MoveNext();

    SpawnPool* m_Pool;
    TrelmEngine::Transform* m_Instance;
    TrelmEngine::GameObject* m_Object;
    TrelmEngine::Transform* m_Parent;
    float m_Remaining;
    int32_t m_Generation;
    bool m_WithParent;

private:
    void DespawnNow();
};

// A frame after the spawn, waits while the source plays; then despawns it, or, when its object
// went inactive, stops it.
class WatchAudioEnd : public PoolRoutine
{
    TARNIX_CLASS(WatchAudioEnd, PoolRoutine)
public:
    static WatchAudioEnd* New(SpawnPool* pool, TrelmEngine::AudioSource* source);
    bool MoveNext();

    SpawnPool* m_Pool;
    TrelmEngine::AudioSource* m_Source;
    // The spawned instance: despawned also when its source component alone was destroyed.
    TrelmEngine::Transform* m_Instance;
    TrelmEngine::GameObject* m_Object;
    int32_t m_Generation;
};

// After the start delay + 0.25 s, waits while the system lives and its object is active
// (warning every frame past the pool's limit); then despawns and clears it.
class WatchParticlesEnd : public PoolRoutine
{
    TARNIX_CLASS(WatchParticlesEnd, PoolRoutine)
public:
    static WatchParticlesEnd* New(SpawnPool* pool, TrelmEngine::ParticleSystem* system);
    bool MoveNext();

    SpawnPool* m_Pool;
    TrelmEngine::ParticleSystem* m_System;
    TrelmEngine::Transform* m_Instance;
    TrelmEngine::GameObject* m_Object;
    float m_Elapsed;
    int32_t m_Generation;
};

// After the delay, the preload count made in steps, one instance a frame.
class PreloadOverFrames : public PoolRoutine
{
    TARNIX_CLASS(PreloadOverFrames, PoolRoutine)
public:
    static PreloadOverFrames* New(PrefabInstancePool* pool);
    bool MoveNext();

    PrefabInstancePool* m_Pool;
    int32_t m_Steps;
    int32_t m_PerStep;
    int32_t m_Remainder;
    int32_t m_Step;
    int32_t m_MadeInStep;

private:
    bool Finish();
};

// Every interval, destroys up to a batch of the longest-idle instances while the total is above
// the threshold.
class TrimIdleInstances : public PoolRoutine
{
    TARNIX_CLASS(TrimIdleInstances, PoolRoutine)
public:
    static TrimIdleInstances* New(PrefabInstancePool* pool);
    bool MoveNext();

    PrefabInstancePool* m_Pool;

private:
    // False when a destroy hook took the pool's owner away.
    bool RunBatch();
};

void RegisterPoolCoroutines(Tarnix::Image* game);
} // namespace Pooling
