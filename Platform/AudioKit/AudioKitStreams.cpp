/*
 * Sounds are opened and decoded on one loader thread per system, so that neither callers nor the
 * mixer wait on files or decoders. Open requests queue up as jobs, and RunOpen writes each result
 * into the sound record under the system lock. A playing voice owns a ring of decoded frames: the
 * loader advances written, the mixer advances consumed, and the two sides meet only through
 * atomics. The job list, the voice array and the running and stop flags are guarded by the
 * loader's lock. A voice is cancelled first, then closed by the loader, and freed only after that.
 */
#include "Platform/AudioKit/AudioKitStreams.h"

#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace AudioKit
{
// ---- sources -------------------------------------------------------------------------------
bool CopySource(const SoundSource& from, SoundSource* to)
{
    *to = from;
    // The struct copy has just aliased the caller's path. Clearing it first means a failed
    // allocation leaves nothing here that FreeSource would free on the caller's behalf. Only the
    // path is duplicated; bytes still points at the same memory as in the original.
    to->path = nullptr;
    if (from.path == nullptr)
        return true;
    const size_t length = std::strlen(from.path) + 1;
    to->path = static_cast<char*>(KitAllocate(length, MemoryOther));
    if (to->path == nullptr)
        return false;
    std::memcpy(to->path, from.path, length);
    return true;
}

void FreeSource(SoundSource& source)
{
    KitFree(source.path, MemoryOther);
    source.path = nullptr;
}

// A path selects the file route, with its hooks, offset and length; without one the source is read
// from memory. RunOpen relies on this when it clears the path and sets bytes, so that the same
// call decodes the kept copy.
Result OpenDecoder(const SoundSource& source, Decoder& decoder)
{
    Result result = ResultOk;
    if (source.path != nullptr)
        result = decoder.Source().OpenFile(source.path, source.hooks, source.offset, source.length);
    else
        decoder.Source().OpenMemory(source.bytes, source.size);
    return result == ResultOk ? decoder.Open(source.mode, &source.raw) : result;
}

// ---- open jobs -----------------------------------------------------------------------------
struct OpenJob
{
    OpenJob* next = nullptr;
    // Index and generation are stored instead of a pointer, because the sound may be released
    // while the job waits. RunOpen looks it up again afterwards.
    uint32_t soundIndex = 0, soundGeneration = 0;
    SoundSource source;
    bool decodesWhilePlaying = false;
    bool keepBytes = false; // a compressed sample from a file: its bytes are read whole
};

// On success the caller owns the buffer and frees it as MemoryStreamFile. The size returned is
// what was really read, which may be less than the file's size; reading nothing counts as a bad
// file. On failure both outputs stay null and zero.
Result ReadWhole(const SoundSource& source, uint8_t** bytes, uint64_t* size)
{
    *bytes = nullptr;
    *size = 0;
    ByteSource file;
    Result result = file.OpenFile(source.path, source.hooks, source.offset, source.length);
    if (result != ResultOk)
        return result;
    // The range is bounded by the file's size, which the open reported.
    uint8_t* data = static_cast<uint8_t*>(KitAllocate(size_t(std::max<uint64_t>(file.Size(), 1)), MemoryStreamFile));
    if (data == nullptr)
        return ResultMemory;
    const uint64_t got = file.Read(data, file.Size());
    if (file.Error() != ResultOk || got == 0)
    {
        KitFree(data, MemoryStreamFile);
        return file.Error() != ResultOk ? file.Error() : ResultFileBad;
    }
    *bytes = data;
    *size = got;
    return ResultOk;
}

// The job takes its own copy of the path, so the caller's source may go away after the call. False
// means out of memory, with nothing queued.
bool QueueOpen(SystemState& s, const HandleId& sound, const SoundSource& source, bool decodesWhilePlaying, bool keepBytes)
{
    OpenJob* job = KitNew<OpenJob>();
    if (job == nullptr)
        return false;
    if (!CopySource(source, &job->source))
    {
        KitDelete(job);
        return false;
    }
    job->soundIndex = sound.index;
    job->soundGeneration = sound.generation;
    job->decodesWhilePlaying = decodesWhilePlaying;
    job->keepBytes = keepBytes;
    std::lock_guard<std::mutex> held(s.loader.lock);
    // Walking to the tail keeps the opens in request order, since the loader takes them from the
    // head.
    OpenJob** tail = &s.loader.opens;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = job;
    s.loader.wake.notify_one();
    return true;
}

// Removes only jobs still waiting. One the loader has already taken is off the list, and
// WaitForLoaderToLeave is what waits for that. The matches are moved to a private list so that
// they are freed after the lock is released.
void CancelOpens(SystemState& s, const HandleId& sound)
{
    OpenJob* dropped = nullptr;
    {
        std::lock_guard<std::mutex> held(s.loader.lock);
        for (OpenJob** link = &s.loader.opens; *link != nullptr;)
        {
            OpenJob* job = *link;
            if (job->soundIndex == sound.index && job->soundGeneration == sound.generation)
            {
                *link = job->next;
                job->next = dropped;
                dropped = job;
            }
            else
                link = &job->next;
        }
    }
    while (dropped != nullptr)
    {
        OpenJob* next = dropped->next;
        FreeSource(dropped->source);
        KitDelete(dropped);
        dropped = next;
    }
}

namespace
{
// Set for the life of LoaderMain and null on other threads. It lets waiting functions detect that
// they were called from the loader itself.
thread_local const SystemState* t_Loader = nullptr;

// Opens (and for a sample, decodes) on the loader thread, then fills in the sound if it is
// still there; what it made is freed otherwise.
void RunOpen(SystemState& s, OpenJob& job)
{
    uint8_t* kept = nullptr;
    uint64_t keptSize = 0;
    Result result = ResultOk;
    if (job.keepBytes)
    {
        result = ReadWhole(job.source, &kept, &keptSize);
        // Freeing the path also nulls it, which turns the job into a memory source for OpenDecoder
        // below.
        FreeSource(job.source);
        job.source.bytes = kept;
        job.source.size = keptSize;
    }
    Decoder decoder;
    if (result == ResultOk)
        result = OpenDecoder(job.source, decoder);
    float* samples = nullptr;
    uint32_t frames = 0;
    if (result == ResultOk && !job.decodesWhilePlaying)
        result = DecodeAll(decoder, &samples, &frames);
    // Nothing is decoded ahead for a streaming sound, so its length comes from the format, clamped
    // to what 32 bits can hold.
    if (result == ResultOk && job.decodesWhilePlaying)
        frames = uint32_t(std::min<uint64_t>(decoder.Format().frames, UINT32_MAX));
    // Empty sounds are refused here, which also keeps loopEnd = frames - 1 from wrapping to the
    // largest 32-bit value.
    if (result == ResultOk && frames == 0)
        result = ResultFileBad;
    // The system lock is taken only now, after all reading and decoding, so slow files do not hold
    // up its other users. The sound must be looked up under it, as it may have been released
    // meanwhile.
    std::lock_guard<std::mutex> held(s.lock);
    SoundRecord* sound = s.sounds.Find(HandleId{&s, job.soundIndex, job.soundGeneration});
    if (sound == nullptr || sound->releasing || result != ResultOk)
    {
        KitFree(samples, MemorySample);
        KitFree(kept, MemoryStreamFile);
        if (sound != nullptr && !sound->releasing)
        {
            sound->openResult = result;
            sound->openState = OpenStateError;
        }
        return;
    }
    if (kept != nullptr)
    {
        // The voices read the kept bytes from now on.
        FreeSource(sound->source);
        sound->keptBytes = kept;
        sound->source.bytes = kept;
        sound->source.size = keptSize;
    }
    const DecodedFormat& format = decoder.Format();
    sound->samples = samples;
    sound->ownsSamples = samples != nullptr;
    sound->frames = frames;
    sound->channels = format.channels;
    sound->frequency = float(format.rate);
    sound->type = format.type;
    sound->loopStart = 0;
    sound->loopEnd = frames - 1;
    // Set last, once the other fields are filled in, all under the system lock.
    sound->openState = OpenStateReady;
}

// The caller holds the loader's lock. Capacity goes 0, 16, 32, 64 and so on. When growth fails it
// throws before changing anything, so the old array stays valid.
void AddVoiceLocked(LoaderState& loader, DecodeVoice* voice)
{
    if (loader.voiceCount == loader.voiceCapacity)
    {
        const uint32_t grown = std::max<uint32_t>(16, loader.voiceCapacity * 2);
        auto** bigger = static_cast<DecodeVoice**>(KitAllocate(sizeof(DecodeVoice*) * grown, MemoryOther));
        if (bigger == nullptr)
            throw std::bad_alloc();
        if (loader.voiceCount != 0)
            std::memcpy(bigger, loader.voices, sizeof(DecodeVoice*) * loader.voiceCount);
        KitFree(loader.voices, MemoryOther);
        loader.voices = bigger;
        loader.voiceCapacity = grown;
    }
    loader.voices[loader.voiceCount++] = voice;
}

void RemoveVoiceLocked(LoaderState& loader, DecodeVoice* voice)
{
    for (uint32_t i = 0; i < loader.voiceCount; ++i)
        if (loader.voices[i] == voice)
        {
            // The last voice fills the gap, so order is not kept. Callers must not go on iterating
            // by index after a removal.
            loader.voices[i] = loader.voices[--loader.voiceCount];
            return;
        }
}

constexpr uint32_t kFillChunk = 4096; // frames decoded per turn, so voices take turns

// Decodes into the free part of a voice's ring, following its loop. Loader thread, no lock.
void Fill(DecodeVoice& v)
{
    // The decoder is opened on the first turn rather than in NewVoice, which keeps file access off
    // the thread that starts the voice.
    if (!v.opened.load(std::memory_order_relaxed))
    {
        v.decoder = KitNew<Decoder>();
        Result result = v.decoder == nullptr ? ResultMemory : OpenDecoder(v.source, *v.decoder);
        if (result == ResultOk && v.startFrame != 0 && !v.decoder->Seek(v.startFrame))
            result = ResultFileBad;
        v.nextFrame = v.startFrame;
        if (result != ResultOk)
        {
            // The error is stored before ended is released, so a thread that sees ended with
            // acquire also sees the error.
            v.error.store(result, std::memory_order_relaxed);
            v.ended.store(true, std::memory_order_release);
        }
        v.opened.store(true, std::memory_order_release);
        if (result != ResultOk)
            return;
    }
    uint64_t written = v.written.load(std::memory_order_relaxed);
    const uint64_t consumed = v.consumed.load(std::memory_order_acquire);
    uint32_t budget = kFillChunk;
    while (budget > 0 && !v.ended.load(std::memory_order_relaxed) && !v.cancelled.load(std::memory_order_relaxed))
    {
        // Both counters only rise and are never reduced to ring positions. With capacity 1000,
        // written 2900 and consumed 2300, there is space for 400 frames and the slot is 900, so
        // this pass reads 100 up to the ring's edge and the next continues at slot 0.
        const uint64_t space = v.capacity - (written - consumed);
        if (space == 0)
            break;
        // A voice that is already past the loop's end does not loop; it plays on to the end of the
        // data. VoiceSoundFrame applies the same rule to the start frame.
        const bool loop = v.loop.load(std::memory_order_relaxed) && v.nextFrame <= v.loopEnd;
        const uint64_t slot = written % v.capacity;
        uint64_t want = std::min<uint64_t>({space, v.capacity - slot, budget});
        // The read stops exactly after the loop's last frame: with loopEnd 99 and nextFrame 90, at
        // most 10 frames are taken.
        if (loop)
            want = std::min<uint64_t>(want, uint64_t(v.loopEnd) + 1 - v.nextFrame);
        const uint64_t got = v.decoder->Read(v.ring + slot * uint64_t(v.channels), want);
        written += got;
        v.nextFrame += got;
        budget -= uint32_t(got);
        // Releasing written publishes the samples just placed in the ring. It must come before any
        // store to ended below, because the mixer treats written as final once it sees ended.
        v.written.store(written, std::memory_order_release);
        if (v.decoder->Error() != ResultOk)
        {
            v.error.store(v.decoder->Error(), std::memory_order_relaxed);
            v.ended.store(true, std::memory_order_release);
            break;
        }
        const bool atLoopEnd = loop && v.nextFrame > v.loopEnd;
        if (got < want && !atLoopEnd && !loop)
        {
            v.ended.store(true, std::memory_order_release);
            break;
        }
        // A looping voice also wraps when the data runs out before loopEnd, so a loop end beyond
        // the data acts as the end of the data.
        if (atLoopEnd || (loop && got < want))
        {
            // A loop whose start lies past the data would wrap forever without a frame.
            if (got == 0 && v.nextFrame == v.loopStart)
            {
                v.ended.store(true, std::memory_order_release);
                break;
            }
            if (!v.decoder->Seek(v.loopStart))
            {
                v.error.store(ResultFileBad, std::memory_order_relaxed);
                v.ended.store(true, std::memory_order_release);
                break;
            }
            v.nextFrame = v.loopStart;
        }
    }
}

// An unopened voice counts as needing work, since its first turn opens the decoder. Cancelled and
// ended voices never do, so WaitForVoicesFilled does not wait for them.
bool NeedsFill(const DecodeVoice& v)
{
    if (v.cancelled.load(std::memory_order_relaxed) || v.ended.load(std::memory_order_relaxed))
        return false;
    const uint64_t held = v.written.load(std::memory_order_relaxed) - v.consumed.load(std::memory_order_acquire);
    return !v.opened.load(std::memory_order_acquire) || held < v.capacity;
}

// Each turn handles one open or one voice, with opens going first. The lock is held while choosing
// and dropped for the work itself. The running index and generation tell other threads which sound
// is being touched meanwhile; generation 0 means none.
void LoaderMain(SystemState& s)
{
    t_Loader = &s;
    LoaderState& loader = s.loader;
    std::unique_lock<std::mutex> held(loader.lock);
    for (;;)
    {
        // A stop closes whatever is left: pending opens and every voice's decoder.
        if (OpenJob* job = loader.opens; job != nullptr)
        {
            loader.opens = job->next;
            loader.runningIndex = job->soundIndex;
            loader.runningGeneration = job->soundGeneration;
            // Read under the lock: StopLoader writes it under the lock from the main thread.
            const bool stopping = loader.stop;
            // After a stop the job is only freed, not run, so its sound's open state is left as it
            // was.
            held.unlock();
            if (!stopping)
                RunOpen(s, *job);
            FreeSource(job->source);
            KitDelete(job);
            held.lock();
            loader.runningGeneration = 0;
            loader.filled.notify_all();
            continue;
        }
        DecodeVoice* chosen = nullptr;
        bool close = false;
        for (uint32_t i = 0; i < loader.voiceCount && chosen == nullptr; ++i)
        {
            DecodeVoice* v = loader.voices[i];
            if (v->cancelled.load(std::memory_order_relaxed) || loader.stop)
            {
                chosen = v;
                close = true;
            }
            else if (NeedsFill(*v))
                chosen = v;
        }
        if (chosen == nullptr)
        {
            if (loader.stop)
                break;
            // The mixer never signals (it takes no lock): while voices play, a short sleep
            // bounds how late a drained ring is refilled, well inside a ring's length. Without
            // voices only an open, a new voice or a stop brings work, and each signals under
            // the lock: polling then woke the thread 500 times a second for nothing.
            TestHooks::CountLoaderIdleWait();
            if (loader.voiceCount == 0)
                loader.wake.wait(held);
            else
                loader.wake.wait_for(held, std::chrono::milliseconds(2));
            continue;
        }
        loader.runningIndex = chosen->soundIndex;
        loader.runningGeneration = chosen->soundGeneration;
        held.unlock();
        if (close)
        {
            KitDelete(chosen->decoder);
            chosen->decoder = nullptr;
        }
        else
            Fill(*chosen);
        held.lock();
        loader.runningGeneration = 0;
        if (close)
        {
            // The flag is set only once the decoder is gone and is the loader's last write to the
            // voice. From here VoiceFreeable lets the owner free it, so the voice must leave the
            // array under the same lock.
            chosen->closed = true;
            RemoveVoiceLocked(loader, chosen);
        }
        // Wakes both kinds of waiter: those waiting for the loader to leave a sound and those
        // waiting for full rings.
        loader.filled.notify_all();
    }
    t_Loader = nullptr;
}
} // namespace

bool OnLoaderThread(const SystemState& s) { return t_Loader == &s; }

void StartLoader(SystemState& s)
{
    std::lock_guard<std::mutex> held(s.loader.lock);
    s.loader.stop = false;
    s.loader.started = true;
    s.loader.thread = std::thread([&s] { LoaderMain(s); });
}

void StopLoader(SystemState& s)
{
    {
        // The lock is released before the join, because the loader needs it to see the stop and
        // finish its closing turns.
        std::lock_guard<std::mutex> held(s.loader.lock);
        s.loader.stop = true;
        s.loader.wake.notify_one();
    }
    if (s.loader.thread.joinable())
        s.loader.thread.join();
    std::lock_guard<std::mutex> held(s.loader.lock);
    // With the loader gone, VoiceFreeable answers true for any voice. Only the array of pointers
    // is freed here, not the voices.
    s.loader.started = false;
    KitFree(s.loader.voices, MemoryOther);
    s.loader.voices = nullptr;
    s.loader.voiceCount = s.loader.voiceCapacity = 0;
}

// ---- voices --------------------------------------------------------------------------------
DecodeVoice* NewVoice(SystemState& s, SoundRecord& sound, uint64_t frame, bool loop)
{
    DecodeVoice* v = KitNew<DecodeVoice>();
    if (v == nullptr)
        return nullptr;
    v->loop.store(loop, std::memory_order_relaxed);
    v->soundIndex = sound.index;
    v->soundGeneration = sound.generation;
    v->startFrame = frame;
    // The loop points are copied into the voice here, so Fill and VoiceSoundFrame work from the
    // voice's own values.
    v->loopStart = std::atomic_ref<uint32_t>(sound.loopStart).load(std::memory_order_relaxed);
    v->loopEnd = std::atomic_ref<uint32_t>(sound.loopEnd).load(std::memory_order_relaxed);
    v->channels = sound.channels;
    v->capacity = sound.decodeFrames;
    // Sized in frames times channels: 8192 stereo frames take 65536 bytes. Widening before
    // multiplying avoids 32-bit overflow on 64-bit builds.
    v->ring = static_cast<float*>(KitAllocate(size_t(v->capacity) * size_t(v->channels) * sizeof(float), MemoryStreamDecode));
    if (v->ring == nullptr || !CopySource(sound.source, &v->source))
    {
        FreeVoice(v);
        return nullptr;
    }
    // All fields are set before the voice enters the array, as the loader may pick it up as soon
    // as the lock is released. Until then a failure can free it directly.
    std::lock_guard<std::mutex> held(s.loader.lock);
    try
    {
        AddVoiceLocked(s.loader, v);
    }
    catch (const std::bad_alloc&)
    {
        FreeVoice(v);
        return nullptr;
    }
    s.loader.wake.notify_one();
    return v;
}

// Does not free the voice. The loader may be inside Fill with it, so it is marked and retired, and
// the loader closes its decoder on a later turn.
void CancelVoice(SystemState& s, DecodeVoice* voice)
{
    voice->cancelled.store(true, std::memory_order_relaxed);
    s.Retire(RetiredKind::Voice, voice);
    std::lock_guard<std::mutex> held(s.loader.lock);
    s.loader.wake.notify_one();
}

bool VoiceFreeable(SystemState& s, DecodeVoice* voice)
{
    std::lock_guard<std::mutex> held(s.loader.lock);
    return voice->closed || !s.loader.started;
}

void FreeVoice(DecodeVoice* voice)
{
    KitDelete(voice->decoder);
    KitFree(voice->ring, MemoryStreamDecode);
    FreeSource(voice->source);
    KitDelete(voice);
}

// Called on the loader thread this would wait for itself, hence the early return. It does not stop
// the loader from taking up the sound again, so queued opens and voices must be cancelled
// beforehand.
void WaitForLoaderToLeave(SystemState& s, const HandleId& sound)
{
    if (OnLoaderThread(s))
        return;
    std::unique_lock<std::mutex> held(s.loader.lock);
    s.loader.filled.wait(held, [&] {
        return s.loader.runningGeneration == 0 || s.loader.runningIndex != sound.index ||
               s.loader.runningGeneration != sound.generation;
    });
}

void WaitForVoicesFilled(SystemState& s)
{
    std::unique_lock<std::mutex> held(s.loader.lock);
    if (!s.loader.started || OnLoaderThread(s))
        return;
    s.loader.wake.notify_one();
    // Bounded: a hook that blocks leaves the mix starving rather than hung.
    s.loader.filled.wait_for(held, std::chrono::seconds(10), [&] {
        for (uint32_t i = 0; i < s.loader.voiceCount; ++i)
            if (NeedsFill(*s.loader.voices[i]))
                return false;
        return true;
    });
}

// ---- the mixer's side ----------------------------------------------------------------------
uint64_t VoiceSoundFrame(const DecodeVoice& v, int64_t consumed)
{
    uint64_t frame = v.startFrame + uint64_t(consumed);
    if (v.loop.load(std::memory_order_relaxed) && frame > v.loopEnd && v.startFrame <= v.loopEnd)
        frame = v.loopStart + (frame - v.loopStart) % (uint64_t(v.loopEnd) - v.loopStart + 1);
    return frame;
}

bool RenderDecodeVoice(DecodeVoice& v, VoiceCursor& cursor, double step, const float gains[8][8], int outputChannels, float* out,
                       uint32_t from, uint32_t to)
{
    // Ended first: once it is set, written is final.
    const bool ended = v.ended.load(std::memory_order_acquire);
    const int64_t written = int64_t(v.written.load(std::memory_order_acquire));
    const int sc = v.channels;
    const int64_t capacity = v.capacity;
    // Streams play forwards only: a zero or negative rate holds the voice where it is.
    const int64_t stepFixed = std::max<int64_t>(0, std::llround(step * 4294967296.0));
    int64_t frame = cursor.frame;
    uint32_t fraction = cursor.fraction;
    bool playing = true;
    for (uint32_t i = from; i < to; ++i)
    {
        if (frame >= written)
        {
            playing = !ended; // else starving: silence until the loader catches up
            break;
        }
        // With no output buffer the cursor still advances, so the voice keeps its time silently.
        if (out != nullptr)
        {
            const float* a = v.ring + (frame % capacity) * sc;
            // The newest decoded frame has no successor yet, so it is blended with itself instead
            // of reading a stale slot.
            const float* b = frame + 1 < written ? v.ring + ((frame + 1) % capacity) * sc : a;
            AddInterpolated(a, b, fraction, sc, gains, outputChannels, out + size_t(i) * size_t(outputChannels));
        }
        const uint64_t position = (uint64_t(fraction) + uint64_t(stepFixed));
        frame += int64_t(position >> 32);
        fraction = uint32_t(position);
    }
    // Reports the end in the same block that used up the last frame, rather than one block later.
    if (playing && ended && frame >= written)
        playing = false;
    cursor.frame = frame;
    cursor.fraction = fraction;
    // The frame under the cursor is still read next block (interpolation): the ring keeps it.
    v.consumed.store(uint64_t(std::min(frame, written)), std::memory_order_release);
    return playing;
}
} // namespace AudioKit
