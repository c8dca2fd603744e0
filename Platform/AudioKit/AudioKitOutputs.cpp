/*
 * Picks and builds the output that drives the mix, and answers which drivers each output type
 * offers. Outputs come in two kinds: pumped ones, where the caller mixes and hands frames over,
 * and paced ones, where a thread of their own mixes a block per period and passes it to Consume.
 * Both WAV outputs own a WaveFile that CreateOutput has already opened. Types not handled here go
 * to SDL, whose audio is held from the first driver query until ReleaseDriverHold.
 */
#include "Platform/AudioKit/AudioKitOutput.h"

#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitSdlOutput.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

namespace AudioKit
{
namespace
{
// Memory: the caller pumps MixFrames and reads the frames back.
class MemoryOutput final : public Output
{
public:
    Result Start() override { return ResultOk; }
    void Stop() override {}
    bool IsPumped() const override { return true; }
};

// A float WAV file written as the mix goes (our own RIFF writer: IEEE float, the sizes patched
// when the output stops).
class WaveFile
{
public:
    bool Open(const char* path, int rate, int channels)
    {
        m_File = std::fopen(path, "wb");
        m_Channels = channels;
        m_Rate = rate;
        return m_File != nullptr && WriteHeader();
    }
    bool Write(const float* frames, uint32_t count)
    {
        if (m_File == nullptr)
            return false;
        // Counts are in frames, so 1024 stereo frames make 1024 * 2 * 4 = 8192 bytes; the 64-bit
        // product can't wrap before the limit check.
        const uint64_t bytes = uint64_t(count) * uint64_t(m_Channels) * sizeof(float);
        if (m_DataBytes + bytes > kMaxDataBytes)
            return false;
        if (std::fwrite(frames, 1, size_t(bytes), m_File) != bytes)
            return false;
        m_DataBytes += bytes;
        return true;
    }
    bool Close()
    {
        if (m_File == nullptr)
            return true;
        bool ok = WriteHeader() && std::fclose(m_File) == 0;
        m_File = nullptr;
        return ok;
    }
    ~WaveFile() { Close(); }

private:
    // The header's sizes are 32-bit and the RIFF size is 36 more than the data size, so the limit
    // leaves room for that sum.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 64;

    // Little-endian whatever the host: 48000 (0xBB80) through Put32 becomes 80 BB 00 00.
    static void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
    static void Put32(uint8_t* p, uint32_t v) { Put16(p, v), Put16(p + 2, v >> 16); }

    // Runs once at opening with a data size of 0 to reserve the 44 bytes, and again at closing
    // with the final size.
    bool WriteHeader()
    {
        uint8_t h[44];
        std::memcpy(h, "RIFF", 4);
        Put32(h + 4, uint32_t(36 + m_DataBytes));
        std::memcpy(h + 8, "WAVEfmt ", 8);
        Put32(h + 16, 16);
        Put16(h + 20, 3); // IEEE float
        Put16(h + 22, uint32_t(m_Channels));
        Put32(h + 24, uint32_t(m_Rate));
        Put32(h + 28, uint32_t(m_Rate * m_Channels * 4));
        Put16(h + 32, uint32_t(m_Channels * 4));
        Put16(h + 34, 32);
        std::memcpy(h + 36, "data", 4);
        Put32(h + 40, uint32_t(m_DataBytes));
        // At opening this is 0 and the position stays just after the header, where the samples
        // begin; later the old position is restored.
        long at = std::ftell(m_File);
        bool ok = std::fseek(m_File, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof(h), m_File) == sizeof(h);
        if (at > 0)
            ok = ok && std::fseek(m_File, at, SEEK_SET) == 0;
        return ok;
    }

    std::FILE* m_File = nullptr;
    int m_Channels = 2;
    int m_Rate = 48000;
    uint64_t m_DataBytes = 0;
};

// A thread that mixes one block per block period of wall time, then hands the block on.
class PacedOutput : public Output
{
public:
    explicit PacedOutput(SystemState& system) : m_System(system) {}
    ~PacedOutput() override { Stop(); }

    Result Start() override
    {
        // Sized only here, while Run reads blockLength afresh for every block, so the block length
        // and channel count must not grow while the thread runs.
        m_Block.assign(size_t(m_System.blockLength) * size_t(m_System.outputChannels), 0.0f);
        m_Stop = false;
        m_Thread = std::thread([this] { Run(); });
        return ResultOk;
    }

    void Stop() override
    {
        // Makes a repeated Stop harmless, which the destructors rely on: a derived one stops the
        // thread first, then the base one calls Stop again.
        if (!m_Thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> held(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }

protected:
    // Called on the paced thread without m_Mutex held; the buffer is reused for the next block, so
    // an override must finish with the frames before it returns.
    virtual void Consume(const float*, uint32_t) {}

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(m_System.blockLength) / double(m_System.sampleRate)));
        // The first deadline is already due, so the first block is mixed at once. At 1024 frames
        // and 48000 Hz the following ones are about 21.3 ms apart.
        auto next = Clock::now();
        std::unique_lock<std::mutex> held(m_Mutex);
        // False means the deadline passed with no stop asked, so a block is due; true ends the
        // thread, even in the middle of a wait.
        while (!m_Wake.wait_until(held, next, [this] { return m_Stop; }))
        {
            // Unlocked while mixing so that Stop can set its flag meanwhile; its join still waits
            // for the current block to finish.
            held.unlock();
            MixInto(m_System, m_Block.data(), m_System.blockLength);
            Consume(m_Block.data(), m_System.blockLength);
            held.lock();
            next += period;
            // After a stall, go on from now instead of racing to catch up.
            if (Clock::now() - next > 8 * period)
                next = Clock::now();
        }
    }

    SystemState& m_System;
    KitVector<float> m_Block;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
};

// Keeps the empty Consume: the mix advances in real time and its frames are dropped.
class NoSoundOutput final : public PacedOutput
{
public:
    using PacedOutput::PacedOutput;
};

class PacedWaveOutput final : public PacedOutput
{
public:
    PacedWaveOutput(SystemState& system, WaveFile* file) : PacedOutput(system), m_File(file) {}
    ~PacedWaveOutput() override
    {
        // The thread must be joined before the file goes, because Consume writes to it; the base
        // destructor's Stop would come too late.
        Stop();
        KitDelete(m_File);
    }

protected:
    void Consume(const float* frames, uint32_t count) override { m_File->Write(frames, count); }

private:
    WaveFile* m_File;
};

class PumpedWaveOutput final : public Output
{
public:
    explicit PumpedWaveOutput(WaveFile* file) : m_File(file) {}
    ~PumpedWaveOutput() override { KitDelete(m_File); }
    Result Start() override { return ResultOk; }
    // After this the file refuses writes, so TakeFrames answers ResultFileBad.
    void Stop() override { m_File->Close(); }
    bool IsPumped() const override { return true; }
    Result TakeFrames(const float* frames, uint32_t count) override { return m_File->Write(frames, count) ? ResultOk : ResultFileBad; }

private:
    WaveFile* m_File;
};

const char* SingleDriverName(int32_t type)
{
    switch (type)
    {
    case OutputNoSound:
        return "No sound";
    case OutputMemory:
        return "Memory";
    case OutputWaveFile:
        return "WAV file";
    default:
        return nullptr;
    }
}
} // namespace

// The name must not be null. Bytes are hashed as unsigned, so the signedness of char doesn't
// change the id.
Guid DriverIdFromName(const char* name)
{
    // Two 64-bit FNV-1a hashes with different offsets: stable across runs for one name.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (const char* p = name; *p != '\0'; ++p)
    {
        a = (a ^ uint8_t(*p)) * 0x100000001b3ull;
        b = (b ^ uint8_t(*p)) * 0x100000001b3ull;
    }
    Guid id;
    std::memcpy(id.bytes, &a, 8);
    std::memcpy(id.bytes + 8, &b, 8);
    return id;
}

namespace
{
void HoldSdlAudio(SystemState& system)
{
    // Only the call that turns the flag from false to true takes the hold; if that fails the flag
    // is cleared, so the next query tries again.
    if (!system.sdlAudioHeld.exchange(true) && !SdlAudioHold())
        system.sdlAudioHeld = false;
}
} // namespace

int OutputDriverCount(SystemState& system, int32_t type)
{
    int testDrivers = 0;
    if (type == OutputMemory && TestHooks::MemoryDriverCount(&testDrivers))
        return testDrivers;
    if (SingleDriverName(type) != nullptr)
        return 1;
    HoldSdlAudio(system);
    return SdlDriverCount();
}

void ReleaseDriverHold(SystemState& system)
{
    // The exchange lets go once per hold, however often this is called.
    if (system.sdlAudioHeld.exchange(false))
        SdlAudioLetGo();
}

bool OutputDriverInfo(SystemState& system, int32_t type, int index, DriverInfo* info)
{
    int testDrivers = 0;
    if (type == OutputMemory && TestHooks::MemoryDriverCount(&testDrivers))
    {
        if (!TestHooks::MemoryDriverInfo(index, info->name, int(sizeof(info->name)), &info->rate, &info->speakerMode))
            return false;
        info->id = DriverIdFromName(info->name);
        return true;
    }
    if (const char* name = SingleDriverName(type))
    {
        // These types have one driver, so index 0 is the only valid one; rate and speakerMode are
        // left as the caller set them.
        if (index != 0)
            return false;
        std::snprintf(info->name, sizeof(info->name), "%s", name);
        info->id = DriverIdFromName(name);
        return true;
    }
    HoldSdlAudio(system);
    return SdlDriverInfo(index, info);
}

Output* CreateOutput(SystemState& system, int32_t type, int driver, Result* result)
{
    *result = ResultOk;
    switch (type)
    {
    case OutputMemory:
        return KitNew<MemoryOutput>();
    case OutputNoSound:
        return KitNew<NoSoundOutput>(system);
    case OutputWaveFile:
    {
        WaveFile* file = KitNew<WaveFile>();
        // Opening here makes a bad path fail at creation with ResultOutputInit, before Start.
        if (file == nullptr || !file->Open(system.outputPath, system.sampleRate, system.outputChannels))
        {
            KitDelete(file);
            *result = ResultOutputInit;
            return nullptr;
        }
        if (system.outputPaced)
            return KitNew<PacedWaveOutput>(system, file);
        return KitNew<PumpedWaveOutput>(file);
    }
    default:
        return CreateSdlOutput(system, driver, result);
    }
}

void DestroyOutput(Output* output) { KitDelete(output); }
} // namespace AudioKit
