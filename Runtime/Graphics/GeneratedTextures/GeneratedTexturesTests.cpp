// The generated textures on the recording device: formats by colour space, the contents the
// writers give (dither levels, rotation, halo, specular lookup, attenuation fallback), the
// device's built-in bindings, the default records an empty property falls back on, re-creation
// and the start-up and shut-down hooks.

#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextureWriters.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Shaders/ShaderDefaultTextures.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Kept at namespace scope because the format hook is a plain function and cannot capture a
    // test's choice. SetUp puts it back to Linear.
    ColorSpace s_ColorSpace = ColorSpace::Linear;
    ColorSpace TestColorSpace() { return s_ColorSpace; }

    // Gives each test a recording device, known caps and a colour-space hook. The caps and the
    // hook are process-wide, so TearDown puts the caps back and removes the hook and the device.
    class GeneratedTexturesTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The whole struct is copied, so a test may change any capability without restoring it
            // itself.
            m_Caps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            caps.npotSupport = NPOTSupport::kFull;
            // Makes the 16-bit formats sampleable, so that by default the attenuation and specular
            // textures take the R16 path. Tests of the 8-bit path take R16 away again.
            for (uint32_t format : {kFormatR16_UNorm, kFormatR16_SFloat, kFormatRGBA16_SFloat})
                caps.formatCaps[format] = kFormatUsageSample;
            s_ColorSpace = ColorSpace::Linear;
            SetTextureFormatHooks({&TestColorSpace});
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // References are dropped before the objects behind them are destroyed, and both happen
            // while the recording device is still installed.
            ClearGeneratedTextures();
            DestroyGenerated();
            SetGfxDevice(nullptr);
            SetTextureFormatHooks({});
            GetGraphicsCaps() = m_Caps;
        }

        // Every texture the generated set left behind (they outlive a clear by design).
        static void DestroyGenerated()
        {
            dynamic_array<Object*> textures(kMemTempAlloc);
            // Collects every live texture, not just the generated ones, so a texture a test makes
            // for itself is destroyed here too. Gathering them first keeps the destruction from
            // changing a list that is being walked.
            Object::FindObjectsOfType(Texture::GetTypeStatic(), textures);
            for (Object* texture : textures)
                Object::DestroyObject(texture);
        }

        // Goes from property name to device record to texture object, so it checks the binding and
        // not just the slot. The cast is unchecked: use it only for names bound to 2-D textures.
        // Null when nothing is bound; cube and volume tests do their own lookup with dimension 4
        // or 3.
        static Texture2D* Builtin(const char* name)
        {
            const ShaderTextureRecord* record = GetBuiltinTexture(GetPropertyId(name), 1);
            Texture* texture = record != nullptr ? Texture::FindTextureByID(TextureID(record->textureID)) : nullptr;
            return static_cast<Texture2D*>(texture);
        }

        // Reads the CPU-side copy from its first byte, so the texture must exist and still hold
        // its data.
        static const uint8_t* Bytes(Texture2D* texture) { return texture->GetSharedTextureData()->GetData(); }
        static int Format(Texture2D* texture) { return texture->GetSharedTextureData()->GetFormat(); }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
    };

    TEST_F(GeneratedTexturesTests, ColourTexturesFollowTheColourSpaceExceptTheLinearOnes)
    {
        // One built-in property with the texture expected behind it. followsColorSpace marks the
        // textures whose format changes with the colour space.
        struct Row
        {
            const char* property;
            const char* name;
            bool followsColorSpace;
            uint8_t texel[4];
        };
        // Black and red have alpha 0, not 255, so comparing all four bytes matters.
        const Row rows[] = {
            {"white", "TrelmWhite", true, {255, 255, 255, 255}},
            {"black", "TrelmBlack", true, {0, 0, 0, 0}},
            {"red", "TrelmRed", true, {255, 0, 0, 0}},
            {"grey", "TrelmGrey", true, {127, 127, 127, 127}},
            {"linearGrey", "TrelmLinearGrey", false, {127, 127, 127, 127}},
            {"bump", "TrelmNormalMap", false, {127, 127, 255, 255}},
        };
        // The second pass creates over the first without a clear in between, which also runs the
        // replacement path.
        for (ColorSpace space : {ColorSpace::Linear, ColorSpace::Gamma})
        {
            s_ColorSpace = space;
            CreateGeneratedTextures();
            for (const Row& row : rows)
            {
                SCOPED_TRACE(std::string(row.name) + (space == ColorSpace::Linear ? " linear" : " gamma"));
                Texture2D* texture = Builtin(row.property);
                ASSERT_NE(nullptr, texture);
                EXPECT_STREQ(row.name, texture->GetName());
                // Both conditions are needed: in gamma space even the colour textures are stored
                // without sRGB, and the linear grey and the normal map are so in both spaces.
                const bool srgb = row.followsColorSpace && space == ColorSpace::Linear;
                EXPECT_EQ(srgb ? 1 : 0, texture->GetStoredColorSpace());
                EXPECT_EQ(kTexFormatRGBA8, Format(texture));
                EXPECT_EQ(0, std::memcmp(row.texel, Bytes(texture), 4));
                // Texel 15, at byte 60, is the last of the 4 x 4 level; together with texel 0 it
                // shows that the fill reached both ends.
                EXPECT_EQ(0, std::memcmp(row.texel, Bytes(texture) + 15 * 4, 4));
            }
        }
        // Several properties share one texture: the binding table lists kWhite and kBlack more
        // than once, so these compare pointers, not contents.
        EXPECT_EQ(GetWhiteTexture(), Builtin("white"));
        EXPECT_EQ(GetWhiteTexture(), Builtin("trelm_ShadowMask"));
        EXPECT_EQ(GetBlackTexture(), Builtin("trelm_Lightmap"));
        EXPECT_EQ(GetBlackTexture()->GetTextureID(), GetBlackTextureID());
        // Only the red texture carries mips (4 x 4: three levels).
        EXPECT_EQ(3, Builtin("red")->GetMipmapCount());
        EXPECT_EQ(1, Builtin("white")->GetMipmapCount());
    }

    TEST_F(GeneratedTexturesTests, DitherLevelsLightTheTexelsBelowTheirThreshold)
    {
        uint8_t levels[GeneratedTextureWriters::kDitherBytes];
        GeneratedTextureWriters::FillDitherLevels(levels);
        // Returns the positions 0 to 15, counted row by row, that hold 255 in the level. Because
        // they come out in ascending order, the results can be compared with plain lists.
        auto lit = [&](int level) {
            std::vector<int> texels;
            for (int k = 0; k < 16; ++k)
                if (levels[level * 16 + k] == 255)
                    texels.push_back(k);
            return texels;
        };
        // Level 0 has no threshold below it and stays dark; level 1 lights the one texel with
        // threshold 0, which is texel 0.
        EXPECT_TRUE(lit(0).empty());
        EXPECT_EQ(std::vector<int>{0}, lit(1));
        // Thresholds 7 and 9 at level 8: the complement of level 7 (thresholds 0..6).
        EXPECT_EQ((std::vector<int>{1, 3, 4, 6, 7, 9, 11, 12, 14}), lit(8));
        // Level 15 is the complement of the empty level 0, so all 16 texels are lit.
        EXPECT_EQ(16u, lit(15).size());

        CreateGeneratedTextures();
        Texture2D* mask = Builtin("_DitherMaskLOD2D");
        ASSERT_NE(nullptr, mask);
        EXPECT_STREQ("TrelmDitherMask2D", mask->GetName());
        // 4 x 64 one-byte texels make the 256 bytes of the pattern, with level L in rows 4L to 4L
        // + 3.
        EXPECT_EQ(4, mask->GetDataWidth());
        EXPECT_EQ(64, mask->GetDataHeight());
        EXPECT_EQ(TextureSettings::kFilterPoint, mask->GetSettings().m_FilterMode);
        EXPECT_EQ(0, std::memcmp(levels, Bytes(mask), sizeof(levels)));
    }

    TEST_F(GeneratedTexturesTests, RotationHaloRampAndSpecularLookupHoldTheirValues)
    {
        // Each creation draws the rotation texels from where the generator stands.
        Random reference = GeneratedTextureWriters::RotationGenerator();
        // The reference is a copy taken before this call, so drawing from it leaves the shared
        // generator alone and repeats the first result the creation used.
        CreateGeneratedTextures();
        // The low 23 bits divided by 2^23 give a fraction in [0, 1), which is scaled to a full
        // turn in radians.
        const float angle = float(reference.Get() & 0x7FFFFF) / 8388608.0f * 6.2831853f;
        Texture2D* rotation = Builtin("trelm_RandomRotation16");
        ASSERT_NE(nullptr, rotation);
        EXPECT_EQ(16, rotation->GetDataWidth());
        // The tolerance of 1 allows for float rounding near a step; the cosine is first mapped
        // from [-1, 1] to [0, 1] and then to a byte.
        EXPECT_NEAR(int((std::cos(angle) * 0.5f + 0.5f) * 255.0f + 0.5f), Bytes(rotation)[0], 1);
        EXPECT_NEAR(int((0.5f - std::sin(angle) * 0.5f) * 255.0f + 0.5f), Bytes(rotation)[1], 1);
        EXPECT_NEAR(int((std::sin(angle) * 0.5f + 0.5f) * 255.0f + 0.5f), Bytes(rotation)[2], 1);
        // The first and fourth channels both hold the cosine and come from one draw, so they must
        // match exactly.
        EXPECT_EQ(Bytes(rotation)[0], Bytes(rotation)[3]);
        // The generator began at seed 0 and every creation so far drew one result per texel.
        Random fromZero;
        fromZero.SetSeed(0);
        const Random& now = GeneratedTextureWriters::RotationGenerator();
        int steps = 0;
        // Replays the sequence from seed 0 until the whole generator state matches. The bound of
        // 256 * 64 draws covers 64 creations; if more came before this test in the same process,
        // the states would not meet and the next check would fail.
        while (steps < 256 * 64 && std::memcmp(&fromZero, &now, sizeof(Random)) != 0)
            fromZero.Get(), ++steps;
        EXPECT_EQ(0, std::memcmp(&fromZero, &now, sizeof(Random)));
        // A creation draws 16 * 16 = 256 results, so the distance from the seed is a multiple of
        // 256, and at least one full batch since this test has created once.
        EXPECT_EQ(0, steps % 256);
        EXPECT_GE(steps, 256);

        Texture2D* halo = GetHaloTexture();
        ASSERT_NE(nullptr, halo);
        EXPECT_EQ(kTexFormatAlpha8, Format(halo));
        // Texel (32, 32) has its centre half a texel from the middle, which is 0.5 / 32 = 0.015625
        // on each axis. The falloff there is 1 - 2 * 0.000244 = 0.9995, which is stored as 255.
        const float offset = 0.5f / 32.0f;
        EXPECT_EQ(int(255.0f * (1.0f - offset * offset * 2.0f) + 0.5f), Bytes(halo)[32 * 64 + 32]);
        // In the corner u^2 + v^2 is about 1.94; the writer limits it to 1, so the result is 0 and
        // not negative.
        EXPECT_EQ(0, Bytes(halo)[0]);
        EXPECT_EQ(TextureSettings::kWrapClamp, halo->GetSettings().m_WrapV);

        Texture2D* ramp = Builtin("greyscaleRamp");
        ASSERT_NE(nullptr, ramp);
        // Reads the blue byte of column 200 in the second row, showing that the value follows the
        // column and is the same in a later row.
        EXPECT_EQ(200, Bytes(ramp)[(256 + 200) * 4 + 2]);

        Texture2D* specular = Builtin("trelm_NHxRoughness");
        ASSERT_NE(nullptr, specular);
        EXPECT_EQ(kTexFormatR16, Format(specular));
        uint16_t lastOfRow0;
        // Column 255 starts at byte 510 because texels are two bytes wide; copying them out avoids
        // reading 16 bits through a byte pointer.
        std::memcpy(&lastOfRow0, Bytes(specular) + 255 * 2, 2);
        EXPECT_EQ(0, lastOfRow0);
        // Smooth surfaces peak at the last column; rough ones spread lower.
        EXPECT_GT(GeneratedTextureWriters::NHxRoughness(255, 2, 256, 64), GeneratedTextureWriters::NHxRoughness(200, 2, 256, 64));
        // Uses the same column in rows 2 and 60, so roughness alone lowers the value.
        EXPECT_GT(GeneratedTextureWriters::NHxRoughness(255, 2, 256, 64), GeneratedTextureWriters::NHxRoughness(255, 60, 256, 64));
    }

    TEST_F(GeneratedTexturesTests, SpecularLookupAndAttenuationFallBackToEightBitWithoutR16)
    {
        // Removes what SetUp granted, and does so before creation because the formats are chosen
        // while the textures are made.
        GetGraphicsCaps().formatCaps[kFormatR16_UNorm] = 0;
        CreateGeneratedTextures();
        EXPECT_EQ(kTexFormatR8, Format(Builtin("trelm_NHxRoughness")));
        // With no attenuation format named by the caps, the choice falls to R8, not to the Alpha8
        // used for unknown formats.
        EXPECT_EQ(kTexFormatR8, Format(GetAttenuationTexture()));
    }

    TEST_F(GeneratedTexturesTests, AttenuationFormatByDeviceWithAlpha8ForUnknownOnes)
    {
        // deviceFormat is the graphics format the caps name; textureFormat is the format number
        // the finished texture reports, which comes from a different enumeration.
        struct Row
        {
            uint32_t deviceFormat;
            int textureFormat;
            bool warns;
        };
        // The first row, 0, means that the device names no format and takes the R16 fallback,
        // sampleable through SetUp. The last row is a valid format without an attenuation writer,
        // so it must warn.
        const Row rows[] = {
            {0, kTexFormatR16, false},
            {kFormatR16_SFloat, kTexFormatR16Float, false},
            {kFormatRGBA16_SFloat, kTexFormatRGBA16Float, false},
            {kFormatAlpha8_UNorm, kTexFormatAlpha8, false},
            {kFormatRGBA8_UNorm, kTexFormatAlpha8, true},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.deviceFormat);
            GetGraphicsCaps().attenuationFormat = row.deviceFormat;
            // A new capture for each row, opened before creation, so the messages counted belong
            // to that row alone.
            TestLogCapture log;
            CreateGeneratedTextures();
            Texture2D* attenuation = GetAttenuationTexture();
            ASSERT_NE(nullptr, attenuation);
            EXPECT_STREQ("TrelmAttenuation", attenuation->GetName());
            EXPECT_EQ(1024, attenuation->GetDataWidth());
            EXPECT_EQ(row.textureFormat, Format(attenuation));
            // The message prints the requested format, here RGBA8 as 8, and not the Alpha8 that
            // replaces it. The other rows require that the entire creation logs nothing.
            if (row.warns)
                EXPECT_EQ(std::vector<std::string>{"TextureFormat 8 is not supported as attenuation texture, falling back to Alpha8"}, log.Messages());
            else
                EXPECT_EQ(0u, log.Count());
        }
    }

    TEST_F(GeneratedTexturesTests, EmptyPropertiesSampleTheDefaultOfTheirDimension)
    {
        CreateGeneratedTextures();
        const Texture* default2D = Texture::FindTextureByID(TextureID(GetDefaultTextureForDimension(2, false).textureID));
        ASSERT_NE(nullptr, default2D);
        EXPECT_STREQ("TrelmDefault2D", default2D->GetName());
        // The record and the instance ID come from separate stores, so both are checked against
        // the same object.
        EXPECT_EQ(default2D->GetInstanceID(), GetDefaultTextureInstanceID(2));
        EXPECT_EQ(default2D->GetInstanceID(), GetDefaultTextureInstanceID(1));
        // The any-dimension record is filled before its texture exists.
        EXPECT_EQ(0, GetDefaultTextureForDimension(1, false).textureID);
        // A flagged request for dimension 3 is answered with the 2-D default and the multisampled
        // mark, although no 3-D default exists under these caps.
        EXPECT_EQ(int32_t(default2D->GetTextureID()), GetDefaultTextureForDimension(3, true).textureID);
        EXPECT_EQ(1, GetDefaultTextureForDimension(3, true).multisampled);

        // The first two arguments are null, so no value for the property is supplied and the
        // lookup ends at the default record of dimension 2.
        const ShaderLookupResult result = LookupTextureProperty(nullptr, nullptr, GetPropertyId("_MainTex"), 2, false);
        EXPECT_EQ(int32_t(default2D->GetTextureID()), static_cast<const ShaderTextureRecord*>(result.value)->textureID);

        // Clearing must empty the records, the default references and the slots; one check for
        // each.
        ClearGeneratedTextures();
        EXPECT_EQ(0, GetDefaultTextureForDimension(2, false).textureID);
        EXPECT_EQ(0, GetDefaultTextureInstanceID(2));
        EXPECT_EQ(nullptr, GetWhiteTexture());
    }

    TEST_F(GeneratedTexturesTests, KindsTheDeviceLacksBindNoTexture)
    {
        // Relies on the caps starting without 3-D and cube-array support, which SetUp does not
        // change.
        CreateGeneratedTextures();
        // The lookup gives no record at all for an empty binding, whereas the device state below
        // still has the entry, with ID 0.
        EXPECT_EQ(nullptr, GetBuiltinTexture(GetPropertyId("_DitherMaskLOD"), 1));
        // 18 is the position of kDitherMask3D in the binding table, so this index must move with
        // the table.
        EXPECT_EQ(0, m_Device.GetBuiltinState().textures[18].textureID);
        EXPECT_EQ(0, GetDefaultTextureForDimension(3, false).textureID);
        EXPECT_EQ(0, GetDefaultTextureInstanceID(6));
        // Cube maps need no device support of their own.
        EXPECT_NE(0, GetDefaultTextureForDimension(4, false).textureID);
    }

    TEST_F(GeneratedTexturesTests, EveryDimensionHasItsDefaultWhereTheDeviceHoldsTheKind)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Set before creation, since the capabilities are read while the defaults are made. Later
        // tests are unaffected because TearDown restores the caps.
        caps.has3DTextures = caps.has2DArrayTextures = caps.hasCubeArrayTextures = true;
        caps.maxTextureArraySlices = 6;
        CreateGeneratedTextures();
        struct Row
        {
            int dimension;
            const char* name;
            int texels;
        };
        // The cube and the cube array have six texels, one per face; the others have one. The 2-D
        // default is covered by the empty-property test.
        const Row rows[] = {{3, "TrelmDefault3D", 1}, {4, "TrelmDefaultCube", 6}, {5, "TrelmDefault2DArray", 1}, {6, "TrelmDefaultCubeArray", 6}};
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            const ShaderTextureRecord& record = GetDefaultTextureForDimension(row.dimension, false);
            Texture* texture = Texture::FindTextureByID(TextureID(record.textureID));
            ASSERT_NE(nullptr, texture);
            EXPECT_STREQ(row.name, texture->GetName());
            EXPECT_EQ(row.dimension, record.dimension);
            EXPECT_EQ(row.dimension, texture->GetDimension());
            EXPECT_EQ(texture->GetInstanceID(), GetDefaultTextureInstanceID(row.dimension));
            // The colour space is linear here, so the grey defaults are stored as sRGB.
            EXPECT_EQ(1, texture->GetStoredColorSpace());
            // A cube map keeps its pixels in shared texture data, while the other kinds keep them
            // in their own image buffer, so the bytes are fetched in two ways.
            const uint8_t* texels = row.dimension == 4 ? static_cast<Cubemap*>(texture)->GetSharedTextureData()->GetData()
                                                       : static_cast<PixelBufferTexture*>(texture)->GetImageData();
            // Walks all channels of all faces as one run, 24 bytes for six faces, so a face left
            // unfilled would show up with its byte index.
            for (int i = 0; i < row.texels * 4; ++i)
                EXPECT_EQ(128, texels[i]) << i;
        }
        // The flagged 2-D-array record, and the cube bindings.
        EXPECT_EQ(GetDefaultTextureForDimension(5, false).textureID, GetDefaultTextureForDimension(5, true).textureID);
        Texture* blackCube = GetBlackCubeTexture();
        ASSERT_NE(nullptr, blackCube);
        EXPECT_STREQ("TrelmBlackCube", blackCube->GetName());
        EXPECT_EQ(TextureSettings::kWrapClamp, blackCube->GetSettings().m_WrapW);
        // Both properties are bound to the same cube, matching the two kBlackCube entries of the
        // binding table.
        for (const char* property : {"blackCube", "trelm_SpecCube0"})
        {
            const ShaderTextureRecord* bound = GetBuiltinTexture(GetPropertyId(property), 4);
            ASSERT_NE(nullptr, bound) << property;
            EXPECT_EQ(int32_t(GetBlackCubeTextureID()), bound->textureID);
        }
        const ShaderTextureRecord* dither = GetBuiltinTexture(GetPropertyId("_DitherMaskLOD"), 3);
        ASSERT_NE(nullptr, dither);
        Texture3D* volume = static_cast<Texture3D*>(Texture::FindTextureByID(TextureID(dither->textureID)));
        ASSERT_NE(nullptr, volume);
        EXPECT_STREQ("TrelmDitherMask3D", volume->GetName());
        uint8_t levels[GeneratedTextureWriters::kDitherBytes];
        GeneratedTextureWriters::FillDitherLevels(levels);
        // The volume must hold the 256 bytes in the same order as the 2-D mask, which makes each
        // slice one level.
        EXPECT_EQ(0, std::memcmp(levels, volume->GetImageData(), sizeof(levels)));
        EXPECT_EQ(TextureSettings::kFilterPoint, volume->GetSettings().m_FilterMode);
    }

    TEST_F(GeneratedTexturesTests, SecondCreationReplacesEveryReference)
    {
        CreateGeneratedTextures();
        Texture2D* white = GetWhiteTexture();
        Texture2D* dither = Builtin("_DitherMaskLOD2D");
        const int32_t default2D = GetDefaultTextureInstanceID(2);
        CreateGeneratedTextures();
        EXPECT_TRUE(AreGeneratedTexturesCreated());
        // The first textures are still alive, since a clear destroys nothing, so a new object
        // cannot reuse their addresses and the pointer comparison is meaningful.
        EXPECT_NE(white, GetWhiteTexture());
        EXPECT_NE(dither, Builtin("_DitherMaskLOD2D"));
        EXPECT_NE(default2D, GetDefaultTextureInstanceID(2));
        // Built-in 0 is white; the device must have been given the new texture's ID and not have
        // kept the first one.
        EXPECT_EQ(int32_t(GetWhiteTexture()->GetTextureID()), m_Device.GetBuiltinState().textures[0].textureID);
    }

    TEST_F(GeneratedTexturesTests, HooksCreateAfterGraphicsStartAndClearAtDeviceShutdown)
    {
        InstallGeneratedTextureHooks();
        // Installs a second time on purpose: a callback registered twice could survive the single
        // removal below and create textures at the end of the test.
        InstallGeneratedTextureHooks();
        GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
        EXPECT_TRUE(AreGeneratedTexturesCreated());
        EXPECT_NE(nullptr, GetWhiteTexture());
        // An initialize event must leave the textures alone; only the shutdown event clears them.
        GlobalCallbacks::Get().GraphicsDeviceEvent().Invoke(kGfxDeviceEventInitialize);
        EXPECT_TRUE(AreGeneratedTexturesCreated());
        GlobalCallbacks::Get().GraphicsDeviceEvent().Invoke(kGfxDeviceEventShutdown);
        EXPECT_FALSE(AreGeneratedTexturesCreated());

        // Engine graphics without a device make nothing.
        SetGfxDevice(nullptr);
        // The textures were cleared by the shutdown event, so a creation here would turn the flag
        // back on.
        GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
        EXPECT_FALSE(AreGeneratedTexturesCreated());
        RemoveGeneratedTextureHooks();
        // The device is put back before the last event, so that the missing hook, and not a
        // missing device, is what prevents creation.
        SetGfxDevice(&m_Device);
        GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
        EXPECT_FALSE(AreGeneratedTexturesCreated());
    }
}
