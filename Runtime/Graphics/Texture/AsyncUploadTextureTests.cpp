// Streamed pixels of 2-D textures through the upload manager: the forced wait uploads them,
// a failed read and a failed Crunch decompression upload nothing and report failure; a
// streamed cube map skipping mips uploads each face's kept levels.

#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Gives each test a recording device, a read manager and a stream file, so an upload can be
    // followed from disk to device call. Tests build a texture, start its request with
    // AwakeFromLoadThreaded or RequestStreamedMipUpload, then force it to finish with
    // UploadFromStreamData and inspect the recorded calls.
    class AsyncUploadTextureTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            // The capabilities are global, so they are copied before the first change; TearDown
            // puts them back, which also undoes what a single test alters.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            SetGfxDevice(&m_Device);
            // Sixteen filler bytes come before the pixels 0 to 63, so a read that ignored the
            // stream offset would start with 'x'. The file is 80 bytes long, and 64 bytes read
            // from 16 end exactly at its end.
            std::string bytes(16, 'x');
            for (int i = 0; i < 64; ++i)
                bytes.push_back(char(i));
            m_Scratch.Write("level.resS", bytes);
            m_Path = m_Scratch / "level.resS";
        }
        void TearDown() override
        {
            // Textures go first, while the device and the read manager still exist, because
            // destroying one with a pending upload waits for that upload.
            for (Texture2D* texture : m_Textures)
                Object::DestroyObject(texture);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
        }
        // A non-readable 4 x 4 texture of format whose pixels are at path, offset 16.
        Texture2D* MakeStreamed(int format, const std::string& path, uint32_t size)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture);
            EXPECT_TRUE(texture->InitTexture(4, 4, format, 0, 1, 1, nullptr));
            texture->SetIsReadable(false);
            texture->SetName("streamed");
            // This fills in the record and requests nothing. size is what the record claims and
            // may differ from what the layout needs.
            StreamingInfo& stream = texture->GetStreamDataForWriting();
            stream.path.assign(path.c_str());
            stream.offset = 16;
            stream.size = size;
            return texture;
        }
        static int CountErrors(const TestLogCapture& log, const std::string& text)
        {
            int count = 0;
            // Messages and modes are parallel lists. The lowest mode bit marks an error; a message
            // without it is not counted even if its text matches.
            for (size_t i = 0; i < log.Messages().size(); ++i)
                count += (log.Modes()[i] & 1) != 0 && log.Messages()[i].find(text) != std::string::npos ? 1 : 0;
            return count;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        std::string m_Path;
        std::vector<Texture2D*> m_Textures;
        TestWatchdog m_Watchdog{"AsyncUploadTextureTests"};
    };
}

TEST_F(AsyncUploadTextureTests, TheForcedWaitUploadsTheStreamedPixels)
{
    Texture2D* texture = MakeStreamed(4, m_Path, 64);
    texture->AwakeFromLoadThreaded();
    ASSERT_FALSE(texture->GetAsyncUploadHandle().IsNull());
    m_Device.ClearCalls();
    EXPECT_TRUE(texture->UploadFromStreamData());
    EXPECT_TRUE(GetAsyncUploadManager()->IsFenceDone(texture->GetAsyncUploadHandle()));
    ASSERT_EQ(1, m_Device.Count("UploadTexture2D"));
    std::string call;
    for (const std::string& recorded : m_Device.Calls())
        if (recorded.rfind("UploadTexture2D", 0) == 0)
            call = recorded;
    // 4 x 4 RGBA32 pixels give the 64 bytes, and the 1 after the format is the number of levels.
    // The whole string is compared, so a change in any recorded argument shows up.
    EXPECT_EQ("UploadTexture2D " + std::to_string(texture->GetTextureID()) + " 2 64 4 4 " + std::to_string(int(GetGraphicsFormat(4, false))) + " 1 0 0", call);
    EXPECT_EQ(nullptr, texture->GetSharedTextureData());
}

TEST_F(AsyncUploadTextureTests, AFailedReadUploadsNothingAndReportsFailure)
{
    Texture2D* texture = MakeStreamed(4, m_Scratch / "missing.resS", 64);
    TestLogCapture log;
    texture->AwakeFromLoadThreaded();
    m_Device.ClearCalls();
    EXPECT_FALSE(texture->UploadFromStreamData());
    // A failed request must still complete its fence; otherwise a thread waiting on the handle
    // would never return.
    EXPECT_TRUE(GetAsyncUploadManager()->IsFenceDone(texture->GetAsyncUploadHandle()));
    EXPECT_EQ(0, m_Device.Count("UploadTexture2D"));
    EXPECT_EQ(1, CountErrors(log, "async texture load: failed to load streamed from "));
}

TEST_F(AsyncUploadTextureTests, CrunchDataThatCannotBeDecompressedIsNotUploaded)
{
    // Format 28 is a Crunch format, and the 32 bytes read are the values 0 to 31, which form no
    // Crunch header. The read succeeds, so the failure comes from decompression.
    Texture2D* texture = MakeStreamed(28, m_Path, 32);
    TestLogCapture log;
    texture->AwakeFromLoadThreaded();
    m_Device.ClearCalls();
    EXPECT_FALSE(texture->UploadFromStreamData());
    EXPECT_EQ(0, m_Device.Count("UploadTexture2D"));
    EXPECT_EQ(1, CountErrors(log, "Failed getting crunch texture info."));
    EXPECT_EQ(1, CountErrors(log, "DoDeCruncherJob failed."));
}

TEST_F(AsyncUploadTextureTests, WithoutARequestTheTextureHasNoData)
{
    Texture2D* texture = MakeStreamed(4, m_Path, 64);
    TestLogCapture log;
    // AwakeFromLoadThreaded was not called, so there is no request to wait for; the call must
    // return false with one error rather than block.
    EXPECT_FALSE(texture->UploadFromStreamData());
    EXPECT_EQ(1, CountErrors(log, "No texture data available. Please mark the texture readable or don't instantiate it."));
}

TEST_F(AsyncUploadTextureTests, AStreamLargerThanItsRecordIsNotRead)
{
    // 4 x 4 RGBA32 needs 64 bytes; the record claims only 32.
    Texture2D* texture = MakeStreamed(4, m_Path, 32);
    texture->AwakeFromLoadThreaded();
    EXPECT_TRUE(texture->GetAsyncUploadHandle().IsNull());

    // Skipped levels that would move the read past the 32-bit file offsets.
    Texture2D* mipped = CreateObjectFromCode<Texture2D>();
    m_Textures.push_back(mipped);
    ASSERT_TRUE(mipped->InitTexture(16, 16, 4, Texture2D::kMipChain, 1, -1, nullptr));
    mipped->SetIsReadable(false);
    StreamingInfo& stream = mipped->GetStreamDataForWriting();
    stream.path.assign(m_Path.c_str());
    // This offset is 256 bytes below 4 GiB. Skipping level 0 adds 16 x 16 x 4 = 1024 bytes, so the
    // read would start 768 bytes past what 32 bits can hold.
    stream.offset = 0xFFFFFF00u;
    // All five levels, 341 pixels or 1364 bytes, so the size matches the layout and cannot be the
    // reason for the refusal.
    stream.size = (256 + 64 + 16 + 4 + 1) * 4;
    EXPECT_FALSE(mipped->RequestStreamedMipUpload(1));
    EXPECT_TRUE(mipped->GetAsyncUploadHandle().IsNull());
}

TEST_F(AsyncUploadTextureTests, DestroyingATextureWithAPendingUploadWaitsForIt)
{
    Texture2D* texture = MakeStreamed(4, m_Path, 64);
    texture->AwakeFromLoadThreaded();
    const AsyncUploadHandle handle = texture->GetAsyncUploadHandle();
    // The test destroys the texture itself, so it leaves the list; TearDown would otherwise
    // destroy it a second time.
    m_Textures.clear();
    Object::DestroyObject(texture);
    EXPECT_TRUE(GetAsyncUploadManager()->IsFenceDone(handle));
}

TEST_F(AsyncUploadTextureTests, PixelsWantedAtTheDeviceSizeAreConvertedOnAJob)
{
    // 6 x 6 with its mips on a device without full non-power-of-two support: device size 8 x 8,
    // uploaded scaled under the texture's handle and unscaled (padded) under the second one.
    GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Textures.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(6, 6, 4, Texture2D::kMipChain, 1, -1, nullptr));
    // Four levels is the chain of the 8 x 8 device size: 8, 4, 2, 1. Halving 6 gives 6, 3, 1, so
    // the stored data repeats a 1 x 1 level.
    ASSERT_EQ(4, texture->GetMipmapCount());
    // 47 pixels, or 188 bytes. They start at the beginning of this file, so no offset is set
    // below.
    const uint32_t size = uint32_t((36 + 9 + 1 + 1) * 4);
    m_Scratch.Write("mips.resS", std::string(size, char(0x5A)));
    texture->SetIsReadable(false);
    StreamingInfo& stream = texture->GetStreamDataForWriting();
    const std::string path = m_Scratch / "mips.resS";
    stream.path.assign(path.c_str());
    stream.size = size;
    TestLogCapture log;
    texture->AwakeFromLoadThreaded();
    m_Device.ClearCalls();
    EXPECT_TRUE(texture->UploadFromStreamData());
    std::vector<std::string> uploads;
    for (const std::string& call : m_Device.Calls())
        if (call.rfind("UploadTexture2D", 0) == 0)
            uploads.push_back(call);
    ASSERT_EQ(2u, uploads.size());
    // The device-size chain is 85 pixels, or 340 bytes, against the 188 in the file, which shows
    // that converted pixels are uploaded and not the stored ones.
    const std::string deviceSized = " 2 " + std::to_string((64 + 16 + 4 + 1) * 4) + " 8 8 ";
    EXPECT_EQ(0u, uploads[0].find("UploadTexture2D " + std::to_string(texture->GetTextureID()) + deviceSized)) << uploads[0];
    EXPECT_EQ(0u, uploads[1].find("UploadTexture2D " + std::to_string(texture->GetUnscaledTextureID()) + deviceSized)) << uploads[1];
    EXPECT_EQ(0, CountErrors(log, ""));
}

// A streamed-mip request replaces a pending one only after finishing it: the first request's
// callbacks never outlive the handle the texture can wait on.
TEST_F(AsyncUploadTextureTests, StreamedMipRequestsFinishThePendingOneAndSkipTopLevels)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Textures.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(16, 16, 4, Texture2D::kMipChain, 1, -1, nullptr));
    ASSERT_EQ(5, texture->GetMipmapCount());
    const uint32_t size = uint32_t((256 + 64 + 16 + 4 + 1) * 4);
    m_Scratch.Write("mips16.resS", std::string(size, char(0x33)));
    texture->SetIsReadable(false);
    StreamingInfo& stream = texture->GetStreamDataForWriting();
    const std::string path = m_Scratch / "mips16.resS";
    stream.path.assign(path.c_str());
    stream.size = size;
    EXPECT_TRUE(texture->IsStreamedUploadDone()); // nothing requested yet

    texture->AwakeFromLoadThreaded();
    const AsyncUploadHandle first = texture->GetAsyncUploadHandle();
    EXPECT_FALSE(texture->IsStreamedUploadDone()); // queued before any time-sliced update
    m_Device.ClearCalls();
    // Runs the pending request to its end before queueing the new one, so the full upload is
    // already recorded when this returns.
    ASSERT_TRUE(texture->RequestStreamedMipUpload(1));
    EXPECT_TRUE(GetAsyncUploadManager()->IsFenceDone(first));
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D")); // the first request, whole
    EXPECT_TRUE(texture->UploadFromStreamData());
    EXPECT_TRUE(texture->IsStreamedUploadDone());
    std::vector<std::string> uploads;
    for (const std::string& call : m_Device.Calls())
        if (call.rfind("UploadTexture2D", 0) == 0)
            uploads.push_back(call);
    ASSERT_EQ(2u, uploads.size());
    const std::string format = std::to_string(int(GetGraphicsFormat(4, false)));
    // Skipping one level turns 16 x 16 with five levels into 8 x 8 with four, which is 85 pixels
    // or 340 bytes.
    EXPECT_NE(std::string::npos, uploads[0].find(" 16 16 " + format + " 5 ")) << uploads[0];
    EXPECT_NE(std::string::npos, uploads[1].find(" " + std::to_string((64 + 16 + 4 + 1) * 4) + " 8 8 " + format + " 4 ")) << uploads[1];

    // Negative levels skip nothing; a pending request goes with the texture.
    EXPECT_TRUE(texture->RequestStreamedMipUpload(-3));
    EXPECT_FALSE(texture->GetAsyncUploadHandle().IsNull());
}

namespace
{
    // stored with the first run of the words from replaced by to.
    bool ReplaceWords(Stored& stored, const std::vector<uint32_t>& from, const std::vector<uint32_t>& to)
    {
        // from sets the length for both sides, so to must hold at least as many words, or the copy
        // would read past its end.
        const size_t length = from.size() * 4;
        // The search moves a word at a time, so matches are found at multiples of 4 bytes. Adding
        // length to at, instead of subtracting it from the size, keeps the bound right when the
        // data is shorter than the pattern.
        for (size_t at = 0; at + length <= stored.bytes.size(); at += 4)
            if (std::memcmp(stored.bytes.data() + at, from.data(), length) == 0)
            {
                std::memcpy(stored.bytes.data() + at, to.data(), length);
                return true;
            }
        // Nothing matched and nothing was changed. The caller asserts on this, so a changed
        // storage layout fails loudly instead of testing an unedited record.
        return false;
    }
}

// The file's length bounds the stream before anything is queued: a stream past the end of its
// file (a 16384 x 16384 layout claiming 1 GiB of an 80-byte file, one byte too far, no file) is
// refused at load with one error naming the texture and the file, and no ring is made for it.
TEST_F(AsyncUploadTextureTests, AStreamThatDoesNotFitInItsFileIsRefusedAtLoad)
{
    // 16384 x 16384 x 4 is exactly 1 GiB, so that row's layout and size agree and it fails on the
    // file length alone. 17 + 64 = 81 is one byte past the end, while 16 + 64 = 80 just fits.
    struct Row
    {
        const char* what;
        uint32_t side, offset, size;
        std::string file;
        bool fits;
    };
    // The stream that fits comes last: its read thread may still count the request pending for
    // a moment after the upload.
    const Row rows[] = {
        {"1 GiB of an 80-byte file", 16384, 16, 1u << 30, m_Path, false},
        {"one byte past the end", 4, 17, 64, m_Path, false},
        {"a missing file", 4, 16, 64, m_Scratch / "missing.resS", false},
        {"the stored stream", 4, 16, 64, m_Path, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Texture2D* source = MakeStreamed(4, row.file, 64);
        source->ReleaseTextureData(); // stored as a streamed texture is: the layout alone
        // The bad values are written into the serialized bytes, so they go through the load path
        // and not through the checks of InitTexture.
        Stored stored = StoreObject(*source);
        // Width, height and image size lie next to each other in the stored data, and so do stream
        // offset and size. For the row that fits, both replacements write the values already
        // there.
        ASSERT_TRUE(ReplaceWords(stored, {4, 4, 64}, {row.side, row.side, row.size}));
        ASSERT_TRUE(ReplaceWords(stored, {16, 64}, {row.offset, row.size}));
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        TestLogCapture log;
        CheckedReadInto(*texture, stored);
        EXPECT_EQ(row.fits ? 0 : 1, CountErrors(log, "Texture2D 'streamed': its streamed data (" + std::to_string(row.size) + " bytes at offset " +
                                                        std::to_string(row.offset) + ") does not fit in \"" + row.file + "\""));
        EXPECT_EQ(row.fits ? 0u : 1u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] + " / " + log.Messages().back() : "");
        // Refusing clears the stream path, which leaves the load below with nothing to request.
        EXPECT_EQ(row.fits, !texture->GetStreamData().path.empty());
        texture->AwakeFromLoadThreaded();
        EXPECT_EQ(row.fits, !texture->GetAsyncUploadHandle().IsNull());
        if (row.fits)
        {
            m_Device.ClearCalls();
            EXPECT_TRUE(texture->UploadFromStreamData());
        }
        else
            EXPECT_EQ(0, GetAsyncUploadManager()->GetPendingCount());
        // The ring must stay within 16 MiB in each row, so a claim of 1 GiB cannot have made it
        // grow to that size.
        EXPECT_LE(GetAsyncUploadManager()->GetRingCapacity(), 16u << 20);
    }
}

// A streamed cube map asked to skip its top level: each face's kept levels reach the device,
// face after face, at the reduced size.
TEST_F(AsyncUploadTextureTests, AStreamedCubeSkippingMipsUploadsEachFacesKeptLevels)
{
    class CubeDevice : public RecordingGfxDevice
    {
    public:
        void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override
        {
            RecordingGfxDevice::UploadTextureCube(texture, data, size, faceDataSize, faceSize, format, mipCount, flags);
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            // Copied during the call, because the recorded text does not hold the pixels and the
            // test compares them after the upload has returned.
            uploaded.assign(bytes, bytes + size);
        }
        std::vector<uint8_t> uploaded;
    };
    CubeDevice device;
    SetGfxDevice(&device);
    // 16 x 16 RGBA32 faces with three levels: 1344 bytes each, face f's bytes all f + 1.
    const uint64_t face = SharedTextureData::GetImageSize(16, 16, 4, 3);
    std::string bytes(16, 'x');
    for (int f = 0; f < 6; ++f)
        bytes.append(size_t(face), char(f + 1));
    m_Scratch.Write("cube.resS", bytes);
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, kFormatRGBA8_UNorm, Texture2D::kMipChain, nullptr, 3));
    cube->SetIsReadable(false);
    cube->ReleaseTextureData();
    StreamingInfo& stream = cube->GetStreamDataForWriting();
    const std::string path = m_Scratch / "cube.resS";
    stream.path.assign(path.c_str());
    stream.offset = 16;
    stream.size = uint32_t(face * 6);
    // The 1024-byte top level is skipped in each face separately: face f is read from 16 + f x
    // 1344 + 1024, so face 1 starts at 2384.
    ASSERT_TRUE(cube->RequestStreamedMipUpload(1));
    EXPECT_TRUE(cube->UploadFromStreamData());
    // Levels of 8 x 8 and 4 x 4 are 80 pixels, or 320 bytes per face; six faces make 1920.
    const uint64_t kept = SharedTextureData::GetImageSize(8, 8, 4, 2);
    ASSERT_EQ(1, device.Count("UploadTextureCube"));
    ASSERT_EQ(kept * 6, device.uploaded.size());
    // The value names the face it came from, so a wrong stride between faces puts another face's
    // number into the range.
    for (int f = 0; f < 6; ++f)
        for (uint64_t i = 0; i < kept; ++i)
            ASSERT_EQ(f + 1, device.uploaded[size_t(f * kept + i)]) << f << " " << i;
    for (const std::string& call : device.Calls())
        if (call.rfind("UploadTextureCube", 0) == 0)
            EXPECT_NE(std::string::npos, call.find(" " + std::to_string(kept * 6) + " " + std::to_string(kept) + " 8 ")) << call;
    // The cube map is not in m_Textures and its device is local to this test, so it is destroyed
    // here, while that device is still current.
    Object::DestroyObject(cube);
    SetGfxDevice(&m_Device);
}

// A texture the device makes itself: without staging the job does every step; staged, the
// render thread begins it (asked again while the device gives no handle), a job fills it and
// the render thread frees the handle and finishes it. A begin the device declines still
// finishes (frees) the record and reports the failure.
TEST_F(AsyncUploadTextureTests, ADeviceMadeTextureRunsItsStepsOnTheirThreads)
{
    // Plays a device that makes textures itself: its steps do no graphics work but note their name
    // and thread, so the whole sequence can be compared.
    class CreatingDevice : public RecordingGfxDevice
    {
    public:
        bool CanCreateTextureAsync(TextureID, int dimension, bool* flag) override
        {
            *flag = staged;
            return dimension == 2;
        }
        void* CreateTextureUploadRecord(TextureID, int, const void*, int, int, int, int, int) override { return Step("record", &m_Record); }
        bool CreateTextureForUploadRecord(const void*, void** out) override
        {
            Step("begin", nullptr);
            if (declineBegin)
                return false;
            *out = nullHandles-- > 0 ? nullptr : &m_Handle;
            return true;
        }
        void FillTextureUpload(void*) override { Step("fill", nullptr); }
        void FreeTextureUploadHandle(void** handle) override
        {
            // A question mark marks a handle other than the one given out, which makes the
            // comparison of steps fail.
            Step(*handle == &m_Handle ? "free" : "free?", nullptr);
            *handle = nullptr;
        }
        void FinishTextureUpload(void* record) override { Step(record == &m_Record ? "finish" : "finish?", nullptr); }

        bool staged = false;
        bool declineBegin = false;
        // How many begins give a null handle before a real one. With 2, the calls see 2, 1 and 0,
        // so the third returns the handle and three begins are recorded.
        int nullHandles = 0;
        std::vector<std::string> steps;

    private:
        void* Step(const char* name, void* answer)
        {
            // Jobs and the render thread both add steps, so the list and its order need the lock.
            std::lock_guard<std::mutex> lock(m_Mutex);
            steps.push_back(std::string(name) + (std::this_thread::get_id() == m_RenderThread ? "@render" : "@job"));
            return answer;
        }
        std::mutex m_Mutex;
        // The device is made on the test's own thread, which therefore counts as the render
        // thread; any other thread is noted as a job.
        std::thread::id m_RenderThread = std::this_thread::get_id();
        int m_Record = 0, m_Handle = 0;
    };
    struct Case
    {
        const char* name;
        bool staged, declineBegin;
        int nullHandles;
        std::vector<std::string> steps;
        bool uploaded;
    };
    // Staging moves begin and free to the render thread, while finish runs there in both modes. A
    // declined begin skips fill and free, since there is no handle to fill.
    const Case cases[] = {
        {"in one go", false, false, 0, {"record@job", "begin@job", "fill@job", "free@job", "finish@render"}, true},
        {"staged", true, false, 0, {"record@job", "begin@render", "fill@job", "free@render", "finish@render"}, true},
        {"staged, no handle at first", true, false, 2, {"record@job", "begin@render", "begin@render", "begin@render", "fill@job", "free@render", "finish@render"}, true},
        {"staged, begin declined", true, true, 0, {"record@job", "begin@render", "finish@render"}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CreatingDevice device;
        device.staged = test.staged;
        device.declineBegin = test.declineBegin;
        device.nullHandles = test.nullHandles;
        SetGfxDevice(&device);
        TestLogCapture log;
        Texture2D* texture = MakeStreamed(4, m_Path, 64);
        texture->AwakeFromLoadThreaded();
        ASSERT_FALSE(texture->GetAsyncUploadHandle().IsNull());
        // The steps marked as render run inside calls made from this thread, so forcing the upload
        // has to drive them as well as wait for the jobs.
        EXPECT_EQ(test.uploaded, texture->UploadFromStreamData());
        EXPECT_TRUE(GetAsyncUploadManager()->IsFenceDone(texture->GetAsyncUploadHandle()));
        EXPECT_EQ(test.steps, device.steps);
        EXPECT_EQ(0, device.Count("UploadTexture2D")) << "the device made it";
        EXPECT_EQ(test.uploaded ? 0 : 1, CountErrors(log, "AsyncResourceUpload failed."));
        // The texture goes while its device is still current. It was the last one added, so
        // popping it keeps TearDown from destroying it again.
        Object::DestroyObject(texture);
        m_Textures.pop_back();
        SetGfxDevice(&m_Device);
    }
}
