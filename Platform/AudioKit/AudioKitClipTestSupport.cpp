/*
 * Builds test clips and serves them as files: it makes sine samples, encodes them through
 * libsndfile into a byte array, and answers the kit's open, close, read and seek hooks from named
 * arrays. Encode lends libsndfile a memory sink, so no clip touches the disk. The hooks are static
 * and share one instance, whose lock guards the files, the call log and the hold state. That
 * instance outlives each test, so ClipFixture resets it before installing the hooks, and lets held
 * reads go before the base teardown.
 */
#include "Platform/AudioKit/AudioKitClipTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace AudioKitTest
{
using namespace AudioKit;

// Frame i, channel c sits at i * channels + c, and each channel has its own pitch, so swapped
// channels show up in a comparison. With rate 48000 and hz 12000, frame 1 of channel 0 is 16384 *
// sin(pi / 2) = 16384.
std::vector<int16_t> SineShorts(uint32_t frames, int channels, int rate, double hz)
{
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] =
                int16_t(std::lrint(16384.0 * std::sin(2.0 * M_PI * hz * double(c + 1) * double(i) / double(rate))));
    return samples;
}

// Dividing by a power of two is exact in float for every 16-bit value (16384 gives 0.5, -32768
// gives -1), which is what lets the tests compare with equality.
std::vector<float> ShortsToFloats(const std::vector<int16_t>& shorts)
{
    std::vector<float> floats(shorts.size());
    for (size_t i = 0; i < shorts.size(); ++i)
        floats[i] = float(shorts[i]) / 32768.0f;
    return floats;
}

namespace
{
struct Sink
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t SinkLength(void* user) { return sf_count_t(static_cast<Sink*>(user)->bytes.size()); }
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    sf_count_t base = whence == SEEK_CUR ? sink.position : whence == SEEK_END ? sf_count_t(sink.bytes.size()) : 0;
    sink.position = base + offset;
    return sink.position;
}
sf_count_t SinkRead(void* out, sf_count_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    sf_count_t n = std::clamp<sf_count_t>(sf_count_t(sink.bytes.size()) - sink.position, 0, count);
    std::memcpy(out, sink.bytes.data() + sink.position, size_t(n));
    sink.position += n;
    return n;
}
sf_count_t SinkWrite(const void* in, sf_count_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    // The array grows only past its end, so a header rewritten at position 0 keeps the samples
    // behind it: 44 bytes at 0 leave a size of 100 alone, 20 bytes at 90 make it 110.
    if (size_t(sink.position + count) > sink.bytes.size())
        sink.bytes.resize(size_t(sink.position + count));
    std::memcpy(sink.bytes.data() + sink.position, in, size_t(count));
    sink.position += count;
    return count;
}
sf_count_t SinkTell(void* user) { return static_cast<Sink*>(user)->position; }

template <class Write>
std::vector<uint8_t> Encode(int format, int channels, int rate, Write write, double quality)
{
    SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
    Sink sink;
    SF_INFO info = {};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr)
        throw std::runtime_error(sf_strerror(nullptr));
    // libsndfile takes the quality only before the first samples are written, so this stands ahead
    // of write.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    write(file);
    // Closing flushes the encoder and finishes the header through the sink, so the bytes are
    // complete only after it.
    sf_close(file);
    return sink.bytes;
}
} // namespace

std::vector<uint8_t> EncodeShorts(int format, int channels, int rate, const std::vector<int16_t>& samples)
{
    // sf_writef counts frames, not samples: 2000 stereo samples are 1000 frames.
    return Encode(format, channels, rate, [&](SNDFILE* f) { sf_writef_short(f, samples.data(), sf_count_t(samples.size() / size_t(channels))); }, 0.5);
}

std::vector<uint8_t> EncodeFloats(int format, int channels, int rate, const std::vector<float>& samples, double quality)
{
    return Encode(format, channels, rate, [&](SNDFILE* f) { sf_writef_float(f, samples.data(), sf_count_t(samples.size() / size_t(channels))); }, quality);
}

HookFiles& HookFiles::Instance()
{
    static HookFiles files;
    return files;
}

void HookFiles::Reset()
{
    std::lock_guard<std::mutex> held(m_Lock);
    m_Files.clear();
    m_Calls.clear();
    m_FailAt = UINT32_MAX;
    m_Open = 0;
    m_Hold = false;
    m_OnRead = nullptr;
    m_Released.notify_all();
}

void HookFiles::Hold(bool hold)
{
    std::lock_guard<std::mutex> held(m_Lock);
    m_Hold = hold;
    m_Released.notify_all();
}

void HookFiles::OnRead(std::function<void()> action)
{
    std::lock_guard<std::mutex> held(m_Lock);
    m_OnRead = std::move(action);
}

void HookFiles::Add(const std::string& name, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> held(m_Lock);
    m_Files[name] = std::move(bytes);
}

void HookFiles::FailReadsAt(uint32_t position)
{
    std::lock_guard<std::mutex> held(m_Lock);
    m_FailAt = position;
}

std::vector<FileCall> HookFiles::Calls()
{
    std::lock_guard<std::mutex> held(m_Lock);
    return m_Calls;
}

int HookFiles::OpenCount()
{
    std::lock_guard<std::mutex> held(m_Lock);
    return m_Open;
}

void HookFiles::InstallOn(System* system) { ASSERT_EQ(system->SetFileSystem(Open, Close, Read, Seek, -1), ResultOk); }

void HookFiles::InstallIn(CreateSoundInfo& info)
{
    info.fileOpen = Open;
    info.fileClose = Close;
    info.fileRead = Read;
    info.fileSeek = Seek;
}

// The attempt is logged before the lookup, so failed opens appear in Calls too, while OpenCount
// rises only on success. The handle points at the map's own vector, so the entry must stay in
// place until Close.
Result HookFiles::Open(const char* name, uint32_t* fileSize, void** handle, void*)
{
    HookFiles& self = Instance();
    std::lock_guard<std::mutex> held(self.m_Lock);
    self.m_Calls.push_back({'o', 0, 0});
    auto found = self.m_Files.find(name);
    if (found == self.m_Files.end())
        return ResultFileNotFound;
    *fileSize = uint32_t(found->second.size());
    *handle = new Handle{&found->second, 0};
    ++self.m_Open;
    return ResultOk;
}

Result HookFiles::Close(void* handle, void*)
{
    HookFiles& self = Instance();
    std::lock_guard<std::mutex> held(self.m_Lock);
    self.m_Calls.push_back({'c', 0, 0});
    delete static_cast<Handle*>(handle);
    --self.m_Open;
    return ResultOk;
}

Result HookFiles::Read(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    HookFiles& self = Instance();
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> held(self.m_Lock);
        // Copied out under the lock and run outside it, so the action may call HookFiles or the
        // kit without blocking on m_Lock.
        action = self.m_OnRead;
    }
    if (action)
        action();
    std::unique_lock<std::mutex> held(self.m_Lock);
    // The wait gives the lock up, so Hold can be called meanwhile; a held read is logged only once
    // released.
    self.m_Released.wait(held, [&] { return !self.m_Hold; });
    Handle& h = *static_cast<Handle*>(handle);
    self.m_Calls.push_back({'r', h.position, size});
    *bytesRead = 0;
    // The sum is taken in 64 bits so that it cannot wrap. With a limit of 20000, a read ending at
    // 20000 passes and one ending at 20001 fails, leaving the position where it was.
    if (uint64_t(h.position) + size > self.m_FailAt)
        return ResultFileBad;
    const uint32_t available = h.position < h.bytes->size() ? uint32_t(h.bytes->size()) - h.position : 0;
    *bytesRead = std::min(size, available);
    std::memcpy(buffer, h.bytes->data() + h.position, *bytesRead);
    h.position += *bytesRead;
    // A short read still delivers what is left: 10 asked with 4 remaining gives 4 bytes and
    // ResultFileEndOfData.
    return *bytesRead == size ? ResultOk : ResultFileEndOfData;
}

Result HookFiles::Seek(void* handle, uint32_t position, void*)
{
    HookFiles& self = Instance();
    std::lock_guard<std::mutex> held(self.m_Lock);
    self.m_Calls.push_back({'s', position, 0});
    static_cast<Handle*>(handle)->position = position;
    return ResultOk;
}
void ClipFixture::SetUp()
{
    KitFixture::SetUp();
    HookFiles::Instance().Reset();
    HookFiles::Instance().InstallOn(m_System);
}

void ClipFixture::TearDown()
{
    HookFiles::Instance().Hold(false); // held reads go before the loader stops
    HookFiles::Instance().OnRead(nullptr);
    KitFixture::TearDown();
    EXPECT_EQ(HookFiles::Instance().OpenCount(), 0) << "a file was left open";
}

std::vector<float> ClipFixture::Samples(Sound sound)
{
    uint32_t bytes = 0;
    EXPECT_EQ(sound.GetLength(&bytes, TimeUnitPcmBytes), ResultOk);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    EXPECT_EQ(sound.Lock(0, bytes, &first, &second, &firstLength, &secondLength), ResultOk);
    // Lengths are in bytes, so 8000 bytes become 2000 floats, copied before Unlock gives the range
    // back.
    std::vector<float> samples(static_cast<const float*>(first), static_cast<const float*>(first) + firstLength / sizeof(float));
    EXPECT_EQ(sound.Unlock(first, second, firstLength, secondLength), ResultOk);
    return samples;
}

Channel ClipFixture::PlayPanned(Sound sound, float pan)
{
    Channel channel = Play(sound, true);
    EXPECT_EQ(channel.SetPan(pan), ResultOk);
    EXPECT_EQ(channel.SetPaused(false), ResultOk);
    return channel;
}
} // namespace AudioKitTest
