// The kit's callbacks into the engine: memory under the audio labels, files through the
// virtual file system (local files and a "res:" handler, read by the kit itself), the rolloff
// and the renderer output plug-in.
#include "Modules/Audio/Public/AudioKitCallbacks.h"

#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>
#include <fstream>

namespace
{
// A 16-bit mono WAV of frames samples at 8 kHz, sample i = i.
std::string SmallWav(uint16_t frames)
{
    std::string bytes;
    // Writes the low n bytes of v, lowest first, as WAV requires: 8000 in 4 bytes becomes 40 1F 00
    // 00 in hex.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(char(v >> (8 * i)));
    };
    bytes += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. 400 frames give 836 here and 844 bytes in
    // all.
    put(36 + frames * 2u, 4);
    bytes += "WAVEfmt ";
    // Format chunk: 16 bytes long, PCM, one channel, 8000 samples a second, 16000 bytes a second
    // (8000 * 2), 2 bytes per frame, 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    bytes += "data";
    put(frames * 2u, 4);
    for (uint16_t i = 0; i < frames; ++i)
        put(i, 2);
    return bytes;
}

class AudioKitFileHookTests : public FileSystemTest
{
};
} // namespace

TEST(AudioKitMemoryHookTests, LabelsByKitMemoryTypeAndAlignment)
{
    // 3 is included because it combines the bits of 1 and 2: it must still be charged to the
    // catch-all label.
    const std::pair<uint32_t, MemLabelIdentifier> cases[] = { { 1, kMemFMODStreamFileId }, { 2, kMemFMODStreamDecodeId }, { 4, kMemFMODSampleId },
                                                              { 8, kMemFMODOtherId }, { 0, kMemFMODOtherId }, { 3, kMemFMODOtherId } };
    for (const auto& [type, label] : cases)
    {
        EXPECT_EQ(label, AudioKitMemoryLabel(type).identifier) << type;
        void* block = AudioKitAllocate(40, type);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        std::memset(block, 0x5A, 40);
        void* grown = AudioKitReallocate(block, 4000, type);
        ASSERT_NE(nullptr, grown);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 16);
        // Index 39 is the last byte written, so growing the block has to carry over the old
        // contents to their end.
        EXPECT_EQ(0x5A, static_cast<unsigned char*>(grown)[39]);
        // Only grown is freed: the reallocation took over the old block, whose pointer must not be
        // used again.
        AudioKitFree(grown, type);
    }
}

TEST_F(AudioKitFileHookTests, OpenReadSeekAndCloseALocalFile)
{
    const std::string path = m_Scratch.Path() + "/clip.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the hook opens it.
    std::ofstream(path, std::ios::binary) << "0123456789";
    uint32_t size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioKit::ResultOk, AudioKitFileOpen(path.c_str(), &size, &handle, nullptr));
    EXPECT_EQ(10u, size);
    char buffer[16] = {};
    uint32_t read = 0;
    EXPECT_EQ(AudioKit::ResultOk, AudioKitFileRead(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(0, std::memcmp(buffer, "0123", 4));
    EXPECT_EQ(AudioKit::ResultOk, AudioKitFileSeek(handle, 8, nullptr));
    // Only "89" is left after position 8: a short read still delivers its bytes along with the
    // end-of-data code.
    EXPECT_EQ(AudioKit::ResultFileEndOfData, AudioKitFileRead(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(0, std::memcmp(buffer, "89", 2));
    // The position now stands at 10, so nothing is left and the count must be written as 0,
    // replacing the 2 of the read before.
    EXPECT_EQ(AudioKit::ResultFileEndOfData, AudioKitFileRead(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(AudioKit::ResultFileBad, AudioKitFileSeek(handle, 11, nullptr)) << "past the end";
    // 10 is the file's size and the largest position accepted, one below the refused 11.
    EXPECT_EQ(AudioKit::ResultOk, AudioKitFileSeek(handle, 10, nullptr));
    EXPECT_EQ(AudioKit::ResultOk, AudioKitFileClose(handle, nullptr));
}

TEST_F(AudioKitFileHookTests, KitCodesForMissingFilesAndHandles)
{
    uint32_t size = 7;
    void* handle = nullptr;
    EXPECT_EQ(AudioKit::ResultFileNotFound, AudioKitFileOpen((m_Scratch.Path() + "/missing.wav").c_str(), &size, &handle, nullptr));
    // Still null, because open writes the handle only on success.
    EXPECT_EQ(nullptr, handle);
    char buffer[4];
    // Starts at a value other than 0, so the check below proves that the read clears the count
    // even when it refuses the handle.
    uint32_t read = 9;
    EXPECT_EQ(AudioKit::ResultFileHandle, AudioKitFileRead(nullptr, buffer, 4, &read, nullptr));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(AudioKit::ResultFileHandle, AudioKitFileSeek(nullptr, 0, nullptr));
    // Close reports a null handle with a different code from read and seek.
    EXPECT_EQ(AudioKit::ResultFileBad, AudioKitFileClose(nullptr, nullptr));
}

TEST_F(AudioKitFileHookTests, AResourcePathIsReadByTheKitThroughTheFileSystem)
{
    ScriptedHandler catalog("Catalog", "res:");
    catalog.files["res:clip.wav"] = SmallWav(400);
    ASSERT_TRUE(GetFileSystem()->MountHandler(&catalog));

    AudioKit::System* system = nullptr;
    ASSERT_EQ(AudioKit::ResultOk, AudioKit::CreateSystem(&system));
    // The hooks go in before any sound is created, so that CreateSound opens its path through
    // them.
    ASSERT_EQ(AudioKit::ResultOk, system->SetFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek, -1));
    ASSERT_EQ(AudioKit::ResultOk, system->SetOutput(AudioKit::OutputMemory));
    ASSERT_EQ(AudioKit::ResultOk, system->Init(8, 0, nullptr));
    AudioKit::Sound sound;
    ASSERT_EQ(AudioKit::ResultOk, system->CreateSound("res:clip.wav", AudioKit::ModeCreateSample, nullptr, &sound));
    uint32_t frames = 0;
    EXPECT_EQ(AudioKit::ResultOk, sound.GetLength(&frames, AudioKit::TimeUnitPcm));
    // The length comes from the WAV header, so 400 shows that the kit parsed bytes supplied by the
    // scripted handler.
    EXPECT_EQ(400u, frames);
    // Only a lower bound is checked: how often the kit opens a file while loading it is left to
    // the kit.
    EXPECT_GE(catalog.opens, 1);
    AudioKit::Sound missing;
    EXPECT_NE(AudioKit::ResultOk, system->CreateSound("res:none.wav", AudioKit::ModeCreateSample, nullptr, &missing));
    // The system is released while the handler is still mounted, and the handler is unmounted
    // before the local catalog goes out of scope, so neither is left using something already gone.
    EXPECT_EQ(AudioKit::ResultOk, system->Release());
    GetFileSystem()->UnmountHandler(&catalog);
}

TEST(AudioKitRendererTests, RolloffAndTheRendererPlugin)
{
    EXPECT_EQ(1.0f, AudioKitRolloff(AudioKit::Channel(), 0.0f));
    // A very large distance must give the same factor as 0, since the callback ignores both
    // arguments.
    EXPECT_EQ(1.0f, AudioKitRolloff(AudioKit::Channel(), 1e6f));
    const AudioKit::OutputPluginDescription& plugin = RendererOutputPlugin();
    EXPECT_STREQ("TrelmAudioRenderer", plugin.name);
    int count = 0;
    // The null first argument is harmless in these three calls: the plug-in's functions leave it
    // unnamed and unused.
    ASSERT_EQ(AudioKit::ResultOk, plugin.getNumDrivers(nullptr, &count));
    EXPECT_EQ(1, count);
    char name[64] = {};
    ASSERT_EQ(AudioKit::ResultOk, plugin.getDriverName(nullptr, 0, name, sizeof(name)));
    EXPECT_STREQ("TrelmAudioRenderer", name);
    // Starts as another format, so the check below shows that init wrote it.
    int32_t format = AudioKit::FormatNone;
    ASSERT_EQ(AudioKit::ResultOk, plugin.init(nullptr, 44100, 2, &format));
    EXPECT_EQ(AudioKit::FormatPcmFloat, format);
    // This state is shared by the whole process and keeps these values after the test ends.
    EXPECT_TRUE(GetRendererOutputState().initialized);
    EXPECT_EQ(44100, GetRendererOutputState().sampleRate);
    EXPECT_EQ(2, GetRendererOutputState().channels);
}
