// The game's texture call on the OpenGL ES device (the host's driver, a pbuffer context): a 4 x 4
// texture of format 32, a compressed format, without mips.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "Scripts/Engine/Core/Texture.h"

#include <gtest/gtest.h>

namespace
{
    // Holds one device and at most one texture per test; both start null, so the teardown can tell
    // how far the test got.
    class TextureGLESExportTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture may skip the test. This method must then return before it creates a
            // device, leaving m_Device null.
            GLESContextFixture::SetUp();
            if (IsSkipped())
                return;
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
        }

        void TearDown() override
        {
            // The texture goes first, while the device it was created on is still installed. gtest
            // also runs this method after a skipped or failed SetUp, hence the null checks.
            if (m_Native != nullptr)
                Object::DestroyObject(m_Native);
            if (m_Device != nullptr)
            {
                // Both device pointers are cleared before the delete, so neither is left pointing
                // at freed memory.
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
        }

        GfxDevice* m_Device = nullptr;
        Texture2D* m_Native = nullptr;
    };

    TEST_F(TextureGLESExportTests, CompressedFormatWithoutMipsIsMadeWithOrWithoutTheWarning)
    {
        constexpr int32_t kFormat = 32;
        // Support depends on the host's driver, so the expected number of warnings is taken from
        // the device rather than fixed.
        const bool sampled = ScriptingGraphicsCaps::SupportsTextureFormat(kFormat);
        TestLogCapture log;
        TrelmEngine::Texture2D* texture = TrelmEngine::Texture2D::New(4, 4, TrelmEngine::TextureFormat(kFormat), false);
        // Stored in the fixture before any check, so that TearDown destroys the texture even when
        // an assertion ends the test early.
        m_Native = static_cast<Texture2D*>(static_cast<Object*>(texture->GetNativePointer()));
        ASSERT_NE(nullptr, m_Native) << "a live texture";
        EXPECT_TRUE(TrelmEngine::Object::op_Implicit(texture));
        // The script side must still report format 32, even where the warning says the texture is
        // decompressed.
        EXPECT_EQ(TrelmEngine::TextureFormat(kFormat), texture->GetFormat());
        EXPECT_EQ(0u, m_Native->GetCreationFlags());
        EXPECT_EQ(4, texture->GetWidth());
        const std::string warning = "'TextureFormat(32)' is not supported on this platform. Decompressing texture. Use a supported format instead.";
        size_t warnings = 0;
        for (const std::string& message : log.Messages())
            warnings += message.find(warning) != std::string::npos ? 1 : 0;
        // The count must match exactly: a device without support has to warn once, so a repeated
        // warning fails as well.
        EXPECT_EQ(sampled ? 0u : 1u, warnings);
        std::printf("Texture2D(4, 4, 32, false) on %s: %s, format %d, %zu log lines\n", sampled ? "a device that samples it" : "a device that does not sample it",
                    sampled ? "no warning" : "warned", int(texture->GetFormat()), log.Count());
    }
}
