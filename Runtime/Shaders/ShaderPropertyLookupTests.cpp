// Texture, buffer and constant-buffer lookups over a material and a global sheet, the device's
// built-in textures and the default texture records; texture binding with the multisample
// check; the shader error set.

#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderDefaultTextures.h"
#include "Runtime/Shaders/ShaderErrorSet.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Positions of "white" and "blackCube" in the device's built-in texture table. They have to
    // agree with the index part of the ids these names resolve to, because the cases compare them
    // with the index a lookup returns.
    constexpr int32_t kWhiteIndex = 0;
    constexpr int32_t kBlackCubeIndex = 10;
    // The handles differ from one another and from the small numbers bound in the tests, so the
    // handle in a result tells which source supplied it.
    constexpr int32_t kWhiteTexture = 501;
    constexpr int32_t kBlackCubeTexture = 502;
    constexpr int32_t kDefault2D = 601;
    constexpr int32_t kDefault3D = 603;

    // Valid for texture lookups alone, whose value points at a texture record; other lookups
    // return raw floats or buffer words.
    const ShaderTextureRecord& Record(const ShaderLookupResult& result) { return *static_cast<const ShaderTextureRecord*>(result.value); }

    // A device whose "white" is a 2-D texture and "blackCube" a cube map, default textures for
    // dimensions 2 and 3, a material sheet and a global sheet.
    class TextureLookupTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The device has to be current before a lookup runs, as the built-in textures are
            // fetched from the current device.
            SetGfxDevice(&device);
            GfxBuiltinState state;
            // The state is saved, edited and restored as a whole, so entries other than these two
            // keep what the device gave them.
            device.SaveBuiltinState(state);
            state.textures[kWhiteIndex].textureID = kWhiteTexture;
            state.textures[kWhiteIndex].dimension = 2;
            state.textures[kBlackCubeIndex].textureID = kBlackCubeTexture;
            state.textures[kBlackCubeIndex].dimension = 4;
            device.RestoreBuiltinState(state);
            // These records are shared by all tests rather than owned by the device or the sheets,
            // which is why TearDown resets them.
            GetDefaultTextureForWriting(2, false).textureID = kDefault2D;
            GetDefaultTextureForWriting(3, false).textureID = kDefault3D;
        }

        void TearDown() override
        {
            ResetDefaultTextureRecords();
            SetGfxDevice(nullptr);
        }

        // A texture property declared with a default texture name ("" for none).
        void Declare(ShaderPropertySheet& sheet, int32_t id, const char* defaultName)
        {
            SerializedTextureProperty declaration;
            declaration.m_DefaultName = defaultName;
            ShaderTexturePropertyName name;
            name.name = id;
            // Adds the texture without binding anything, so its handle stays 0 and a lookup has to
            // go by the declared default.
            sheet.GetOrAddTextureProperty(name, &declaration);
        }

        RecordingGfxDevice device{GfxDeviceRenderer::kOpenGLES3x};
        ShaderPropertySheet material{kMemShader};
        ShaderPropertySheet global{kMemShader};
    };

    TEST_F(TextureLookupTests, TexturesFromTheSheetsTheBuiltinsAndTheDefaults)
    {
        // One id for each situation: bound in both sheets, bound with different dimensions, unset
        // with a fitting default, a cube default, and absent from both sheets.
        const int32_t mainTex = GetPropertyId("_LookupMainTex");
        const int32_t volume = GetPropertyId("_LookupVolume");
        const int32_t unset = GetPropertyId("_LookupUnset");
        const int32_t cubeDefault = GetPropertyId("_LookupCubeDefault");
        const int32_t nowhere = GetPropertyId("_LookupNowhere");
        material.SetTextureById(mainTex, 11, 2, 0);
        global.SetTextureById(mainTex, 12, 2, 0);
        // The same id is a 3-D texture in the material and a 2-D one in the global sheet, so the
        // dimension asked for decides which sheet answers.
        material.SetTextureById(volume, 13, 3, 0);
        global.SetTextureById(volume, 14, 2, 0);
        Declare(material, unset, "white");
        Declare(material, cubeDefault, "blackCube");

        struct Case
        {
            const char* what;
            int32_t id;
            int32_t wanted;
            int32_t source;
            int32_t texture;
            // -2 means that the index is not compared: for a sheet's own texture it is a byte
            // offset, which depends on what was added before.
            int32_t index;
        };
        // The volume asked for as 2-D shows the fallback between sheets: the material's texture 13
        // has dimension 3 and no declared default, so the search moves on to texture 14. For the
        // cube default asked for as 2-D, the built-in has dimension 4 and the global sheet has no
        // entry, which leaves default texture 601.
        const Case cases[] = {
            {"bound in both sheets: the material's", mainTex, 2, kLookupFirstSheet, 11, -2},
            {"any dimension asked for", volume, 1, kLookupFirstSheet, 13, -2},
            {"a 3-D texture asked for as 2-D: the global one", volume, 2, kLookupSecondSheet, 14, -2},
            {"unset with default \"white\": the built-in white", unset, 2, kLookupBuiltin, kWhiteTexture, kWhiteIndex},
            {"a default of another dimension: the default texture", cubeDefault, 2, kLookupNotFound, kDefault2D, -1},
            {"a default of the wanted dimension", cubeDefault, 4, kLookupBuiltin, kBlackCubeTexture, kBlackCubeIndex},
            {"found nowhere: the default of the dimension", nowhere, 3, kLookupNotFound, kDefault3D, -1},
            {"no property (id -1)", -1, 2, kLookupNotFound, kDefault2D, -1},
            {"a built-in id", GetPropertyId("white"), 2, kLookupBuiltin, kWhiteTexture, kWhiteIndex},
            {"a built-in id of another dimension", GetPropertyId("white"), 3, kLookupNotFound, kDefault3D, -1},
            {"a built-in without a texture", GetPropertyId("black"), 2, kLookupNotFound, kDefault2D, -1},
        };
        for (const Case& c : cases)
        {
            const ShaderLookupResult result = LookupTextureProperty(&material, &global, c.id, c.wanted, false);
            EXPECT_EQ(c.source, result.source) << c.what;
            EXPECT_EQ(c.texture, Record(result).textureID) << c.what;
            // The check is skipped for -2; -1 is a real expectation, the index of a default
            // texture.
            if (c.index != -2)
            {
                EXPECT_EQ(c.index, result.index) << c.what;
            }
            EXPECT_EQ(1, result.count) << c.what;
        }
    }

    TEST_F(TextureLookupTests, FlaggedDefaultsAndWithoutADevice)
    {
        // Flagged records are separate from the unflagged ones SetUp filled.
        GetDefaultTextureForWriting(5, true).textureID = 705;
        GetDefaultTextureForWriting(2, true).textureID = 702;
        const int32_t nowhere = GetPropertyId("_LookupNowhere");
        EXPECT_EQ(705, Record(LookupTextureProperty(&material, nullptr, nowhere, 5, true)).textureID);
        // No flagged record was written for dimension 3, and the answer is the one written for
        // dimension 2. Both sheets are null here, so the default table alone is at work.
        EXPECT_EQ(702, Record(LookupTextureProperty(nullptr, nullptr, nowhere, 3, true)).textureID);
        // A dimension outside the table reads the record of dimension 0.
        EXPECT_EQ(0, Record(LookupTextureProperty(nullptr, nullptr, nowhere, 1000, false)).textureID);

        const int32_t unset = GetPropertyId("_LookupUnset");
        Declare(material, unset, "white");
        // With no device, "white" cannot be resolved although the material declares it, so the
        // lookup ends at the default texture instead of reporting a built-in.
        SetGfxDevice(nullptr);
        EXPECT_EQ(nullptr, GetBuiltinTexture(GetPropertyId("white"), 2));
        EXPECT_EQ(kLookupNotFound, LookupTextureProperty(&material, nullptr, unset, 2, false).source);
    }

    TEST_F(TextureLookupTests, MaterialTextureAnswersItsRecordOrItsBuiltinDefault)
    {
        const int32_t mainTex = GetPropertyId("_LookupMainTex");
        const int32_t unset = GetPropertyId("_LookupUnset");
        const int32_t plain = GetPropertyId("_LookupPlain");
        const int32_t cubeDefault = GetPropertyId("_LookupCubeDefault");
        material.SetTextureById(mainTex, 11, 2, 0);
        Declare(material, unset, "white");
        Declare(material, plain, "");
        Declare(material, cubeDefault, "blackCube");

        EXPECT_EQ(11, LookupMaterialTexture(material, mainTex, 2)->textureID);
        // Another dimension with no built-in default: the record itself.
        EXPECT_EQ(11, LookupMaterialTexture(material, mainTex, 3)->textureID);
        // The record is unbound and declares "white", which is 2-D on this device, so the built-in
        // replaces the record.
        EXPECT_EQ(kWhiteTexture, LookupMaterialTexture(material, unset, 2)->textureID);
        // An unbound record without a default is still the answer.
        ASSERT_NE(nullptr, LookupMaterialTexture(material, plain, 2));
        EXPECT_EQ(0, LookupMaterialTexture(material, plain, 2)->textureID);
        // Null has two causes here: a declared default whose dimension 4 does not fit the wanted
        // 2, and an id without an entry.
        EXPECT_EQ(nullptr, LookupMaterialTexture(material, cubeDefault, 2));
        EXPECT_EQ(nullptr, LookupMaterialTexture(material, GetPropertyId("_LookupNowhere"), 2));
    }

    TEST_F(TextureLookupTests, BindingChecksMultisamplingAgainstTheSampler)
    {
        struct Case
        {
            const char* what;
            int32_t textureID;
            int32_t dimension;
            int32_t multisampled;
            // What the shader's sampler expects, as opposed to the texture's own flag above it.
            bool samplerMultisampled;
            int32_t boundTexture;
            int32_t boundMultisampled;
            const char* message;
        };
        // On a mismatch the default 2-D texture 601 is bound and an error text is expected, yet
        // the binding still reports the texture's own flag: 1 for texture 43 and 0 for texture 44.
        // The flag is normalised as well, so 0x80 comes out as 1. A record with handle 0 and
        // dimension 3 resolves to 603 without a message.
        const Case cases[] = {
            {"plain on plain", 40, 2, 0, false, 40, 0, nullptr},
            {"multisampled on multisampled", 41, 2, 1, true, 41, 1, nullptr},
            {"no texture: the default of its dimension", 0, 3, 0, false, kDefault3D, 0, nullptr},
            {"any non-zero byte is multisampled", 42, 2, 0x80, true, 42, 1, nullptr},
            {"multisampled on a plain sampler", 43, 2, 1, false, kDefault2D, 1, "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use Texture2DMS in the shader."},
            {"plain on a multisampled sampler", 44, 2, 0, true, kDefault2D, 0, "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable the bindMS flag on the texture."},
        };
        for (const Case& c : cases)
        {
            ShaderTextureRecord record;
            record.textureID = c.textureID;
            record.dimension = c.dimension;
            record.multisampled = c.multisampled;
            // A fresh capture for each case, made before the call, so that a message from one case
            // cannot satisfy or fail another.
            ConsoleCapture console;
            // Unit 3 and sampler 7 are passed through and have to come back unchanged, also when
            // the texture itself is replaced.
            const ShaderTextureBinding binding = ShaderTextureProperty::ResolveBinding(record, 3, 7, c.samplerMultisampled);
            EXPECT_EQ(3, binding.textureUnit) << c.what;
            EXPECT_EQ(7, binding.sampler) << c.what;
            EXPECT_EQ(c.boundTexture, binding.textureID) << c.what;
            EXPECT_EQ(c.boundMultisampled, binding.multisampled) << c.what;
            if (c.message == nullptr)
            {
                EXPECT_TRUE(console.Lines().empty()) << c.what;
            }
            else
            {
                EXPECT_NE(std::string::npos, console.Text().find(c.message)) << c.what;
            }
        }
    }

    TEST_F(TextureLookupTests, DefaultDeclarationInitialisesARecord)
    {
        SerializedTextureProperty declaration;
        declaration.m_DefaultName = "bump";
        declaration.m_TexDim = 4;
        ShaderTextureRecord record;
        // The record starts out bound and multisampled, so the checks for 0 below prove that
        // initialising clears old content.
        record.textureID = 9;
        record.multisampled = 1;
        ShaderTextureProperty::InitFromDefault(record, declaration);
        EXPECT_EQ(0, record.textureID);
        EXPECT_EQ(4, record.declaredDimension);
        EXPECT_EQ(0, record.multisampled);
        EXPECT_EQ(GetPropertyId("bump"), record.defaultTextureName);
    }

    TEST(ShaderBufferLookupTests, AZeroBufferPassesToTheNextSheet)
    {
        ShaderPropertySheet material(kMemShader), global(kMemShader);
        const int32_t both = GetPropertyId("_LookupBufferBoth");
        const int32_t zeroed = GetPropertyId("_LookupBufferZeroed");
        // One id holds a non-zero buffer in both sheets, the other is zero in the material. The
        // zeroed entry does exist, so this tells a zero handle apart from a missing entry.
        material.SetBuffer(both, 5, 0);
        global.SetBuffer(both, 6, 0);
        material.SetBuffer(zeroed, 0, 0);
        global.SetBuffer(zeroed, 8, 0);
        // Reads the handle from the start of the value. This works after a miss too, because the
        // result then points at zeros.
        const auto handle = [](const ShaderLookupResult& result) { return *static_cast<const int32_t*>(result.value); };

        EXPECT_EQ(kLookupFirstSheet, LookupBufferProperty(&material, &global, both).source);
        EXPECT_EQ(5, handle(LookupBufferProperty(&material, &global, both)));
        EXPECT_EQ(kLookupSecondSheet, LookupBufferProperty(&material, &global, zeroed).source);
        EXPECT_EQ(8, handle(LookupBufferProperty(&material, &global, zeroed)));
        // Without a second sheet the zeroed entry has nothing to pass on to: the source is
        // not-found, although the material has an entry.
        EXPECT_EQ(kLookupNotFound, LookupBufferProperty(&material, nullptr, zeroed).source);
        EXPECT_EQ(0, handle(LookupBufferProperty(&material, nullptr, zeroed)));
        EXPECT_EQ(kLookupNoProperty, LookupBufferProperty(&material, &global, -1).source);
        // Constant buffers: either sheet may be absent.
        EXPECT_EQ(kLookupNotFound, LookupConstantBufferProperty(nullptr, nullptr, both).source);
        EXPECT_EQ(kLookupNoProperty, LookupConstantBufferProperty(nullptr, nullptr, -1).source);
    }

    TEST(ShaderErrorSetTests, RecordsInOrderEachOnce)
    {
        ShaderErrorSet errors;
        // The four accepted records differ in message, platform or kind. The fifth call repeats
        // the first in all three and is refused.
        EXPECT_TRUE(errors.Add("Invalid channel binding (3 to 9)", 9, 1));
        EXPECT_TRUE(errors.Add("Invalid channel binding (1 to 9)", 9, 1));
        EXPECT_TRUE(errors.Add("Invalid channel binding (3 to 9)", 5, 1));
        EXPECT_TRUE(errors.Add("Invalid channel binding (3 to 9)", 9, 0));
        EXPECT_FALSE(errors.Add("Invalid channel binding (3 to 9)", 9, 1));
        std::vector<std::string> order;
        for (const ShaderErrorRecord& record : errors.GetRecords())
        {
            // Add is given neither a file nor a line, so the records carry -1 and an empty name.
            EXPECT_EQ(-1, record.line);
            EXPECT_TRUE(record.file.empty());
            order.push_back(std::to_string(record.kind) + " " + std::to_string(record.platform) + " " + record.message.c_str());
        }
        // The order is by kind, then platform, then message, not by insertion: the record added
        // first comes out last, and the one of kind 0, added fourth, leads.
        const std::vector<std::string> expected = {
            "0 9 Invalid channel binding (3 to 9)",
            "1 5 Invalid channel binding (3 to 9)",
            "1 9 Invalid channel binding (1 to 9)",
            "1 9 Invalid channel binding (3 to 9)",
        };
        EXPECT_EQ(expected, order);
    }
}
