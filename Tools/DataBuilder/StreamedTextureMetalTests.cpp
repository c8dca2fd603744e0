// Streamed textures written by the data builder and loaded through the persistent manager onto
// the Metal device (over the Metal stand-in): a 2-D texture is made by the device in steps
// (begun on the render thread, filled by a job, finished on the render thread), a cube map is
// uploaded whole on the render thread. Both textures hold the file's pixels.
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandIn.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureKindWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // The hooks set in SetUp are lambdas without captures, so the device and queue they hand out
    // sit at namespace scope. SetUp creates both and TearDown releases them.
    MTLDevice* s_MetalDevice = nullptr;
    MTLCommandQueue* s_Queue = nullptr;

    // The first term repeats after 256 bytes; i / 1024 adds one for each 1024 bytes, which is one
    // row of the 256-wide RGBA32 texture. With seed 1, row 0 starts with 1 and row 1 with 2, so
    // swapped or repeated rows show up in the comparison.
    std::vector<uint8_t> Pattern(size_t size, int seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 13 + i / 1024 + seed);
        return bytes;
    }

    class StreamedTextureMetalTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            SetPersistentManager(&m_Manager);
            // Copied before the device is created, so that TearDown can put back the caps as they
            // were, whatever is written to them in between.
            m_Caps = GetGraphicsCaps();
            MTLStandInSetProfile(MTLStandInProfile());
            s_MetalDevice = MTLCreateSystemDefaultDevice();
            s_Queue = s_MetalDevice->newCommandQueue();
            GfxDeviceMetalPlatformHooks hooks;
            hooks.metalDevice = [] { return s_MetalDevice; };
            hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
            hooks.mainCommandQueue = [] { return s_Queue; };
            hooks.osVersion = [] { return 110000; };
            SetGfxDeviceMetalPlatformHooks(hooks);
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
        }
        // Runs in reverse of SetUp: the loaded objects go while the device is still set, then the
        // device, and the hooks, queue and Metal device it was built on come last. gtest calls
        // this even when the assertion in SetUp failed.
        void TearDown() override
        {
            // m_Loaded starts out as zeros, so an id may have no object behind it when a load went
            // wrong; those are skipped.
            for (int32_t id : m_Loaded)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            SetGfxDevice(nullptr);
            // Null when SetUp stopped at its assertion.
            if (m_Device != nullptr)
                TRELM_DELETE(m_Device, kMemGfxDevice);
            MTLStandInWaitForIdleGPU();
            SetGfxDeviceMetalPlatformHooks({});
            GetMetalGlobals().device.reset();
            s_Queue->release();
            s_MetalDevice->release();
            GetGraphicsCaps() = m_Caps;
            SetPersistentManager(nullptr);
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
            // Checked last, so that an error logged during the teardown above also fails the test.
            // Comparing with an empty list prints the messages themselves.
            EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
        }

        // The textures written as "level0" (pixels in "level0.resS"), read on a loader thread as
        // the player's preload does and integrated here, on the device's thread.
        std::vector<Texture*> WriteAndLoad(Texture2DWriter& resources, const std::vector<Texture*>& written)
        {
            // This has to be the path the Texture2DWriter was constructed with, since the streamed
            // textures store that one and are loaded from it.
            EXPECT_TRUE(resources.WriteResourceFile((m_Scratch / "level0.resS").c_str()));
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            for (Texture* texture : written)
                writer.AddObject(*texture);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
            // The originals are destroyed before the load, so what is found afterwards comes from
            // the files. The caller's pointers to them dangle from here on.
            for (Texture* texture : written)
                Object::DestroyObject(texture);
            // The load gets a raw pointer to the ids, so there must be one slot for each written
            // object before the thread starts.
            m_Loaded.assign(written.size(), 0);
            const std::string level = (m_Scratch / "level0").c_str();
            std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, m_Loaded.data(), -1, 0, 0); });
            // The lambda captures locals by reference and fills m_Loaded, so the thread has to end
            // before the ids are read.
            loader.join();
            m_Manager.IntegrateAllQueuedObjects();
            std::vector<Texture*> loaded;
            // An id without an object, or with one that is no Texture, gives a null entry; the
            // list keeps its length and the test checks the entries.
            for (int32_t id : m_Loaded)
                loaded.push_back(dynamic_cast<Texture*>(Object::IDToPointer(id)));
            return loaded;
        }

        // Goes from the engine's texture id to the Metal texture through the device's own table;
        // null when the device has no entry for that id.
        MTLTexture* DeviceTexture(const Texture& texture) const
        {
            const MetalTextureEntry* entry = m_Device->GetTextures().Find(texture.GetTextureID());
            return entry != nullptr ? entry->texture : nullptr;
        }

        PathNamePersistentManager m_Manager;
        GfxDeviceMetal* m_Device = nullptr;
        GraphicsCaps m_Caps;
        // Ids rather than pointers, so that TearDown can ask whether an object still exists.
        std::vector<int32_t> m_Loaded;
        TestLogCapture m_Log;
        TestWatchdog m_Watchdog{"StreamedTextureMetalTests"};
    };
}

TEST_F(StreamedTextureMetalTests, A2DTextureIsFilledOnAJobAndACubeMapIsNotStaged)
{
    Texture2DWriter resources((m_Scratch / "level0.resS").c_str());
    std::string error;
    Texture2DDef flat;
    flat.name = "streamed";
    flat.width = flat.height = 256;
    flat.streamed = true;
    const std::vector<uint8_t> flatPixels = Pattern(256 * 256 * 4, 1);
    Texture* flatTexture = resources.AddTexture(flat, flatPixels, &error);
    ASSERT_NE(nullptr, flatTexture) << error;
    TextureKindDef cubeDef;
    cubeDef.name = "cube";
    cubeDef.width = 8;
    cubeDef.streamed = true;
    // Six faces of 8 x 8 RGBA32 texels, 256 bytes each, back to back: 1536 bytes.
    const std::vector<uint8_t> cubePixels = Pattern(6 * 8 * 8 * 4, 2);
    Texture* cube = AddCubemap(resources, cubeDef, cubePixels, &error);
    ASSERT_NE(nullptr, cube) << error;

    const std::vector<Texture*> loaded = WriteAndLoad(resources, {flatTexture, cube});
    ASSERT_EQ(2u, loaded.size());
    ASSERT_NE(nullptr, dynamic_cast<Texture2D*>(loaded[0]));
    ASSERT_NE(nullptr, dynamic_cast<Cubemap*>(loaded[1]));
    // WriteAndLoad integrated the objects on this thread, which makes it the render thread for the
    // checks below.
    const std::thread::id renderThread = std::this_thread::get_id();

    MTLTexture* made = DeviceTexture(*loaded[0]);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(renderThread, made->standInCreationThread()) << "begun on the render thread";
    // A default id stands for no thread at all. Without this check, a texture that was never
    // filled would pass the next one.
    EXPECT_NE(std::thread::id(), made->standInFillThread());
    EXPECT_NE(renderThread, made->standInFillThread()) << "filled by a job";
    EXPECT_EQ(MTLTextureType2D, made->textureType());
    EXPECT_EQ(256u, made->width());
    EXPECT_EQ(flatPixels, std::vector<uint8_t>(made->standInLevelBytes(0, 0), made->standInLevelBytes(0, 0) + flatPixels.size()));

    MTLTexture* cubeTexture = DeviceTexture(*loaded[1]);
    ASSERT_NE(nullptr, cubeTexture);
    EXPECT_EQ(MTLTextureTypeCube, cubeTexture->textureType());
    EXPECT_EQ(renderThread, cubeTexture->standInCreationThread());
    EXPECT_EQ(renderThread, cubeTexture->standInFillThread()) << "a cube map is uploaded whole";
    // Face n covers bytes n * 256 up to (n + 1) * 256 of the source, so face 2 is compared with
    // bytes 512 to 767.
    for (NSUInteger face = 0; face < 6; ++face)
    {
        const uint8_t* texels = cubeTexture->standInLevelBytes(0, face);
        EXPECT_EQ(std::vector<uint8_t>(cubePixels.begin() + face * 256, cubePixels.begin() + (face + 1) * 256), std::vector<uint8_t>(texels, texels + 256)) << face;
    }
}
