// Texture sampler settings: the stored form and its version-1 wrap, the clamps, and the device
// parameters after the filter, wrap and anisotropy fallbacks.
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Device capabilities and anisotropy limits are global, so the fixture puts back what its
    // tests change, even when an assertion ends a test early.
    class TextureSettingsTests : public ::testing::Test
    {
    protected:
        TextureSettingsTests()
            : m_Caps(GetGraphicsCaps())
        {
            // Gives the tests known limits, whatever ran earlier in the process.
            TextureSettings::SetAnisoLimits(1, 16);
        }
        ~TextureSettingsTests() override
        {
            // Covers the two capabilities that several tests alter. A test that changes another
            // one, such as formatCaps, has to restore it itself.
            GetGraphicsCaps().npotSupport = m_Caps.npotSupport;
            GetGraphicsCaps().hasMirrorOnceWrap = m_Caps.hasMirrorOnceWrap;
            TextureSettings::SetAnisoLimits(1, 16);
        }

        GraphicsCaps m_Caps;
    };

    // Writes a version 1 record: the same type name as TextureSettings, but a single wrap and
    // neither anisotropy nor mip bias.
    struct Version1TextureSettings
    {
        int32_t filter = 2;
        int32_t wrap = 1;

        static const char* GetTypeString() { return "GLTextureSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(filter, "m_FilterMode");
            transfer.Transfer(wrap, "m_WrapMode");
        }
    };
}

TEST_F(TextureSettingsTests, TheStoredFormReadsBackAndVersion1SetsEveryWrap)
{
    TextureSettings source;
    // Values differ from the defaults, and just V gets a new wrap, so a field that is skipped or
    // swapped with its neighbour shows.
    source.m_FilterMode = 2;
    source.m_Aniso = 8;
    source.m_MipBias = -0.5f;
    source.m_WrapV = 3;
    Stored stored = Store(source);
    // Six fields of 4 bytes each.
    EXPECT_EQ(24u, stored.bytes.size());
    // Both readers must agree on current data: the stream by position, the checked one through the
    // stored tree.
    for (bool checked : { false, true })
    {
        TextureSettings read;
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(2, read.m_FilterMode);
        EXPECT_EQ(8, read.m_Aniso);
        EXPECT_EQ(-0.5f, read.m_MipBias);
        EXPECT_EQ(0, read.m_WrapU);
        EXPECT_EQ(3, read.m_WrapV);
    }

    Version1TextureSettings old;
    Stored oldStored = Store(old);
    TextureSettings fromOld;
    // Read with the checked reader only, since the conversion exists just there. The single wrap 1
    // must replace the default 0 on the three axes.
    CheckedReadValue(oldStored, fromOld);
    EXPECT_EQ(2, fromOld.m_FilterMode);
    EXPECT_EQ(1, fromOld.m_WrapU);
    EXPECT_EQ(1, fromOld.m_WrapV);
    EXPECT_EQ(1, fromOld.m_WrapW);
}

TEST_F(TextureSettingsTests, TheDeviceGetsTheParametersAfterTheFallbacks)
{
    GetGraphicsCaps().hasMirrorOnceWrap = true;
    TextureSettings defaults;
    RecordingGfxDevice device;
    defaults.Apply(device, 42, 2, true, 0, 2, false);
    // The call count shows that Apply reached the device; the values are checked on a separate
    // MakeSamplerParams result below.
    EXPECT_EQ(1, device.Count("SetTextureParams"));
    const TextureSamplerParams params = defaults.MakeSamplerParams(2, true, 0, 2, false);
    EXPECT_EQ(1, params.filterMode);
    // Wraps are clamped to 0..3, so a sum of 0 means that each one is 0.
    EXPECT_EQ(0, params.wrapU + params.wrapV + params.wrapW);
    EXPECT_EQ(1, params.anisoLevel);
    EXPECT_EQ(0.0f, params.mipBias);

    TextureSettings trilinear;
    trilinear.m_FilterMode = 2;
    // Same settings, with and without mip maps: trilinear (2) drops to bilinear (1) only without
    // them.
    EXPECT_EQ(1, trilinear.MakeSamplerParams(2, false, 0, 2, false).filterMode);
    EXPECT_EQ(2, trilinear.MakeSamplerParams(2, true, 0, 2, false).filterMode);
}

TEST_F(TextureSettingsTests, AnisotropyStaysInsideTheLimits)
{
    struct Case
    {
        int filter, aniso, minimum, maximum, expected;
    };
    // In order: level within the limits, raised to the minimum, 0 ignoring the minimum, lowered to
    // the maximum, and point filtering giving 1 despite level 8.
    const Case cases[] = { { 1, 4, 1, 16, 4 }, { 1, 4, 9, 16, 9 }, { 1, 0, 9, 16, 1 }, { 1, 32, 1, 16, 16 }, { 0, 8, 1, 16, 1 } };
    for (const Case& c : cases)
    {
        TextureSettings::SetAnisoLimits(c.minimum, c.maximum);
        TextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(c.expected, settings.MakeSamplerParams(2, true, 0, 2, false).anisoLevel) << c.aniso << " " << c.minimum;
    }
    TestLogCapture log;
    // Both limits are out of range, so both errors are logged, minimum first.
    TextureSettings::SetAnisoLimits(0, 20);
    // ASSERT rather than EXPECT, because the next lines index the messages.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("gUserMinAniso < 1", log.Messages()[0]);
    EXPECT_EQ("gUserMaxAniso > 16", log.Messages()[1]);
    EXPECT_EQ(0, TextureSettings::GetUserMinAniso());
    EXPECT_EQ(20, TextureSettings::GetUserMaxAniso());
}

TEST_F(TextureSettingsTests, WrapFallbacksForRestrictedDevices)
{
    GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
    GetGraphicsCaps().hasMirrorOnceWrap = false;
    TextureSettings settings;
    settings.m_WrapU = 2;
    // A non-power-of-two 2-D texture clamps; a cube (dimension 4) keeps its wraps.
    const TextureSamplerParams npot = settings.MakeSamplerParams(2, true, 0, 2, true);
    // U was mirror and V and W repeat; the fallback sets the three to clamp alike.
    EXPECT_EQ(1, npot.wrapU);
    EXPECT_EQ(1, npot.wrapV);
    EXPECT_EQ(1, npot.wrapW);
    EXPECT_EQ(2, settings.MakeSamplerParams(4, true, 0, 2, true).wrapU);
    // Without the non-power-of-two flag the restriction does not apply, and mirror stays.
    EXPECT_EQ(2, settings.MakeSamplerParams(2, true, 0, 2, false).wrapU);

    TextureSettings mirrorOnce;
    mirrorOnce.m_WrapU = 7;  // clamped to 3 first
    TestLogCapture log;
    const TextureSamplerParams fallback = mirrorOnce.MakeSamplerParams(2, true, 0, 2, false);
    // 7 is clamped to 3 and then falls back to 2. Support is still restricted here, but the flag
    // is false, so clamping does not hide the result.
    EXPECT_EQ(2, fallback.wrapU);
    ASSERT_EQ(1u, log.Count());
    // A position of 0 means the message begins with this text; the advice after it is not
    // compared.
    EXPECT_EQ(0u, log.Messages()[0].find("Using mirror once texture wrap mode which is not supported by the platform."));

    mirrorOnce.m_FilterMode = 9;
    mirrorOnce.CheckConsistency();
    EXPECT_EQ(2, mirrorOnce.m_FilterMode);
    // m_WrapU was still 7 until CheckConsistency made it 3. The device's fallback to 2 was never
    // written back to the settings.
    EXPECT_EQ(3, mirrorOnce.m_WrapU);
}

TEST_F(TextureSettingsTests, AnUnfilterableFormatSamplesPoint)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The fixture does not restore formatCaps, so the entry is saved here and put back at the end.
    const uint32_t saved = caps.formatCaps[8];
    caps.formatCaps[8] = 0;
    TextureSettings settings;
    settings.m_FilterMode = 2;
    settings.ValidateFilterForGraphicsFormat(8);
    EXPECT_EQ(0, settings.m_FilterMode);
    // Sampled but not filtered: still point.
    caps.formatCaps[8] = 1;
    // Set again because the previous call replaced the stored filter with point.
    settings.m_FilterMode = 2;
    settings.ValidateFilterForGraphicsFormat(8);
    EXPECT_EQ(0, settings.m_FilterMode);
    // Bit 0 is sampling and bit 1 filtering; with both set the value is 3 and trilinear is kept.
    caps.formatCaps[8] = 1 | 2;
    settings.m_FilterMode = 2;
    settings.ValidateFilterForGraphicsFormat(8);
    EXPECT_EQ(2, settings.m_FilterMode);
    caps.formatCaps[8] = saved;
}
