/*
 * Turns clip bytes, files or raw PCM into sound records held in the system's table, and serves the
 * calls made through Sound handles. CreateSound checks the arguments and picks one of three
 * routes: raw PCM converted to float, a whole decode into float samples, or a deferred record that
 * keeps its source for decoding later. Reading, converting and decoding on these routes run
 * without the system's lock, which is taken only to add the finished record; since the system may
 * close in between, the record step checks again that it is initialized. Handle calls go through
 * WithSound, which finds the record and runs a lambda on it under the lock. Release ends the
 * channels first, then unlists the record, waits for the loader and only then gives the record up.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
// What a sound not open yet (or whose open failed) answers.
Result NotOpen(const SoundRecord& s) { return s.openState == OpenStateLoading ? ResultNotReady : s.openResult; }

// Runs fn on the record behind the handle with the lock held; fn also receives that lock, which
// Release needs so it can let go of it for a while. A dead handle answers ResultInvalidHandle and
// fn does not run, so output arguments stay as the caller left them.
template <class Fn>
Result WithSound(const HandleId& id, Fn fn)
{
    return WithRecord(id, [](SystemState& s, const HandleId& i) { return s.sounds.Find(i); }, fn);
}

// Reads one little-endian sample and scales it to -1.0 up to just under 1.0 for the integer
// formats. The bytes are put together one by one, so p needs no alignment.
float ReadSample(const uint8_t* p, int32_t format)
{
    switch (format)
    {
    case FormatPcm8:
        // 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
        return float(int(*p) - 128) / 128.0f; // unsigned, as WAV stores 8-bit
    case FormatPcm16:
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
    case FormatPcm24:
        // The three bytes go into the top of a 32-bit word so that the arithmetic shift back down
        // carries the sign: FF FF FF becomes 0xFFFFFF00, then -1, not 16777215.
        return float(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | p[2] << 24)) >> 8) / 8388608.0f;
    case FormatPcm32:
        // Divides in double because a float holds only 24 significant bits; the value is rounded
        // once, at the end.
        return float(double(int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24))) / 2147483648.0);
    default:
    {
        float value;
        // memcpy, since p may be misaligned for a float. Float data is taken as it is, with no
        // clamping to the -1 to 1 range.
        std::memcpy(&value, p, sizeof(value));
        return value;
    }
    }
}
} // namespace

bool KnownUnit(uint32_t unit) { return unit == TimeUnitMs || unit == TimeUnitPcm || unit == TimeUnitPcmBytes; }

// Converts a position or length to whole frames, rounding down: 1 ms at 44100 Hz is 44.1, so 44
// frames. The unit must have passed KnownUnit, as anything else is taken as frames, and the sound
// must be open, because its channel count is a divisor.
uint64_t FramesFrom(uint32_t value, uint32_t unit, const SoundRecord& sound)
{
    if (unit == TimeUnitMs)
        return uint64_t(double(value) * double(sound.frequency) / 1000.0);
    // Bytes are those of the float samples, not of the source file: a stereo frame is 8 bytes, so
    // 20 bytes make 2 frames.
    if (unit == TimeUnitPcmBytes)
        return value / (uint64_t(sound.channels) * sizeof(float));
    return value;
}

// The reverse of FramesFrom, also rounding down, so a trip through milliseconds can lose frames: 1
// ms at 44100 Hz becomes 44 frames, and 44 frames come back as 0 ms.
uint32_t FramesTo(uint64_t frames, uint32_t unit, const SoundRecord& sound)
{
    if (unit == TimeUnitMs) // a long sound at a low rate runs past 32 bits: the most they hold
        return uint32_t(std::min(double(frames) * 1000.0 / double(sound.frequency), double(UINT32_MAX)));
    if (unit == TimeUnitPcmBytes)
        return uint32_t(frames * uint64_t(sound.channels) * sizeof(float));
    return uint32_t(frames);
}

// Frees the record with what it owns. Nothing may still read it: Release calls this directly only
// when the system has closed, and otherwise retires the record.
void FreeSound(SoundRecord* sound)
{
    // Not owned when the samples are the caller's own memory (point mode over float data); a
    // record that decodes later starts out not owning any.
    if (sound->ownsSamples)
        KitFree(sound->samples, MemorySample);
    KitFree(sound->keptBytes, MemoryStreamFile);
    FreeSource(sound->source);
    KitDelete(sound);
}

namespace
{
// A sound that names no loop mode does not loop; one that names no space is 2-D.
uint32_t WithDefaultModes(uint32_t mode)
{
    if ((mode & (ModeLoopNormal | ModeLoopBidi | ModeLoopOff)) == 0)
        mode |= ModeLoopOff;
    if ((mode & (Mode2D | Mode3D)) == 0)
        mode |= Mode2D;
    return mode;
}

// Adds a sound over decoded float frames (lock held); on failure the samples are freed here.
Result AddSound(SystemState& s, float* samples, bool owns, uint32_t frames, int channels, float frequency, uint32_t mode,
                int32_t type, void* userData, Sound* out)
{
    // The caller checked this before its long work without the lock, and the system may have
    // closed since.
    SoundRecord* record = s.initialized ? KitNew<SoundRecord>() : nullptr;
    if (record == nullptr)
    {
        // Ownership came in with the call, so a failure must free the samples here; the callers do
        // not.
        if (owns)
            KitFree(samples, MemorySample);
        return s.initialized ? ResultMemory : ResultNotInitialized;
    }
    record->generation = s.NextGeneration();
    record->samples = samples;
    record->ownsSamples = owns;
    record->frames = frames;
    record->channels = channels;
    record->frequency = frequency;
    record->mode = WithDefaultModes(mode);
    record->loopStart = 0;
    // The loop end is the last frame played, not one past it: 4800 frames loop over 0 to 4799.
    // With 0 frames this would wrap around.
    record->loopEnd = frames - 1;
    record->type = type;
    record->userData = userData;
    *out = Sound(s.sounds.Add(&s, record));
    return ResultOk;
}

// PCM in memory described by the info, or an empty sound for Lock: kept as float (the mixer
// reads one format); point mode over float data reads the caller's samples in place.
Result CreateRawSound(SystemState& s, const char* data, uint32_t mode, const CreateSoundInfo* info, Sound* sound)
{
    const bool user = (mode & ModeOpenUser) != 0;
    // The channel count and format are checked before they are multiplied into the frame size,
    // which is a divisor below. An empty sound for Lock needs no data pointer.
    if (info == nullptr || info->numChannels < 1 || info->numChannels > 8 || info->defaultFrequency <= 0 ||
        SampleFormatBits(info->format) == 0 || (!user && data == nullptr))
        return ResultInvalidParam;
    const uint64_t bytesPerFrame = uint64_t(SampleFormatBits(info->format) / 8) * uint64_t(info->numChannels);
    if (!user && info->fileOffset > info->length)
        return ResultInvalidParam;
    // Bytes that do not fill a last frame are dropped: 16-bit stereo with length 1000 and offset
    // 10 leaves 990 bytes, which is 247 frames and 2 unused bytes. A user sound ignores the
    // offset.
    const uint64_t frames = (uint64_t(info->length) - (user ? 0 : info->fileOffset)) / bytesPerFrame;
    if (frames == 0)
        return ResultInvalidParam;
    const uint64_t floats = frames * uint64_t(info->numChannels);
    // Keeps the size as float within 32 bits, the width in which lengths and Lock ranges are
    // handed out. Converting grows 8-bit data four times, so input that fits can still be refused
    // here.
    if (floats > UINT32_MAX / sizeof(float))
        return ResultMemory;
    // Any other format, or float data at an address not aligned for float, is copied even in point
    // mode. When it is read in place, the caller's memory must outlive the sound.
    const bool inPlace = (mode & ModeOpenMemoryPoint) != 0 && !user && info->format == FormatPcmFloat &&
                         (reinterpret_cast<uintptr_t>(data + info->fileOffset) % alignof(float)) == 0;
    float* samples = nullptr;
    if (inPlace)
        samples = reinterpret_cast<float*>(const_cast<char*>(data + info->fileOffset));
    else
    {
        samples = static_cast<float*>(KitAllocate(size_t(floats) * sizeof(float), MemorySample));
        if (samples == nullptr)
            return ResultMemory;
        // A user sound starts silent, to be filled through Lock.
        if (user)
            std::memset(samples, 0, size_t(floats) * sizeof(float));
        else
        {
            const uint8_t* in = reinterpret_cast<const uint8_t*>(data) + info->fileOffset;
            const int step = SampleFormatBits(info->format) / 8;
            for (uint64_t i = 0; i < floats; ++i)
                samples[i] = ReadSample(in + i * uint64_t(step), info->format);
        }
    }
    // Locked only now, so a long conversion does not hold up other users of the system.
    std::lock_guard<std::mutex> held(s.lock);
    return AddSound(s, samples, !inPlace, uint32_t(frames), info->numChannels, float(info->defaultFrequency), mode,
                    user ? SoundTypeUser : SoundTypeRaw, info->userData, sound);
}
} // namespace

namespace
{
// Where CreateSound's bytes are: a memory range (the length is the data's; the offset skips
// its start), or a path through the info's or the system's file hooks. The path is not copied.
Result DescribeSource(SystemState& s, const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, SoundSource* source)
{
    if (nameOrData == nullptr)
        return ResultInvalidParam;
    source->mode = mode;
    if (info != nullptr)
        source->raw = *info;
    if ((mode & (ModeOpenMemory | ModeOpenMemoryPoint)) != 0)
    {
        // A bare pointer carries no length, so a memory source needs the info. The offset test
        // also keeps the subtraction below from wrapping.
        if (info == nullptr || info->fileOffset > info->length)
            return ResultInvalidParam;
        source->bytes = reinterpret_cast<const uint8_t*>(nameOrData) + info->fileOffset;
        source->size = info->length - info->fileOffset;
        return ResultOk;
    }
    // Testing one hook is enough: CreateSound has already refused an info that sets some of the
    // four but not all.
    if (info != nullptr && info->fileOpen != nullptr)
        source->hooks = {info->fileOpen, info->fileClose, info->fileRead, info->fileSeek, nullptr};
    else
    {
        // The system's hooks are shared state, so they are copied under the lock and the open then
        // works from that copy.
        std::lock_guard<std::mutex> held(s.lock);
        source->hooks = s.fileHooks;
    }
    source->hooks.userData = info != nullptr ? info->userData : nullptr;
    source->path = const_cast<char*>(nameOrData);
    source->offset = info != nullptr ? info->fileOffset : 0;
    source->length = info != nullptr ? info->length : 0;
    return ResultOk;
}

// Decodes the whole source to float before returning. The borrowed path or bytes are enough here,
// because the record keeps only the decoded samples. The lock is taken after decoding, just for
// adding the record.
Result DecodeSample(SystemState& s, const SoundSource& source, const CreateSoundInfo* info, Sound* sound)
{
    Decoder decoder;
    Result result = OpenDecoder(source, decoder);
    float* samples = nullptr;
    uint32_t frames = 0;
    if (result == ResultOk)
        result = DecodeAll(decoder, &samples, &frames);
    if (result != ResultOk)
        return result;
    const DecodedFormat& format = decoder.Format();
    std::lock_guard<std::mutex> held(s.lock);
    return AddSound(s, samples, true, frames, format.channels, float(format.rate), source.mode, format.type,
                    info != nullptr ? info->userData : nullptr, sound);
}

// Streams, compressed samples and non-blocking opens: the record keeps its own source (the
// caller's bytes are copied unless in point mode). Blocking opens read the format now; the
// loader does it for non-blocking ones.
Result CreateDeferredSound(SystemState& s, const SoundSource& described, const CreateSoundInfo* info, Sound* sound)
{
    const uint32_t mode = described.mode;
    const bool decodes = (mode & (ModeCreateStream | ModeCreateCompressedSample)) != 0;
    const bool nonBlocking = (mode & ModeNonBlocking) != 0;
    SoundSource source;
    // The described source only borrows the caller's path, which may be gone by the time the
    // loader or a voice opens it.
    if (!CopySource(described, &source))
        return ResultMemory;
    // Until a record takes them over, kept and source belong to this function, and each failure
    // below has to free both.
    uint8_t* kept = nullptr;
    Result result = ResultOk;
    if (source.path == nullptr && (mode & ModeOpenMemoryPoint) == 0)
    {
        // Asks for at least one byte, so that an empty range does not depend on what a zero-size
        // allocation returns.
        kept = static_cast<uint8_t*>(KitAllocate(size_t(std::max<uint64_t>(source.size, 1)), MemoryStreamFile));
        if (kept == nullptr)
            result = ResultMemory;
        else
        {
            std::memcpy(kept, source.bytes, size_t(source.size));
            source.bytes = kept;
        }
    }
    else if (source.path != nullptr && (mode & ModeCreateCompressedSample) != 0 && !nonBlocking)
    {
        // A compressed sample keeps its bytes: read once, decoded by each channel.
        uint64_t size = 0;
        // After this the file is no longer needed: the path is freed and the source points at the
        // bytes just read. The non-blocking case leaves the reading to the loader, through
        // keepBytes below.
        result = ReadWhole(source, &kept, &size);
        FreeSource(source);
        source.bytes = kept;
        source.size = size;
    }
    DecodedFormat format;
    if (result == ResultOk && !nonBlocking)
    {
        Decoder decoder;
        result = OpenDecoder(source, decoder);
        format = decoder.Format();
        // Frame counts are 32 bits in the record, and an empty sound would make the loop end wrap,
        // so both are refused before a record exists.
        if (result == ResultOk && (format.frames == 0 || format.frames > UINT32_MAX))
            result = format.frames == 0 ? ResultFileBad : ResultFormat;
    }
    if (result != ResultOk)
    {
        KitFree(kept, MemoryStreamFile);
        FreeSource(source);
        return result;
    }
    HandleId id;
    {
        std::lock_guard<std::mutex> held(s.lock);
        SoundRecord* record = s.initialized ? KitNew<SoundRecord>() : nullptr;
        if (record == nullptr)
        {
            KitFree(kept, MemoryStreamFile);
            FreeSource(source);
            return s.initialized ? ResultMemory : ResultNotInitialized;
        }
        record->generation = s.NextGeneration();
        record->mode = WithDefaultModes(mode);
        record->ownsSamples = false;
        record->decodes = decodes;
        record->stream = (mode & ModeCreateStream) != 0;
        record->source = source;
        record->keptBytes = kept;
        // The ring holds a few blocks at least, so a pumped mix at a high pitch never outruns it.
        const uint32_t asked = info != nullptr && info->decodeBufferSize != 0 ? info->decodeBufferSize : 16384;
        // With blocks of 1024 frames the floor is 8192: a request for 1000 becomes 8192, the
        // default 16384 stays, and 2000000 is cut to 1048576.
        record->decodeFrames = std::clamp<uint32_t>(asked, 8 * s.blockLength, 1u << 20);
        record->userData = info != nullptr ? info->userData : nullptr;
        // The format fields are not set yet; while the state is loading, calls such as GetLength
        // and Lock answer ResultNotReady.
        if (nonBlocking)
            record->openState = OpenStateLoading;
        else
        {
            record->frames = uint32_t(format.frames);
            record->channels = format.channels;
            record->frequency = float(format.rate);
            record->type = format.type;
            record->loopEnd = record->frames - 1;
        }
        id = s.sounds.Add(&s, record);
    }
    *sound = Sound(id);
    const bool keepBytes = source.path != nullptr && (mode & ModeCreateCompressedSample) != 0;
    // Queued after the record is in the table and the lock is released. The local source now
    // shares its pointers with the record, so a failure here goes through Release and must not
    // free them itself.
    if (nonBlocking && !QueueOpen(s, id, source, decodes, keepBytes))
    {
        sound->Release();
        *sound = Sound();
        return ResultMemory;
    }
    return ResultOk;
}
} // namespace

// A refusal leaves the caller with an empty handle, because the output is cleared before the other
// checks. With ModeNonBlocking, ResultOk means only that the open was queued; its outcome shows in
// GetOpenState.
Result System::CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound* sound)
{
    if (sound == nullptr)
        return ResultInvalidParam;
    *sound = Sound();
    if (info != nullptr && info->size != sizeof(CreateSoundInfo))
        return ResultInvalidParam;
    const uint32_t kinds = mode & (ModeCreateStream | ModeCreateSample | ModeCreateCompressedSample);
    const bool memory = (mode & (ModeOpenMemory | ModeOpenMemoryPoint)) != 0;
    // Clearing the lowest set bit leaves something only if two or more kinds were asked for: 110 &
    // 101 is 100. A user sound takes neither a kind nor a memory source.
    if ((kinds & (kinds - 1)) != 0 || ((mode & ModeOpenUser) != 0 && (kinds != 0 || memory)))
        return ResultInvalidParam;
    const int hooks = info == nullptr ? 0
                                      : (info->fileOpen != nullptr) + (info->fileClose != nullptr) + (info->fileRead != nullptr) +
                                            (info->fileSeek != nullptr);
    if (hooks != 0 && hooks != 4)
        return ResultInvalidParam;
    {
        std::lock_guard<std::mutex> held(m_State->lock);
        if (!m_State->initialized)
            return ResultNotInitialized;
    }
    // Raw data in memory for a plain blocking sample skips the decoder. Raw files, streams,
    // compressed samples and non-blocking opens take the general route.
    if ((mode & ModeOpenUser) != 0 || ((mode & ModeOpenRaw) != 0 && memory && (kinds & ~ModeCreateSample) == 0 &&
                                       (mode & ModeNonBlocking) == 0))
        return CreateRawSound(*m_State, nameOrData, mode, info, sound);
    SoundSource source;
    Result result = DescribeSource(*m_State, nameOrData, mode, info, &source);
    if (result != ResultOk)
        return result;
    // While this stands, Close and Release of the system called from a file hook answer
    // ResultInvalidCall, so the state cannot go away under the open.
    BlockingOpenScope opening(*m_State);
    if ((kinds & ~ModeCreateSample) == 0 && (mode & ModeNonBlocking) == 0)
        return DecodeSample(*m_State, source, info, sound);
    return CreateDeferredSound(*m_State, source, info, sound);
}

Result Sound::GetOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        // A stream reports its playing voice: how full its ring is, and a read failure (the
        // voice ends; the failure stays with the sound).
        uint32_t percent = s.openState == OpenStateLoading ? 0 : 100;
        bool empty = false;
        Result failure = s.streamError;
        if (const DecodeVoice* v = s.lastVoice)
        {
            const uint64_t held = v->written.load(std::memory_order_acquire) - v->consumed.load(std::memory_order_acquire);
            const bool ended = v->ended.load(std::memory_order_acquire);
            // With a capacity of 16384, 20000 written and 12000 consumed, 8000 are held, which
            // reports 48. An ended voice reports 100 and is not starving, since nothing more is to
            // come.
            percent = ended ? 100 : uint32_t(held * 100 / v->capacity);
            empty = held == 0 && !ended;
            if (v->error.load(std::memory_order_relaxed) != ResultOk)
                failure = Result(v->error.load(std::memory_order_relaxed));
        }
        if (state != nullptr)
            *state = failure != ResultOk ? OpenStateError : s.openState;
        if (percentBuffered != nullptr)
            *percentBuffered = percent;
        if (starving != nullptr)
            *starving = empty;
        return failure;
    });
}

Result Sound::GetNumSubSounds(int* count) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) {
        if (count != nullptr)
            *count = 0;
        return ResultOk;
    });
}

// Agrees with the count of 0: every index is refused, and the output is cleared so no old handle
// is mistaken for an answer.
Result Sound::GetSubSound(int, Sound* subSound) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) {
        if (subSound != nullptr)
            *subSound = Sound();
        return ResultInvalidParam;
    });
}

// The pointer is only stored and handed back; freeing the sound does not touch what it points to.
Result Sound::SetUserData(void* userData)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        s.userData = userData;
        return ResultOk;
    });
}

Result Sound::GetUserData(void** userData) const
{
    if (userData == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        *userData = s.userData;
        return ResultOk;
    });
}

Result Sound::GetFormat(int32_t* type, int32_t* format, int* channels, int* bits) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (s.openState != OpenStateReady)
            return NotOpen(s);
        if (type != nullptr)
            *type = s.type;
        // Describes the samples as the kit delivers them, so a 16-bit file also reports float and
        // 32 bits. Only the type comes from the source.
        if (format != nullptr)
            *format = FormatPcmFloat;
        if (channels != nullptr)
            *channels = s.channels;
        if (bits != nullptr)
            *bits = 32;
        return ResultOk;
    });
}

Result Sound::GetDefaults(float* frequency, int* priority) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (frequency != nullptr)
            *frequency = s.frequency;
        if (priority != nullptr)
            *priority = s.priority;
        return ResultOk;
    });
}

Result Sound::GetLength(uint32_t* length, uint32_t timeUnit) const
{
    if (length == nullptr || !KnownUnit(timeUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (s.openState != OpenStateReady)
            return NotOpen(s);
        *length = FramesTo(s.frames, timeUnit, s);
        return ResultOk;
    });
}

// Hands out pointers straight into the sound's samples, treating them as a ring. Offsets and
// lengths are in bytes of float data. In a sound of 4000 bytes, offset 3000 with length 1500 gives
// 1000 bytes there and 500 from the start.
Result Sound::Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* length1, uint32_t* length2)
{
    if (ptr1 == nullptr || length1 == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (s.openState != OpenStateReady)
            return NotOpen(s);
        if (s.samples == nullptr)
            return ResultUnsupported; // decoded while playing: no samples to hand out
        const uint64_t total = uint64_t(s.frames) * uint64_t(s.channels) * sizeof(float);
        if (offset >= total || length == 0)
            return ResultInvalidParam;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(s.samples);
        const uint64_t first = std::min<uint64_t>(length, total - offset);
        *ptr1 = bytes + offset;
        *length1 = uint32_t(first);
        // The wrapped part is at most the whole sound, however long the request. Both of its
        // outputs are optional.
        const uint64_t rest = std::min<uint64_t>(length - first, total);
        if (ptr2 != nullptr)
            *ptr2 = rest > 0 ? bytes : nullptr;
        if (length2 != nullptr)
            *length2 = uint32_t(rest);
        return ResultOk;
    });
}

// Nothing to write back, as Lock gave out the samples themselves; only the handle is checked.
Result Sound::Unlock(void*, void*, uint32_t, uint32_t)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) { return ResultOk; });
}

Result Sound::SetLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit)
{
    if (!KnownUnit(startUnit) || !KnownUnit(endUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (s.openState != OpenStateReady)
            return NotOpen(s);
        uint64_t first = FramesFrom(start, startUnit, s);
        uint64_t last = FramesFrom(end, endUnit, s);
        // The end is inclusive, so 4799 is the last valid one for 4800 frames, and 100 ms at 48000
        // Hz (frame 4800) is refused. Equal points make a loop of one frame. Checked before
        // storing, so a refusal leaves the old loop whole.
        if (first > last || last >= s.frames)
            return ResultInvalidParam;
        // The mixer reads them while it plays the sound.
        std::atomic_ref<uint32_t>(s.loopStart).store(uint32_t(first), std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(s.loopEnd).store(uint32_t(last), std::memory_order_relaxed);
        return ResultOk;
    });
}

// Milliseconds are rounded down, so they may not restore the same loop when set again: an end at
// frame 4799 at 48000 Hz reads as 99 ms, which converts back to 4752.
Result Sound::GetLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const
{
    if (!KnownUnit(startUnit) || !KnownUnit(endUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (start != nullptr)
            *start = FramesTo(s.loopStart, startUnit, s);
        if (end != nullptr)
            *end = FramesTo(s.loopEnd, endUnit, s);
        return ResultOk;
    });
}

// Changes the loop group and the 2-D/3-D group separately, each only if the mode names one of its
// flags. Setting just a loop mode keeps the space, and flags outside both groups are ignored.
Result Sound::SetMode(uint32_t mode)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        const uint32_t loops = ModeLoopOff | ModeLoopNormal | ModeLoopBidi;
        if ((mode & loops) != 0)
            s.mode = (s.mode & ~loops) | (mode & loops);
        if ((mode & (Mode2D | Mode3D)) != 0)
            s.mode = (s.mode & ~uint32_t(Mode2D | Mode3D)) | (mode & (Mode2D | Mode3D));
        return ResultOk;
    });
}

// Includes the loop and space flags filled in at creation when the caller named none.
Result Sound::GetMode(uint32_t* mode) const
{
    if (mode == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        *mode = s.mode;
        return ResultOk;
    });
}

Result Sound::Release()
{
    return WithSound(m_Id, [&](SystemState& s, SoundRecord& sound, auto& held) {
        // Plays no more (PlaySound refuses it); its channels end first (their callbacks may
        // release more, this sound included).
        sound.releasing = true;
        for (bool again = true; again;)
        {
            again = false;
            for (int i = 0; i < s.maxChannels; ++i)
            {
                ChannelRecord* channel = &s.channels[i];
                // A channel already ending is passed over: its end callback may be the very caller
                // of this Release, and ending it again would recurse.
                if (channel->generation != 0 && channel->sound == &sound && !channel->ending)
                {
                    // The callback may change the channel table or release this sound, so the scan
                    // starts over until a full pass finds nothing to end.
                    EndChannel(s, held, channel);
                    again = true;
                }
            }
        }
        // Only the address of the record is compared, as a nested Release may already have given
        // it up.
        if (s.sounds.Find(m_Id) != &sound)
            return ResultOk; // released from inside a callback
        // A channel whose end callback released its sound stops reading it in this same batch.
        for (int i = 0; i < s.maxChannels; ++i)
            if (s.channels[i].sound == &sound)
            {
                // The mixer learns of the stop through the command queue; clearing the pointers
                // here only cuts the channel's own ties to the sound and its voice.
                Command stop(CommandKind::ChannelStop);
                stop.channel = &s.channels[i];
                s.Push(stop);
                s.channels[i].sound = nullptr;
                if (s.channels[i].voice != nullptr)
                {
                    CancelVoice(s, s.channels[i].voice);
                    s.channels[i].voice = nullptr;
                }
            }
        // Off the table before the lock is released, so no other thread can find the sound during
        // the wait.
        s.sounds.Remove(&sound);
        // The loader may be reading its bytes (an open or a voice's fill): the record goes once
        // it has left them, and nothing queued for it runs.
        const HandleId id = m_Id;
        // Waiting with the lock held would block a loader, or a file hook it is running, that
        // needs the lock before it can leave.
        held.unlock();
        CancelOpens(s, id);
        WaitForLoaderToLeave(s, id);
        held.lock();
        // Samples may still be in use by a mix under way, so a running system retires the record
        // rather than freeing it at once. The state is read again because the lock was released
        // during the wait.
        if (s.initialized)
            s.Retire(RetiredKind::Sound, &sound);
        else
            FreeSound(&sound); // closed meanwhile: no mixer reads it
        return ResultOk;
    });
}
} // namespace AudioKit
