/*
 * Keeps audio sample providers in a registry by number and moves interleaved samples through each
 * provider's ring buffer. QueueFrames writes and ConsumeFrames reads; they share the ring through
 * two atomic positions instead of a lock, which suits one writing and one reading thread. Handlers
 * and the script wrapper are told when frames are available or were dropped. The fade flag carries
 * over between reads so that gaps, skips and underruns begin and end with a fade.
 */
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogTiers.h"
#include "Modules/Audio/AudioScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSampleProvider.cpp"

namespace
{
typedef std::map<uint32_t, AudioSampleProvider*, std::less<uint32_t>,
                 stl_allocator<std::pair<const uint32_t, AudioSampleProvider*>, kMemAudioId>> ProviderMap;

// An entry stands for one reference on its provider, which Remove drops. The lock guards the map,
// not the providers' contents.
struct Registry
{
    ReadWriteSpinLock lock;
    ProviderMap providers;
};

RuntimeStatic<Registry> s_Registry(kMemAudio, "Audio", "AudioSampleProviders");
std::atomic<uint32_t> s_NextID{0};

// Zero is kept free because Create returns it for failure. When the counter wraps from 4294967295
// to 0, the loop takes the next number, 1.
uint32_t NextID()
{
    uint32_t id = s_NextID.fetch_add(1, std::memory_order_relaxed) + 1;
    while (id == 0)
        id = s_NextID.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}
} // namespace

AudioSampleProvider::AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate)
    : SharedObject(kMemAudio)
    , m_ID(NextID())
    , m_ChannelCount(channelCount)
    , m_SampleRate(sampleRate)
    , m_Storage(size_t(channelCount) * sampleRate, kMemAudio)
    , m_RingChannels(channelCount)
{
}

// The handler runs first, while the provider it is handed still has its members and script handle.
AudioSampleProvider::~AudioSampleProvider()
{
    if (m_DeletedHandler != nullptr)
        m_DeletedHandler(m_DeletedUserData, this);
    m_ScriptObject.ReleaseAndClear();
}

uint32_t AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    // A provider without channels or frames could hold nothing; the ring needs at least one frame.
    if (channelCount == 0 || sampleRate == 0)
        return 0;
    void* memory = TRELM_MALLOC_ALIGNED(kMemAudio, sizeof(AudioSampleProvider), alignof(AudioSampleProvider));
    if (memory == nullptr)
        return 0;
    AudioSampleProvider* provider = new (memory) AudioSampleProvider(channelCount, sampleRate);
    Registry& registry = *s_Registry;
    ReadWriteSpinLock::AutoWriteLock lock(registry.lock);
    // Registered after construction and under the write lock, so a lookup from another thread
    // cannot find a half-built provider.
    registry.providers[provider->m_ID] = provider;
    return provider->m_ID;
}

// Ends the lookup by number, but the object lives on while others hold references from Acquire.
bool AudioSampleProvider::Remove(uint32_t id)
{
    AudioSampleProvider* provider = nullptr;
    {
        Registry& registry = *s_Registry;
        ReadWriteSpinLock::AutoWriteLock lock(registry.lock);
        ProviderMap::iterator found = registry.providers.find(id);
        if (found == registry.providers.end())
            return false;
        provider = found->second;
        registry.providers.erase(found);
    }
    // Outside the lock: the destructor calls the deleted handler.
    SharedObject::Release(provider);
    return true;
}

// On success the caller owns a reference and must release it. The argument must come in as null or
// as an owned reference, since its old value is released; on failure it is left untouched.
bool AudioSampleProvider::Acquire(uint32_t id, AudioSampleProvider*& reference)
{
    AudioSampleProvider* previous = nullptr;
    {
        Registry& registry = *s_Registry;
        ReadWriteSpinLock::AutoReadLock lock(registry.lock);
        ProviderMap::iterator found = registry.providers.find(id);
        if (found == registry.providers.end())
            return false;
        // Counted while the read lock is held: Remove needs the write lock to erase the entry, so
        // the registry's own reference cannot go away between the lookup and this line.
        found->second->AddRef();
        previous = reference;
        reference = found->second;
    }
    // Released after the new reference is taken, so re-acquiring the same provider cannot destroy
    // it, and outside the lock because a last release runs the destructor.
    if (previous != nullptr)
        SharedObject::Release(previous);
    return true;
}

void AudioSampleProvider::SetIDCounterForTests(uint32_t value)
{
    s_NextID.store(value, std::memory_order_relaxed);
}

bool AudioSampleProvider::Exists(uint32_t id)
{
    Registry& registry = *s_Registry;
    ReadWriteSpinLock::AutoReadLock lock(registry.lock);
    return registry.providers.find(id) != registry.providers.end();
}

bool AudioSampleProvider::SetScriptObject(uint32_t id, ScriptingObjectPtr wrapper)
{
    AudioSampleProvider* provider = nullptr;
    if (!Acquire(id, provider))
        return false;
    // The reference from Acquire keeps the provider alive through this call even if Remove runs
    // meanwhile.
    provider->SetScriptObject(wrapper);
    SharedObject::Release(provider);
    return true;
}

void AudioSampleProvider::SetScriptObject(ScriptingObjectPtr wrapper)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_ScriptLock);
    m_ScriptObject.ReleaseAndClear();
    m_ScriptDomain = nullptr;
    if (wrapper == nullptr)
        return;
    // A weak handle, so the provider does not keep its wrapper from being collected; NotifyScript
    // has to expect a null target.
    m_ScriptObject.AcquireWeak(wrapper);
    // Remembered so that NotifyScript can attach a thread the scripting runtime does not know yet.
    m_ScriptDomain = Scripting::GetDomain();
}

void AudioSampleProvider::SetSilencePadding(bool enabled)
{
    m_EnableSilencePadding.store(enabled, std::memory_order_relaxed);
    // Marks the stream as silent, so the next samples read are faded in.
    m_FadedOut.store(true, std::memory_order_relaxed);
}

// Positions count samples moved in total and wrap only when used as an index. With capacity 8,
// write 10 and read 6 there are 4 samples stored and the next write goes to index 2; a full ring
// differs by 8, an empty one by 0.
size_t AudioSampleProvider::StoredSamples() const
{
    return static_cast<size_t>(m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire));
}

size_t AudioSampleProvider::FreeSamples() const
{
    return m_Storage.size() - StoredSamples();
}

void AudioSampleProvider::Notify(const Handler& handler, uint32_t frames) const
{
    if (handler.function != nullptr)
        handler.function(handler.userData, m_ID, frames);
}

// Stores what fits and drops the newest remainder; the return value is the number of frames kept.
// It returns 0 without any notification when queueing is disabled or there is nothing to write.
uint32_t AudioSampleProvider::QueueFrames(const float* samples, uint32_t frameCount)
{
    if (samples == nullptr || !m_QueueEnabled.load(std::memory_order_relaxed))
        return 0;
    const size_t channels = m_RingChannels;
    const size_t n = size_t(frameCount) * channels;
    if (n == 0)
        return 0;

    const size_t capacity = m_Storage.size();
    const uint64_t read = m_ReadPosition.load(std::memory_order_acquire);
    // Relaxed, as this thread is the one that advances the write position; the read position needs
    // acquire to see space the reader has given back.
    uint64_t write = m_WritePosition.load(std::memory_order_relaxed);
    const size_t freeSamples = capacity - static_cast<size_t>(write - read);
    const int64_t freeFramesBefore = static_cast<int64_t>(freeSamples / channels);

    // Two pieces at most: up to the end of the storage, then from its start.
    size_t written = 0;
    const size_t fits = std::min(n, freeSamples);
    while (written < fits)
    {
        const size_t at = static_cast<size_t>(write % capacity);
        // With capacity 8 and write position 14, four samples go to indices 6 and 7 first, then to
        // 0 and 1.
        const size_t piece = std::min(fits - written, capacity - at);
        std::memcpy(m_Storage.data() + at, samples + written, piece * sizeof(float));
        written += piece;
        write += piece;
        // Published after the copy with release order, so a reader that sees the new position also
        // sees the samples.
        m_WritePosition.store(write, std::memory_order_release);
    }
    const uint32_t queued = static_cast<uint32_t>(written / channels);

    const int32_t threshold = m_FreeFrameLowThreshold;
    bool notify;
    // Notifies when this write brings the free space down to the threshold: with 100, going from
    // 150 free to 90 notifies, 150 to 120 does not. If space was already that low, it notifies
    // once more only when the threshold is higher than the last one notified.
    if (threshold < freeFramesBefore)
        notify = threshold >= freeFramesBefore - queued;
    else
        notify = m_LastNotifiedThreshold.load(std::memory_order_relaxed) < threshold;
    if (notify)
    {
        m_LastNotifiedThreshold.store(threshold, std::memory_order_relaxed);
        // Frames waiting to be skipped are still in the ring but will not be delivered, so they
        // are taken off the count.
        int64_t available = static_cast<int64_t>(StoredSamples() / channels) - m_PendingSkipFrames.load(std::memory_order_relaxed);
        if (available < 0)
            available = 0;
        // Frames that will be spent fading out are not counted as available.
        if (!m_FadedOut.load(std::memory_order_relaxed))
            available = std::max<int64_t>(0, available - kFadeFrames);
        Notify(m_FramesAvailableHandler, static_cast<uint32_t>(available));
        if (m_NotifyScript.load(std::memory_order_relaxed))
            NotifyScript(AudioScriptingClassSlot::kAudioSampleProvider_InvokeSampleFramesAvailable, static_cast<uint32_t>(available));
    }

    if (written < n)
    {
        const uint32_t discarded = static_cast<uint32_t>((n - written) / channels);
        Notify(m_OverflowHandler, discarded);
        // Overflow is reported to the script without checking m_NotifyScript, which gates the
        // available-frames message.
        NotifyScript(AudioScriptingClassSlot::kAudioSampleProvider_InvokeSampleFramesOverflow, discarded);
        TRELM_WARNING("AudioSampleProvider buffer overflow. %u sample frames discarded.", discarded);
    }
    return queued;
}

// Does nothing when no wrapper is set, when it has been collected or when the method is not found.
void AudioSampleProvider::NotifyScript(size_t invokerSlot, uint32_t frames)
{
    ScriptingObjectPtr wrapper = nullptr;
    ScriptingDomainPtr domain = nullptr;
    {
        // Copied under the lock and invoked after it is released, so a script that replaces the
        // wrapper from its callback does not block on this lock.
        ReadWriteSpinLock::AutoReadLock lock(m_ScriptLock);
        wrapper = m_ScriptObject.GetTarget();
        domain = m_ScriptDomain;
    }
    if (wrapper == nullptr)
        return;
    ScriptingMethodPtr invoker = GetAudioScriptingMethod(invokerSlot);
    if (invoker == nullptr)
        return;
    // Has to come before the invocation, because samples may be queued from a native thread that
    // has never run script code.
    if (!Scripting::IsCurrentThreadAttached())
        Scripting::AttachCurrentThread(domain);
    ScriptingInvocation invocation(wrapper, invoker);
    // The parameter is a 32-bit unsigned count: the same bits.
    invocation.AddInt(static_cast<int32_t>(frames));
    invocation.Invoke();
}

// Returns how many samples were copied, which may be fewer than asked; the rest of the output is
// left as it was.
size_t AudioSampleProvider::ReadRing(float* out, size_t count)
{
    const size_t capacity = m_Storage.size();
    uint64_t read = m_ReadPosition.load(std::memory_order_relaxed);
    const size_t stored = static_cast<size_t>(m_WritePosition.load(std::memory_order_acquire) - read);
    const size_t take = std::min(count, stored);
    size_t done = 0;
    while (done < take)
    {
        const size_t at = static_cast<size_t>(read % capacity);
        const size_t piece = std::min(take - done, capacity - at);
        std::memcpy(out + done, m_Storage.data() + at, piece * sizeof(float));
        done += piece;
        read += piece;
    }
    // Stored after the copy, because it hands the space back: any earlier and the writer could
    // overwrite samples still being read.
    m_ReadPosition.store(read, std::memory_order_release);
    return take;
}

// Just records how many frames to drop; ConsumeFrames moves the read position itself, so that the
// position keeps a single writer. The count replaces the old one instead of adding to it, as
// frames already pending are still among those stored.
void AudioSampleProvider::SkipQueuedFrames()
{
    int32_t expected = m_PendingSkipFrames.load(std::memory_order_relaxed);
    const int32_t stored = static_cast<int32_t>(StoredSamples() / m_RingChannels);
    while (!m_PendingSkipFrames.compare_exchange_weak(expected, stored, std::memory_order_relaxed))
    {
    }
}

// Fills the output in order: the faded end of skipped data or a short silence, then fresh samples,
// then padding if enabled. Returns the frames written, counting silence too.
uint32_t AudioSampleProvider::ConsumeFrames(float* out, size_t sampleCount)
{
    const size_t channels = m_RingChannels;
    if (sampleCount < channels)
        return 0;
    // Rounds down to whole frames: 1025 samples in stereo become 1024.
    const size_t window = sampleCount / channels * channels;
    const bool padding = m_EnableSilencePadding.load(std::memory_order_relaxed);

    if (StoredSamples() == 0)
    {
        // The handler may queue samples during this call, so the ring is checked again before
        // giving up.
        Notify(m_FreeSpaceHandler, GetFreeFrames());
        if (StoredSamples() == 0)
        {
            if (!padding)
                return 0;
            std::fill(out, out + window, 0.0f);
            return static_cast<uint32_t>(window / channels);
        }
    }

    size_t start = 0;
    const int32_t pending = m_PendingSkipFrames.load(std::memory_order_relaxed);
    const bool consume = m_ConsumeEnabled.load(std::memory_order_relaxed);
    if (pending > 0)
    {
        size_t readFrames = 0;
        if (!m_FadedOut.load(std::memory_order_relaxed))
        {
            // The old data ends with a fade instead of a click.
            const size_t piece = std::min<size_t>({kFadeFrames, size_t(pending), window / channels}) * channels;
            const size_t got = ReadAtSpeed(out, piece);
            readFrames = got / channels;
            Fade(out, readFrames, false);
            m_FadedOut.store(true, std::memory_order_relaxed);
            start = got;
        }
        // Frames spent on the fade count as skipped: with 1000 pending and 64 faded, at most 936
        // more are passed over, limited by what is stored.
        const size_t rest = size_t(pending) - std::min(size_t(pending), readFrames);
        const size_t skipped = std::min(rest, StoredSamples() / channels);
        m_ReadPosition.store(m_ReadPosition.load(std::memory_order_relaxed) + skipped * channels, std::memory_order_release);
        // Subtracts rather than stores, because SkipQueuedFrames may have set a new count on
        // another thread since it was read.
        m_PendingSkipFrames.fetch_sub(static_cast<int32_t>(readFrames + skipped), std::memory_order_relaxed);
    }
    else if (consume && m_FadedOut.load(std::memory_order_relaxed))
    {
        // After silence, playback resumes with up to one fade length of zeros, limited to the
        // output, before the samples that fade in.
        start = std::min(window, size_t(kFadeFrames) * channels);
        std::fill(out, out + start, 0.0f);
    }

    size_t readSamples = 0;
    bool empty = true;
    if (consume)
    {
        readSamples = ReadAtSpeed(out + start, window - start);
        empty = StoredSamples() == 0;
    }

    float* data = out + start;
    const size_t readFrames = readSamples / channels;
    // Clears the flag only once samples have arrived, so an empty read leaves the fade-in due for
    // a later call.
    if (readFrames > 0 && m_FadedOut.load(std::memory_order_relaxed))
    {
        Fade(data, std::min<size_t>(readFrames, kFadeFrames), true);
        m_FadedOut.store(false, std::memory_order_relaxed);
    }
    const bool shortRead = readSamples < window - start;
    size_t end = window;
    // A ring drained exactly counts as well as a short read, since the next call may find nothing
    // and the sound would then stop abruptly.
    if (shortRead || empty)
    {
        const size_t fadeFrames = std::min<size_t>(readFrames, kFadeFrames);
        // Covers the last frames read, or all of them if fewer than a fade length were read.
        Fade(data + (readFrames - fadeFrames) * channels, fadeFrames, false);
        m_FadedOut.store(true, std::memory_order_relaxed);
        if (shortRead)
        {
            // With a 1024-sample stereo window, no lead-in and 600 samples read, padding returns
            // 512 frames with zeros at the end; without it the result is 300 frames.
            if (padding)
                std::fill(data + readSamples, out + window, 0.0f);
            else
                end = start + readSamples;
        }
    }
    return static_cast<uint32_t>(end / channels);
}
