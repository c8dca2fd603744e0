// Streamed 2-D textures on the Metal device: the device makes its record of the texture on a job,
// the render thread begins the texture, a job fills it from the file's bytes and the render
// thread finishes it.

#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandIn.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // These are at file scope because the hook lambdas capture nothing and still have to return
    // them. SetUp fills both and TearDown releases them.
    MTLDevice* s_MetalDevice = nullptr;
    MTLCommandQueue* s_Queue = nullptr;

    // Runs the Metal device on top of the MTLStandIn layer, with a file of known pixels on disk. A
    // test also fails when anything was logged as an error, teardown included.
    class Texture2DMetalTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            // The capabilities are global, so they are saved before the device is created and put
            // back in TearDown; later tests then see them unchanged.
            m_Caps = GetGraphicsCaps();
            MTLStandInSetProfile(MTLStandInProfile());
            s_MetalDevice = MTLCreateSystemDefaultDevice();
            s_Queue = s_MetalDevice->newCommandQueue();
            GfxDeviceMetalPlatformHooks hooks;
            hooks.metalDevice = [] { return s_MetalDevice; };
            hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
            hooks.mainCommandQueue = [] { return s_Queue; };
            hooks.osVersion = [] { return 110000; };
            // The hooks supply the Metal device, bundle and queue, so they are installed before
            // the device is created.
            SetGfxDeviceMetalPlatformHooks(hooks);
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            // 16 bytes of header, then 256 x 256 RGBA pixels.
            m_Pixels.resize(256 * 256 * 4);
            // The factor 13 repeats every 256 bytes, and i / 1024 adds one per row of 256 x 4
            // bytes. Row 0 therefore starts with 0 and row 1 with 1, and no two rows are alike, so
            // shifted or repeated rows show.
            for (size_t i = 0; i < m_Pixels.size(); ++i)
                m_Pixels[i] = char(i * 13 + i / 1024);
            m_Scratch.Write("level.resS", std::string(16, 'h') + m_Pixels);
            m_Path = m_Scratch / "level.resS";
        }
        void TearDown() override
        {
            for (Texture2D* texture : m_Textures)
                Object::DestroyObject(texture);
            SetGfxDevice(nullptr);
            if (m_Device != nullptr)
                TRELM_DELETE(m_Device, kMemGfxDevice);
            // Work still running on the GPU may use the queue and the Metal device, so it has to
            // end before they are released.
            MTLStandInWaitForIdleGPU();
            SetGfxDeviceMetalPlatformHooks({});
            GetMetalGlobals().device.reset();
            s_Queue->release();
            s_MetalDevice->release();
            GetGraphicsCaps() = m_Caps;
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
            // Checked last, so that errors logged while the textures and the device are destroyed
            // count too.
            EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
        }
        // Points a square RGBA32 texture at the file's pixels, past the 16 header bytes. At 256 it
        // takes 256 x 256 x 4 = 262144 bytes, which is all the file holds, so a larger size would
        // ask for more than there is.
        Texture2D* MakeStreamed(int size)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture);
            EXPECT_TRUE(texture->InitTexture(size, size, 4, 0, 1, 1, nullptr));
            texture->SetIsReadable(false);
            texture->SetName("streamed");
            StreamingInfo& stream = texture->GetStreamDataForWriting();
            stream.path.assign(m_Path.c_str());
            stream.offset = 16;
            stream.size = uint32_t(size) * uint32_t(size) * 4;
            return texture;
        }

        GfxDeviceMetal* m_Device = nullptr;
        GraphicsCaps m_Caps;
        std::string m_Pixels;
        std::string m_Path;
        std::vector<Texture2D*> m_Textures;
        TestLogCapture m_Log;
        TestWatchdog m_Watchdog{"Texture2DMetalTests"};
    };
}

TEST_F(Texture2DMetalTests, AStreamedTextureIsFilledByTheDeviceOffTheRenderThread)
{
    Texture2D* texture = MakeStreamed(256);
    texture->AwakeFromLoadThreaded();
    // The handle shows that the threaded step queued a request, so the pixels below come from the
    // asynchronous path.
    ASSERT_FALSE(texture->GetAsyncUploadHandle().IsNull());
    EXPECT_TRUE(texture->UploadFromStreamData());
    const MetalTextureEntry* entry = m_Device->GetTextures().Find(texture->GetTextureID());
    ASSERT_NE(nullptr, entry);
    ASSERT_NE(nullptr, entry->texture);
    // The test's own thread acts as the render thread, so the texture must have been created on
    // it, while the fill must carry another thread's id.
    EXPECT_EQ(std::this_thread::get_id(), entry->texture->standInCreationThread()) << "begun on the render thread";
    EXPECT_NE(std::this_thread::get_id(), entry->texture->standInFillThread()) << "filled by a job";
    EXPECT_EQ(256u, entry->texture->width());
    const uint8_t* texels = entry->texture->standInLevelBytes(0, 0);
    // Compares all 262144 bytes of level 0; a read from the wrong offset would bring in header
    // bytes and differ.
    EXPECT_EQ(m_Pixels, std::string(reinterpret_cast<const char*>(texels), m_Pixels.size())) << "the file's pixels";
}
