#pragma once
// AudioSampleProvider: a queue of interleaved float frames between one producer thread (a
// decoder queueing) and one consumer thread (the kit's mixer thread reading). The ring holds
// one second of frames; the read and write positions are 64-bit counters, each written by one
// side only, so the data path takes no lock. Providers are found by ID in a process-wide
// registry that holds one reference to each.
//
// The consumer fades in when data starts, fades out when it runs dry or frames are skipped,
// and can play faster or slower than real time by dropping or repeating short stretches with
// crossfades (the speed reader, which keeps the recent blocks it read).

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class AudioSampleProvider;

namespace AudioSampleProviderDetail
{
// Gain of a fade at table position pos (0..64): half a cosine from 0 to 1, linear between
// the table's 65 entries.
float FadeGain(float pos);

// Recent chunks read from the ring, oldest to newest, in a circular array of chunks whose empty
// slots follow the newest. Positions are in samples.
class ChunkHistory
{
public:
    ChunkHistory();
    // A new newest chunk, filled by the caller; its storage is reused from an emptied slot when
    // one follows the newest.
    dynamic_array<float>& AddChunk();
    // Empties the oldest chunk (its storage stays for reuse).
    void DropOldest();
    void Clear();
    // Updates the total after the newest chunk was filled.
    void CommitNewest() { m_Total += m_Chunks[m_Newest].size(); }
    size_t GetTotal() const { return m_Total; }
    size_t GetOldestSize() const;
    // Copies count samples starting index samples from the oldest end.
    void Copy(size_t index, float* out, size_t count) const;
    size_t GetSlotCount() const { return m_Chunks.size(); }

private:
    size_t m_Newest = 0;
    size_t m_Total = 0;
    dynamic_array<dynamic_array<float>> m_Chunks;
};
} // namespace AudioSampleProviderDetail

class alignas(64) AudioSampleProvider : public SharedObject
{
public:
    // (user data, provider ID, frames)
    typedef void (*FramesHandler)(void* userData, uint32_t id, uint32_t frames);
    typedef void (*DeletedHandler)(void* userData, AudioSampleProvider* provider);

    static constexpr uint32_t kFadeFrames = 64;

    // Registers a new provider (one reference, the registry's) and returns its ID, never 0.
    static uint32_t Create(uint16_t channelCount, uint32_t sampleRate);
    // Drops the registry's reference; false when no provider has the ID.
    static bool Remove(uint32_t id);
    // Stores a new reference to the provider in reference, releasing what it held before; false
    // (reference untouched) when no provider has the ID.
    static bool Acquire(uint32_t id, AudioSampleProvider*& reference);
    static bool Exists(uint32_t id);
    // Acquire, then SetScriptObject on the provider; false when no provider has the ID.
    static bool SetScriptObject(uint32_t id, ScriptingObjectPtr wrapper);
    // Tests: the ID counter's value, so that the next provider gets value + 1 (wrapping).
    static void SetIDCounterForTests(uint32_t value);

    ~AudioSampleProvider() override;

    uint32_t GetID() const { return m_ID; }
    uint16_t GetChannelCount() const { return static_cast<uint16_t>(m_ChannelCount); }
    uint32_t GetSampleRate() const { return m_SampleRate; }

    // Releases the previous wrapper's handle; takes a handle on a non-null one and records the
    // current scripting domain. Any thread: the producer reads the wrapper under a lock.
    void SetScriptObject(ScriptingObjectPtr wrapper);
    ScriptingObjectPtr GetScriptObject() const
    {
        ReadWriteSpinLock::AutoReadLock lock(m_ScriptLock);
        return m_ScriptObject.GetTarget();
    }

    // Producer thread. Queues what fits of frameCount interleaved frames; returns frames queued.
    uint32_t QueueFrames(const float* samples, uint32_t frameCount);
    // Consumer thread. Fills out with up to sampleCount samples; returns frames delivered.
    uint32_t ConsumeFrames(float* out, size_t sampleCount);
    // Any thread: every frame queued now is dropped by the consumer.
    void SkipQueuedFrames();

    void SetSilencePadding(bool enabled);
    void SetQueueEnabled(bool enabled) { m_QueueEnabled.store(enabled, std::memory_order_relaxed); }
    void SetConsumeEnabled(bool enabled) { m_ConsumeEnabled.store(enabled, std::memory_order_relaxed); }
    void SetSpeed(float speed) { m_Speed.store(speed, std::memory_order_relaxed); }
    float GetSpeed() const { return m_Speed.load(std::memory_order_relaxed); }

    // Handlers and the threshold are set before the producer and consumer run.
    void SetFreeFrameLowThreshold(int32_t frames) { m_FreeFrameLowThreshold = frames; }
    // Also raise the wrapper's frames-available event at each threshold notice (the overflow
    // event is raised whenever a wrapper is bound).
    void SetNotifyScript(bool enabled) { m_NotifyScript.store(enabled, std::memory_order_relaxed); }
    void SetFramesAvailableHandler(FramesHandler handler, void* userData) { m_FramesAvailableHandler = {handler, userData}; }
    void SetFreeSpaceHandler(FramesHandler handler, void* userData) { m_FreeSpaceHandler = {handler, userData}; }
    void SetOverflowHandler(FramesHandler handler, void* userData) { m_OverflowHandler = {handler, userData}; }
    void SetDeletedHandler(DeletedHandler handler, void* userData)
    {
        m_DeletedHandler = handler;
        m_DeletedUserData = userData;
    }

    uint32_t GetStoredFrames() const { return static_cast<uint32_t>(StoredSamples() / m_RingChannels); }
    uint32_t GetFreeFrames() const { return static_cast<uint32_t>(FreeSamples() / m_RingChannels); }
    uint32_t GetCapacityFrames() const { return static_cast<uint32_t>(m_Storage.size() / m_RingChannels); }
    int32_t GetPendingSkipFrames() const { return m_PendingSkipFrames.load(std::memory_order_relaxed); }
    bool IsFadedOut() const { return m_FadedOut.load(std::memory_order_relaxed); }
    // Samples the speed reader's history holds.
    size_t GetHistorySamples() const { return m_History.GetTotal(); }

private:
    struct Handler
    {
        FramesHandler function = nullptr;
        void* userData = nullptr;
    };

    AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate);

    size_t StoredSamples() const;
    size_t FreeSamples() const;
    // Copies up to count samples out of the ring (consumer side); returns samples read.
    size_t ReadRing(float* out, size_t count);
    void Notify(const Handler& handler, uint32_t frames) const;
    // The wrapper's invoker in the audio script table's slot, on this thread attached to the
    // wrapper's domain; nothing without a wrapper.
    void NotifyScript(size_t invokerSlot, uint32_t frames);

    // Reads count samples at the current speed into out; returns samples written.
    size_t ReadAtSpeed(float* out, size_t count);
    size_t ReadFaster(float* out, size_t count, size_t take, float speed);
    size_t ReadSlower(float* out, size_t count, size_t take, float speed);
    size_t ReadIntoNewChunk(size_t take);
    uint64_t NextRandom();
    // Multiplies frames [0, frames) of samples by a fade: out of the signal, or into it.
    void Fade(float* samples, size_t frames, bool fadeIn) const;
    // Mixes samples of incoming into existing over frames: existing falls, incoming rises.
    void Crossfade(float* existing, const float* incoming, size_t frames) const;

    uint32_t m_ID;
    uint32_t m_ChannelCount;
    uint32_t m_SampleRate;
    ScriptingGCHandle m_ScriptObject;
    ScriptingDomainPtr m_ScriptDomain = nullptr;
    mutable ReadWriteSpinLock m_ScriptLock;
    int32_t m_FreeFrameLowThreshold = 0;
    std::atomic<int32_t> m_LastNotifiedThreshold{0};
    std::atomic<bool> m_NotifyScript{false};
    Handler m_FramesAvailableHandler;
    Handler m_FreeSpaceHandler;
    Handler m_OverflowHandler;
    DeletedHandler m_DeletedHandler = nullptr;
    void* m_DeletedUserData = nullptr;
    std::atomic<int32_t> m_PendingSkipFrames{0};

    // The consumer's and the producer's positions on lines of their own.
    alignas(64) std::atomic<uint64_t> m_ReadPosition{0};
    alignas(64) std::atomic<uint64_t> m_WritePosition{0};
    alignas(64) dynamic_array<float> m_Storage;
    uint32_t m_RingChannels;

    std::atomic<bool> m_EnableSilencePadding{false};
    // Set at construction, so the first data fades in.
    std::atomic<bool> m_FadedOut{true};
    AudioSampleProviderDetail::ChunkHistory m_History;
    // The speed reader's crossfade source, grown as it needs.
    dynamic_array<float> m_Scratch{kMemAudio};
    uint64_t m_SpeedCursor = 0;
    uint32_t m_Seed = 0;
    std::atomic<bool> m_QueueEnabled{true};
    std::atomic<bool> m_ConsumeEnabled{true};
    std::atomic<float> m_Speed{1.0f};
};
