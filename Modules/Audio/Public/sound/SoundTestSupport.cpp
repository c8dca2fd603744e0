/*
 * Starts and stops the services the sound tests run on, and makes the data they load. A test
 * writes a WAV of generated samples, passes its resource to the sound manager and pumps the
 * manager and the kit in turn. The gated file instead serves bytes from memory through kit file
 * hooks, with one lock guarding the gate and the read position, so a test can hold a load open for
 * as long as it likes.
 */
#include "Modules/Audio/Public/sound/SoundTestSupport.h"

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

TestSampleClip::TestSampleClip()
    : m_Weak(WeakPtrSharedData::Create<WeakPtr<ISampleClip>::SharedData>(kMemAudio, this))
{
}

TestSampleClip::~TestSampleClip()
{
    // The target is cleared before the reference is dropped, so others still holding the shared
    // data read null and not a dead clip.
    m_Weak->SetTarget(nullptr);
    m_Weak->Release();
}

void TestSampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    ++m_ReleaseCalls;
    if (m_Sound != nullptr && m_Sound->IsSameRecord(handle))
        m_Sound->Release();
}

void SoundTest::SetUp()
{
    AudioManagerTest::SetUp();
    CreateFileSystem();
    CreateAsyncReadManager();
    m_Audio = MakeStarted();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    m_Sounds = GetSoundManager();
    ASSERT_NE(nullptr, m_Sounds);
}

void SoundTest::TearDown()
{
    // The audio side closes first, while the read manager and file system its loads may use still
    // exist.
    AudioManagerTest::TearDown();
    DestroyAsyncReadManager();
    ReleaseFileSystem();
}

StreamedResource SoundTest::WriteWav(const char* name, const std::vector<float>& samples)
{
    std::string bytes;
    // Appends the lowest n bytes of v, lowest first, as WAV needs: put(48000, 4) gives 80 BB 00
    // 00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(char(v >> (8 * i)));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data: 9636 for 4800 samples.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(48000, 4), put(96000, 4), put(2, 2), put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (float sample : samples)
        put(uint16_t(int16_t(std::lround(sample * 32767.0f))), 2);
    StreamedResource resource;
    resource.m_Source = (m_Scratch.Path() + "/" + name).c_str();
    std::ofstream(resource.m_Source.c_str(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    resource.m_Offset = 0;
    resource.m_Size = bytes.size();
    return resource;
}

bool UpdateSoundsOnce(SoundManager* sounds)
{
    sounds->Update();
    sounds->GetSystem()->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

std::vector<float> Ramp(int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    // Runs from -0.25 at frame 0 to 0.2475 at frame 199, then starts over.
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(i % 200) / 400.0f - 0.25f;
    return samples;
}

void GatedFile::SetOpen(bool open)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Open = open;
    m_Opened.notify_all();
}

void GatedFile::InstallIn(AudioKit::CreateSoundInfo& info)
{
    info.fileOpen = &OpenHook;
    info.fileClose = &CloseHook;
    info.fileRead = &ReadHook;
    info.fileSeek = &SeekHook;
    info.userData = this;
}

AudioKit::Result GatedFile::OpenHook(const char*, uint32_t* size, void** handle, void* userData)
{
    GatedFile* file = static_cast<GatedFile*>(userData);
    *size = uint32_t(file->bytes.size());
    *handle = file;
    return AudioKit::ResultOk;
}

AudioKit::Result GatedFile::CloseHook(void*, void*)
{
    return AudioKit::ResultOk;
}

AudioKit::Result GatedFile::ReadHook(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    GatedFile* file = static_cast<GatedFile*>(handle);
    std::unique_lock<std::mutex> guard(file->m_Lock);
    // Waiting releases the lock, so SetOpen can take it to open the gate.
    file->m_Opened.wait(guard, [file] { return file->m_Open; });
    // The position is capped at the size, since a seek past the end would make the unsigned
    // subtraction wrap.
    const uint32_t available = uint32_t(file->bytes.size()) - std::min<uint32_t>(file->m_Position, uint32_t(file->bytes.size()));
    const uint32_t count = std::min(size, available);
    std::memcpy(buffer, file->bytes.data() + file->m_Position, count);
    file->m_Position += count;
    *bytesRead = count;
    return count < size ? AudioKit::ResultFileEndOfData : AudioKit::ResultOk;
}

AudioKit::Result GatedFile::SeekHook(void* handle, uint32_t position, void*)
{
    GatedFile* file = static_cast<GatedFile*>(handle);
    std::lock_guard<std::mutex> guard(file->m_Lock);
    file->m_Position = position;
    return AudioKit::ResultOk;
}
