/*
 * Checks how a property sheet stores shader values: which entry a name lands in, which bytes are
 * written and which calls are refused with a warning. Tests write through the setters and then
 * often read the raw value bytes by offset, because a getter may undo a conversion that the setter
 * made. Entries are grouped in one run per kind while their value bytes stay in the order of
 * adding, and several expectations rest on that difference. The player settings and the graphics
 * capabilities are global state, so the fixture installs the first and resets both after each
 * test.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Each test gets a fresh, empty sheet and its own PlayerSettings object. The object has to sit
    // in the manager slot because the setters take the active colour space from there and not from
    // an argument.
    struct ShaderPropertySheetTests : ::testing::Test
    {
        ShaderPropertySheetTests()
        {
            // Tests start with colour space 0, in which colours are stored as given. A test that
            // expects conversion has to call SetLinear(true) before it sets a value, since the
            // conversion happens at the time of the set.
            m_Settings->m_ActiveColorSpace = 0;
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
        }
        ~ShaderPropertySheetTests() override
        {
            // The slot is emptied before the object is destroyed, so the manager table does not
            // point at a dead object in between.
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroyObject(m_Settings);
            // The capabilities are global and the constant buffer test overwrites them. Assigning
            // a default-built value keeps its last case from leaking into the next test.
            GetGraphicsCaps() = GraphicsCaps();
        }

        void SetLinear(bool linear) { m_Settings->m_ActiveColorSpace = linear ? 1 : 0; }

        // Returns the float as it lies in the value bytes, without the way back to gamma that
        // GetFloat makes for a colour. The id must already be in the sheet as a Float: a missing
        // entry gives offset -1, which is not checked here.
        float StoredFloat(int32_t id) const
        {
            float value;
            memcpy(&value, sheet.GetValueBytes() + sheet.FindPropertyOffset(id, kShaderPropFloat), sizeof(value));
            return value;
        }
        Vector4f StoredVector(int32_t id) const
        {
            // Copied out with memcpy because value offsets are packed and not aligned to the
            // element size: in the first test a 16-byte vector starts at byte 76.
            Vector4f value;
            memcpy(&value, sheet.GetValueBytes() + sheet.FindPropertyOffset(id, kShaderPropVector), sizeof(value));
            return value;
        }

        // A raw pointer that the fixture owns; the destructor destroys it by hand.
        PlayerSettings* m_Settings = CreateObjectFromCode<PlayerSettings>();
        ShaderPropertySheet sheet { kMemShader };
    };
}

// The entries are added in the order texture, texture, float, vector, so each later one has to be
// inserted in front of the textures. The name order then differs from the order of adding, while
// the value bytes do not move.
TEST_F(ShaderPropertySheetTests, ANewEntryJoinsTheEndOfItsKindsRun)
{
    sheet.GetOrAddProperty(GetPropertyId("_TexA"), kShaderPropTexture, 1, 0);
    sheet.GetOrAddProperty(GetPropertyId("_TexB"), kShaderPropTexture, 1, 0);
    sheet.SetFloat(GetPropertyId("_F"), 0, 1.0f);
    sheet.SetVector(GetPropertyId("_V"), Vector4f(1, 2, 3, 4), 0);
    // Element k is the index where the run of kind k starts, and the next element is where it
    // ends. The float takes entry 0, the vector entry 1, the empty matrix run starts and ends at
    // 2, and the textures take 2 and 3. The remaining starts equal the entry count, 4.
    const int32_t expectedStarts[7] = { 0, 1, 2, 2, 4, 4, 4 };
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(expectedStarts[k], sheet.GetKindStart(k)) << k;
    EXPECT_EQ(GetPropertyId("_V"), sheet.GetName(1));
    EXPECT_EQ(GetPropertyId("_TexA"), sheet.GetName(2));
    // Value bytes keep the order they were added in: the vector's come last.
    EXPECT_EQ(2u * 36 + 4, ShaderPropertySheet::GetOffset(sheet.GetDesc(1)));
    EXPECT_EQ(Vector4f(1, 2, 3, 4), StoredVector(GetPropertyId("_V")));
    EXPECT_TRUE(sheet.HasProperty(GetPropertyId("_TexB")));
    // A lookup matches name and kind together, so a name that exists as a texture is still missing
    // as a Float.
    EXPECT_EQ(-1, sheet.FindPropertyOffset(GetPropertyId("_TexB"), kShaderPropFloat));
}

// Reference values: the sRGB transfer function of IEC 61966-2-1 (0.5 -> 0.2140411).
TEST_F(ShaderPropertySheetTests, ColoursAreStoredLinearisedInLinearSpace)
{
    // Each row picks another branch of the curve: 0.5 the power segment, 0.04 the straight segment
    // near black (divided by 12.92), 1.0 the fixed point, and 2.0 the range above one, where a
    // plain power of 2.2 gives about 4.595.
    const struct
    {
        float authored;
        float linear;
    } cases[] = {
        { 0.5f, 0.2140411f },
        { 0.04f, 0.04f / 12.92f },
        { 1.0f, 1.0f },
        { 2.0f, powf(2.0f, 2.2f) },
    };
    for (const auto& c : cases)
    {
        // The same entry is written twice per case, first in linear and then in gamma space. The
        // entry is a colour both times, so only the colour space decides whether the stored number
        // changes.
        SetLinear(true);
        sheet.SetFloat(GetPropertyId("_Tint"), kShaderPropFlagColor, c.authored);
        EXPECT_NEAR(c.linear, StoredFloat(GetPropertyId("_Tint")), 1e-6f) << c.authored;
        // GetFloat takes an entry index and not an id, and it returns the authored value again:
        // 0.5 is stored as 0.2140411 and reads back as 0.5 within the tolerance.
        EXPECT_NEAR(c.authored, sheet.GetFloat(sheet.FindEntry(GetPropertyId("_Tint"), kShaderPropFloat)), 1e-5f) << c.authored;
        SetLinear(false);
        sheet.SetFloat(GetPropertyId("_Tint"), kShaderPropFlagColor, c.authored);
        EXPECT_EQ(c.authored, StoredFloat(GetPropertyId("_Tint")));
    }
    // The end points are compared exactly, because a white that came back as 0.9999999 would drift
    // with repeated conversion. Negative input is clamped to 0, where a fractional power would
    // give NaN.
    EXPECT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_EQ(1.0f, LinearToGammaSpace(1.0f));
    EXPECT_EQ(0.0f, LinearToGammaSpace(-1.0f));
}

// The colour flag belongs to the entry once it is set, so later calls may leave it out. Only x, y
// and z go through the curve; w is stored as given.
TEST_F(ShaderPropertySheetTests, AColourFlagStaysAndAlphaNeverConverts)
{
    SetLinear(true);
    sheet.SetVector(GetPropertyId("_Color"), Vector4f(0.5f, 1.0f, 0.0f, 0.5f), kShaderPropFlagColor);
    EXPECT_NEAR(0.2140411f, StoredVector(GetPropertyId("_Color")).x, 1e-6f);
    EXPECT_EQ(0.5f, StoredVector(GetPropertyId("_Color")).w);
    // A later set without the flag still converts: the entry is a colour.
    sheet.SetVector(GetPropertyId("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0);
    EXPECT_NEAR(0.2140411f, StoredVector(GetPropertyId("_Color")).y, 1e-6f);
    // Component 3 is w, so 0.25 is stored unchanged even though the entry is a colour. Component 0
    // in the next call does convert, from 0.5 to 0.2140411. The default passed along plays no
    // part, as the entry exists.
    sheet.SetVectorComponent(GetPropertyId("_Color"), 3, Vector4f::zero, 0, 0.25f);
    EXPECT_EQ(0.25f, StoredVector(GetPropertyId("_Color")).w);
    sheet.SetVectorComponent(GetPropertyId("_Color"), 0, Vector4f::zero, 0, 0.5f);
    EXPECT_NEAR(0.2140411f, StoredVector(GetPropertyId("_Color")).x, 1e-6f);

    // A missing entry starts from the default, converted when the colour flag is given.
    sheet.SetVectorComponent(GetPropertyId("_Other"), 1, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropFlagColor, 1.0f);
    // Only y was set, to 1.0, which the curve leaves at 1.0. The other components come from the
    // default of 0.5: x is converted to 0.2140411 and w stays 0.5.
    const Vector4f other = StoredVector(GetPropertyId("_Other"));
    EXPECT_NEAR(0.2140411f, other.x, 1e-6f);
    EXPECT_EQ(1.0f, other.y);
    EXPECT_EQ(0.5f, other.w);
}

// The first set fixes the size of an array entry, at most 1023 elements. A later longer set is cut
// to that size and a shorter one leaves the size and the remaining elements as they were.
TEST_F(ShaderPropertySheetTests, ArraysAreCappedAndNeverGrow)
{
    // As long as the largest first count in the table. The value 3 stands out from the zeros that
    // the second call writes.
    std::vector<float> source(2000, 3.0f);
    const struct
    {
        const char* name;
        int32_t first;
        int32_t second;
        int32_t stored;
        // Lists the warnings of both calls in order, the first call's before the second's. For
        // _Big the second count of 1100 is cut to 1023, which equals the previous size, so no
        // warning about the previous size follows.
        std::vector<const char*> warnings;
    } cases[] = {
        { "_Big", 2000, 1100, 1023,
          { "Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023).", "Property (_Big) exceeds maximum allowed array size (1100). Cap to (1023)." } },
        { "_Small", 500, 1000, 500, { "Property (_Small) exceeds previous array size (1000 vs 500). Cap to previous size." } },
        { "_Shorter", 8, 4, 8, {} },
    };
    for (const auto& c : cases)
    {
        sheet.SetArray(GetPropertyId(c.name), kShaderPropFloat, source.data(), c.first);
        // The capture starts after the first call, so it holds the messages of the second call
        // only.
        TestLogCapture log;
        // A null source means zeros. This makes the elements touched by the second call differ
        // from the 3s of the first.
        sheet.SetArray(GetPropertyId(c.name), kShaderPropFloat, nullptr, c.second);
        const int32_t entry = sheet.FindEntry(GetPropertyId(c.name), kShaderPropFloat);
        EXPECT_EQ(c.stored, ShaderPropertySheet::GetArraySize(sheet.GetDesc(entry))) << c.name;
        // Where two warnings are listed the first belongs to the uncaptured call and is skipped. A
        // single warning always comes from the second call.
        std::vector<std::string> expected(c.warnings.begin() + (c.warnings.size() > 1 ? 1 : 0), c.warnings.end());
        EXPECT_EQ(expected, log.Messages()) << c.name;
        // The second call zeroed its elements and only them.
        const float* values = reinterpret_cast<const float*>(sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(sheet.GetDesc(entry)));
        // The number of elements the second call could reach. For _Shorter it is 4 of 8, so
        // element 3 must be 0 and element 4 still 3; for _Small it is 500 of 500 and there is no
        // untouched element to look at.
        const int32_t written = std::min(c.second, c.stored);
        EXPECT_EQ(0.0f, values[written - 1]) << c.name;
        if (written < c.stored)
        {
            EXPECT_EQ(3.0f, values[written]) << c.name;
        }
    }
    const int32_t before = sheet.GetEntryCount();
    // An array of length zero adds no entry at all, so the name stays unknown to the sheet.
    sheet.SetArray(GetPropertyId("_None"), kShaderPropFloat, source.data(), 0);
    EXPECT_EQ(before, sheet.GetEntryCount());
}

// A set that would push the values to the limit is refused as a whole: no entry is made and a
// warning names the property. Entries added before it stay.
TEST_F(ShaderPropertySheetTests, ValuesStopShortOfTheOffsetLimit)
{
    // 1023 is the largest array the sheet takes, so each matrix array uses 1023 x 64 = 65,472
    // bytes and the limit is reached in few steps.
    std::vector<Matrix4x4f> matrices(1023);
    int added = 0;
    TestLogCapture log;
    for (int i = 0; i < 20; ++i)
    {
        const int32_t id = GetPropertyId(("_M" + std::to_string(i)).c_str());
        sheet.SetArray(id, kShaderPropMatrix, matrices.data(), 1023);
        // Counts what was really added by looking the entry up again, since SetArray reports a
        // refusal only through the log.
        added += sheet.FindEntry(id, kShaderPropMatrix) != -1;
    }
    EXPECT_EQ(16, added); // 16 x 65,472 bytes fit below 1 MiB, a 17th does not
    EXPECT_LT(sheet.GetValueByteCount(), size_t(kShaderPropMaxValueBytes));
    // Twenty attempts less sixteen that fit leave four warnings. Names count from zero, so the
    // seventeenth attempt, _M16, is the first one reported. The sixteen use 1,047,552 bytes,
    // leaving 1,024 free.
    ASSERT_EQ(4u, log.Count());
    EXPECT_EQ("Property (_M16) does not fit: the values of a property sheet stay below 1048576 bytes.", log.Messages()[0]);
}

// The checks depend on the capabilities at the time of the call. A refused call logs exactly one
// warning and leaves the sheet without an entry.
TEST_F(ShaderPropertySheetTests, ConstantBuffersFollowTheDeviceCapabilities)
{
    // An alignment of 0 means that the device cannot bind at an offset, so 16 is refused there
    // while 0 is accepted. With an alignment of 256 an offset of 100 is no multiple and is
    // refused, and 256 is accepted.
    const struct
    {
        bool supported;
        int32_t alignment;
        int32_t offset;
        const char* warning;
    } cases[] = {
        { false, 256, 0, "SetConstantBuffer: The current renderer does not support constant buffers. This call will have no effect." },
        { true, 0, 16, "SetConstantBuffer: The current renderer does not support binding constant buffers with non-zero offset. This call will have no effect." },
        { true, 256, 100, "SetConstantBuffer: The offset must be a multiple of SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect." },
        { true, 256, 256, nullptr },
        { true, 0, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasConstantBuffers = c.supported;
        GetGraphicsCaps().minConstantBufferOffsetAlignment = c.alignment;
        // Emptied for every case, because an entry left from an accepted case would spoil the
        // count of 0 expected after a refused one.
        sheet.Clear(false);
        TestLogCapture log;
        sheet.SetConstantBuffer(GetPropertyId("TrelmPerMaterial"), 7, c.offset, 64, 0);
        const int32_t offset = sheet.FindPropertyOffset(GetPropertyId("TrelmPerMaterial"), kShaderPropConstantBuffer);
        if (c.warning != nullptr)
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(c.warning, log.Messages()[0]);
            EXPECT_EQ(0, sheet.GetEntryCount());
            continue;
        }
        EXPECT_EQ(0u, log.Count());
        ASSERT_NE(-1, offset);
        // The value starts with three 32-bit integers in this order: buffer id, offset, size.
        int32_t stored[3];
        memcpy(stored, sheet.GetValueBytes() + offset, sizeof(stored));
        EXPECT_EQ(7, stored[0]);
        EXPECT_EQ(c.offset, stored[1]);
        EXPECT_EQ(64, stored[2]);
    }
}

// Setting a texture also creates three vectors named after it: scale and offset (_ST), texel size
// and HDR decode values. This test follows them from the unset texture through a real one to
// clearing.
TEST_F(ShaderPropertySheetTests, ATexturePropertyKeepsItsAuxiliaryVectors)
{
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_MainTex");
    // Texture id 0 stands for no texture. The texel size then becomes (1, 1, 1, 1) instead of
    // being built from the zero sizes passed in.
    sheet.SetTexture2DById(name, 0, 0, 0, 0.0f, 0.0f);
    const int32_t offset = sheet.FindPropertyOffset(name.name, kShaderPropTexture);
    ASSERT_NE(-1, offset);
    EXPECT_EQ(0, sheet.GetTextureValue(offset)->textureID);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), StoredVector(GetPropertyId("_MainTex_ST")));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), StoredVector(GetPropertyId("_MainTex_TexelSize")));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), StoredVector(GetPropertyId("_MainTex_HDR")));
    // No declaration was given, so there is no default texture name and the field holds -1.
    EXPECT_EQ(-1, sheet.GetTextureValue(offset)->defaultTextureName);

    // A float added later moves the Vector run; the stored indices still name the vectors.
    sheet.SetFloat(GetPropertyId("_Glossiness"), 0, 0.5f);
    // The byte offset found earlier is still good after the float was added, because new values
    // are appended and existing ones keep their place. The texel size is now (1/width, 1/height,
    // width, height).
    sheet.SetTexture2DById(name, 12, 64, 32, 1.0f / 64, 1.0f / 32);
    EXPECT_EQ(12, sheet.GetTextureValue(offset)->textureID);
    EXPECT_EQ(2, sheet.GetTextureValue(offset)->dimension);
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), StoredVector(GetPropertyId("_MainTex_TexelSize")));
    const uint32_t texelDesc = sheet.GetDesc(sheet.FindEntry(GetPropertyId("_MainTex_TexelSize"), kShaderPropVector));
    EXPECT_NE(0u, texelDesc & kShaderPropDescTextureAux);

    // Differences this small, 5e-7 in the scale and 1e-7 in the offset, must still compare equal
    // to (1, 1, 0, 0). The scale of 1.01 further down must come through.
    const float scale[2] = { 1.0000005f, 1.0f };
    const float offsets[2] = { 0.0000001f, 0.0f };
    sheet.SetTextureScaleOffset(name, scale, offsets);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), StoredVector(GetPropertyId("_MainTex_ST")));
    const float wider[2] = { 1.01f, 1.0f };
    sheet.SetTextureScaleOffset(name, wider, offsets);
    EXPECT_EQ(Vector4f(1.01f, 1, 0, 0), StoredVector(GetPropertyId("_MainTex_ST")));
    // The vector holds scale x, scale y, offset x, offset y, so component 3 changes the y offset
    // alone.
    sheet.SetTextureScaleOffsetComponent(name, 3, 0.5f);
    EXPECT_EQ(Vector4f(1.01f, 1, 0, 0.5f), StoredVector(GetPropertyId("_MainTex_ST")));

    // Drops the reference to texture 12 by setting the id to 0; the property itself stays, as the
    // lookup by the old offset shows.
    sheet.ClearTextureReferences(12);
    EXPECT_EQ(0, sheet.GetTextureValue(offset)->textureID);
}

// Each auxiliary vector follows its own member of the name and of the texture value: an id the
// name gives, else the texture's name with the suffix.
TEST_F(ShaderPropertySheetTests, AuxiliaryVectorsFollowTheIdsTheNameGives)
{
    // scaleOffset is left unset on purpose, so one vector takes the suffix name (_BumpMap_ST)
    // while the other two take the given ids.
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_BumpMap");
    name.texelSize = GetPropertyId("_BumpTexel");
    name.hdr = GetPropertyId("_BumpDecode");
    sheet.SetTexture2DById(name, 7, 16, 8, 1.0f / 16, 1.0f / 8);
    const int32_t offset = sheet.FindPropertyOffset(name.name, kShaderPropTexture);
    ASSERT_NE(-1, offset);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), StoredVector(GetPropertyId("_BumpMap_ST")));
    EXPECT_EQ(Vector4f(1.0f / 16, 1.0f / 8, 16, 8), StoredVector(name.texelSize));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), StoredVector(name.hdr));
    // With an id given, no second vector may appear under the suffix name.
    EXPECT_EQ(-1, sheet.FindPropertyOffset(GetPropertyId("_BumpMap_TexelSize"), kShaderPropVector));
    EXPECT_EQ(-1, sheet.FindPropertyOffset(GetPropertyId("_BumpMap_HDR"), kShaderPropVector));

    // Made in member order, so the three indices rise; a later write finds the same vectors.
    const ShaderTextureValue before = *sheet.GetTextureValue(offset);
    EXPECT_LE(0, before.scaleOffsetIndex);
    EXPECT_LT(before.scaleOffsetIndex, before.texelSizeIndex);
    EXPECT_LT(before.texelSizeIndex, before.hdrIndex);
    sheet.SetTexture2DById(name, 8, 32, 4, 1.0f / 32, 1.0f / 4);
    EXPECT_EQ(Vector4f(1.0f / 32, 1.0f / 4, 32, 4), StoredVector(name.texelSize));
    const ShaderTextureValue* after = sheet.GetTextureValue(offset);
    EXPECT_EQ(before.scaleOffsetIndex, after->scaleOffsetIndex);
    EXPECT_EQ(before.texelSizeIndex, after->texelSizeIndex);
    EXPECT_EQ(before.hdrIndex, after->hdrIndex);
}

// The declaration fixes the dimension the property expects. A mismatch is reported as an error but
// does not stop the assignment.
TEST_F(ShaderPropertySheetTests, ADeclaredDimensionRejectsOtherTexturesWithAnError)
{
    SerializedTextureProperty declaration;
    declaration.m_DefaultName = "white";
    declaration.m_TexDim = 2;
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_MainTex");
    const int32_t offset = sheet.GetOrAddTextureProperty(name, &declaration);
    EXPECT_EQ(int32_t(0xC0000000u), sheet.GetTextureValue(offset)->defaultTextureName);
    EXPECT_EQ(2, sheet.GetTextureValue(offset)->declaredDimension);
    TestLogCapture log;
    // Dimension 4 is the cube map in the message, against the declared 2 for a 2D texture.
    sheet.SetTextureById(name.name, 9, 4, 0);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Error assigning CUBE texture to 2D texture property '_MainTex': Dimensions must match", log.Messages()[0]);
    EXPECT_EQ(9, sheet.GetTextureValue(offset)->textureID); // stored anyway
    // Clearing the texture with id 0 and dimension 0 is no mismatch, so the count stays at the one
    // message from before.
    sheet.SetTextureById(name.name, 0, 0, 0);
    EXPECT_EQ(1u, log.Count());
}

TEST_F(ShaderPropertySheetTests, ATextureCopyBringsItsVectors)
{
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_GrabTexture");
    ShaderPropertySheet source(kMemShader);
    source.SetTexture2DById(name, 3, 16, 8, 1.0f / 16, 1.0f / 8);
    // Gives the target an entry that the source lacks, so that the entry positions of the two
    // sheets differ and indices taken from the source would not fit here.
    sheet.SetFloat(GetPropertyId("_First"), 0, 1.0f);
    sheet.CopyTexturePropertyFrom(name, source);
    const ShaderTextureValue* copy = sheet.GetTextureValue(sheet.FindPropertyOffset(name.name, kShaderPropTexture));
    EXPECT_EQ(3, copy->textureID);
    EXPECT_EQ(-1, copy->scaleOffsetIndex); // the copied vectors are found again by id
    EXPECT_EQ(Vector4f(1.0f / 16, 1.0f / 8, 16, 8), StoredVector(GetPropertyId("_GrabTexture_TexelSize")));
}

TEST_F(ShaderPropertySheetTests, ClearKeepsCapacityOnlyWhenAsked)
{
    sheet.SetFloat(GetPropertyId("_A"), 0, 1.0f);
    // GetHash returns what the last ComputeHash stored, so the hash has to be computed before
    // Clear can be seen to reset it to 0.
    sheet.ComputeHash();
    EXPECT_NE(0u, sheet.GetHash());
    sheet.Clear(true);
    EXPECT_FALSE(sheet.HasProperty(GetPropertyId("_A")));
    EXPECT_EQ(0u, sheet.GetHash());
    sheet.ReserveValueBytes(64);
    sheet.SetFloat(GetPropertyId("_A"), 0, 1.0f);
    sheet.Clear(false);
    EXPECT_EQ(0, sheet.GetEntryCount());
    EXPECT_EQ(0u, sheet.GetValueByteCount());
}

TEST_F(ShaderPropertySheetTests, TheHashFollowsLayoutAndValues)
{
    // An empty sheet hashes to 0, the same value that Clear leaves behind.
    EXPECT_EQ(0u, sheet.ComputeHash());
    sheet.SetFloat(GetPropertyId("_A"), 0, 1.0f);
    sheet.SetVector(GetPropertyId("_B"), Vector4f(1, 2, 3, 4), 0);
    ShaderPropertySheet same(kMemShader, sheet);
    EXPECT_EQ(sheet.ComputeHash(), same.ComputeHash());
    same.SetFloat(GetPropertyId("_A"), 0, 2.0f);
    // Only a value changed, from 1 to 2. The full hash must differ while the layout hash, which
    // covers the entries and not their values, stays equal.
    EXPECT_NE(sheet.GetHash(), same.ComputeHash());
    EXPECT_EQ(sheet.GetLayoutHash(), same.GetLayoutHash());
}

// Equal content is what lets two draws share a set-up: the same names in the same kinds and
// order, and the same bytes.
TEST_F(ShaderPropertySheetTests, SameContentNeedsEveryNameKindAndByte)
{
    sheet.SetFloat(GetPropertyId("_A"), 0, 1.0f);
    sheet.SetFloat(GetPropertyId("_B"), 0, 2.0f);
    sheet.SetVector(GetPropertyId("_C"), Vector4f(1, 2, 3, 4), 0);
    ShaderPropertySheet copy(kMemShader, sheet);
    EXPECT_TRUE(sheet.HasSameContent(copy));
    ShaderPropertySheet empty(kMemShader), alsoEmpty(kMemShader);
    EXPECT_TRUE(empty.HasSameContent(alsoEmpty));
    EXPECT_FALSE(empty.HasSameContent(sheet));

    // Each variant fills an empty sheet that differs from the reference in one respect, so a
    // comparison that skips that respect fails on a named case.
    struct Variant
    {
        const char* what;
        void (*make)(ShaderPropertySheet& other);
    };
    const Variant variants[] = {
        { "another value", [](ShaderPropertySheet& other) {
             other.SetFloat(GetPropertyId("_A"), 0, 1.0f);
             other.SetFloat(GetPropertyId("_B"), 0, 2.0f);
             other.SetVector(GetPropertyId("_C"), Vector4f(1, 2, 3, 5), 0);
         } },
        { "another name, same bytes", [](ShaderPropertySheet& other) {
             other.SetFloat(GetPropertyId("_A"), 0, 1.0f);
             other.SetFloat(GetPropertyId("_D"), 0, 2.0f);
             other.SetVector(GetPropertyId("_C"), Vector4f(1, 2, 3, 4), 0);
         } },
        { "the names in another order", [](ShaderPropertySheet& other) {
             // The bytes are the same as in the reference (1, 2, then the vector) and so are the
             // kind runs. Only the order of the two float names tells the sheets apart.
             other.SetFloat(GetPropertyId("_B"), 0, 1.0f);
             other.SetFloat(GetPropertyId("_A"), 0, 2.0f);
             other.SetVector(GetPropertyId("_C"), Vector4f(1, 2, 3, 4), 0);
         } },
        { "one entry more", [](ShaderPropertySheet& other) {
             other.SetFloat(GetPropertyId("_A"), 0, 1.0f);
             other.SetFloat(GetPropertyId("_B"), 0, 2.0f);
             other.SetVector(GetPropertyId("_C"), Vector4f(1, 2, 3, 4), 0);
             other.SetFloat(GetPropertyId("_D"), 0, 0.0f);
         } },
        { "a name in another kind", [](ShaderPropertySheet& other) {
             // Also two floats and one vector, so the entry count, the kind starts and the 24
             // value bytes in total match the reference. The names per entry (_A, _C, _B against
             // _A, _B, _C) and the byte contents do not.
             other.SetFloat(GetPropertyId("_A"), 0, 1.0f);
             other.SetVector(GetPropertyId("_B"), Vector4f(2, 0, 0, 0), 0);
             other.SetFloat(GetPropertyId("_C"), 0, 1.0f);
         } },
    };
    for (const Variant& variant : variants)
    {
        ShaderPropertySheet other(kMemShader);
        variant.make(other);
        EXPECT_FALSE(sheet.HasSameContent(other)) << variant.what;
        // Asked both ways round, since the answer may not depend on which sheet is the receiver.
        EXPECT_FALSE(other.HasSameContent(sheet)) << variant.what;
    }
}

TEST_F(ShaderPropertySheetTests, TheFlatFormCarriesTheWholeSheet)
{
    // An empty sheet still needs its fixed header of 36 bytes. Each entry adds 8 bytes and the
    // value bytes follow.
    EXPECT_EQ(36u, sheet.GetFlatSize());
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_MainTex");
    sheet.SetTexture2DById(name, 4, 2, 2, 0.5f, 0.5f);
    sheet.SetFloat(GetPropertyId("_A"), 0, 1.5f);
    sheet.SetMatrix(GetPropertyId("_M"), Matrix4x4f::identity, 0);
    // The hashes travel in the flat form, so they are computed before writing; the reader must
    // return them without computing anything itself.
    sheet.ComputeHash();
    const size_t entries = size_t(sheet.GetEntryCount());
    // Six entries here: the texture, its three vectors, the float and the matrix. Their values
    // take 36 + 48 + 4 + 64 = 152 bytes, so the flat form is 36 + 48 + 152 = 236 bytes long.
    EXPECT_EQ(36 + 8 * entries + sheet.GetValueByteCount(), sheet.GetFlatSize());

    // Declared before the sheet that reads from it, so the buffer outlives that sheet.
    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.WriteFlat(flat.data());
    ShaderPropertySheet read(kMemShader);
    read.ReadFlatInPlace(flat.data());
    EXPECT_EQ(sheet.GetHash(), read.GetHash());
    EXPECT_EQ(sheet.GetLayoutHash(), read.GetLayoutHash());
    ASSERT_EQ(sheet.GetEntryCount(), read.GetEntryCount());
    // Runs up to and including the kind count, because the last start is the end of the last run.
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        EXPECT_EQ(sheet.GetKindStart(k), read.GetKindStart(k));
    ASSERT_EQ(sheet.GetValueByteCount(), read.GetValueByteCount());
    EXPECT_EQ(0, memcmp(sheet.GetValueBytes(), read.GetValueBytes(), sheet.GetValueByteCount()));
    EXPECT_EQ(sheet.ComputeHash(), read.ComputeHash());
}

// Pending entries are collected first and sorted into their runs by one merge. The result must
// match a sheet that received the same properties one at a time, in names, descriptors and kind
// starts.
TEST_F(ShaderPropertySheetTests, MergedPendingEntriesLandAsIfAddedOneByOne)
{
    ShaderPropertySheet direct(kMemShader);
    for (ShaderPropertySheet* target : { &sheet, &direct })
    {
        target->SetFloat(GetPropertyId("_F0"), 0, 1.0f);
        target->SetVector(GetPropertyId("_V0"), Vector4f::one, 0);
        target->SetBuffer(GetPropertyId("_B0"), 3, 0);
    }
    const struct
    {
        int kind;
        const char* name;
    } pending[] = { { kShaderPropMatrix, "_M1" }, { kShaderPropFloat, "_F1" }, { kShaderPropVector, "_V1" }, { kShaderPropFloat, "_F2" } };
    // Indexed by kind: Float is 0, Vector 1 and Matrix 2. The pending table may use only these
    // three unless this array grows too.
    const uint32_t elementBytes[] = { 4, 16, 64 };
    for (const auto& p : pending)
    {
        // A descriptor joins the byte offset of the value with the array size shifted above it.
        // The offset is the current end of the value bytes, so it must be read before the storage
        // grows in the next line.
        const uint32_t desc = uint32_t(sheet.GetValueByteCount()) | (1u << kShaderPropArraySizeShift);
        sheet.GetValueStorage().resize_zeroed(sheet.GetValueByteCount() + elementBytes[p.kind]);
        sheet.AddPendingProperty(p.kind, GetPropertyId(p.name), desc);
        direct.GetOrAddProperty(GetPropertyId(p.name), p.kind, 1, 0);
    }
    // The result is the position among the pending entries: _F1 was added second, after _M1. As in
    // the sheet proper, the kind has to match too.
    EXPECT_EQ(1, sheet.FindPendingProperty(GetPropertyId("_F1"), kShaderPropFloat));
    EXPECT_EQ(-1, sheet.FindPendingProperty(GetPropertyId("_F1"), kShaderPropVector));
    sheet.MergePendingProperties();
    // The merge empties the pending list. The entries now run _F0, _F1, _F2, _V0, _V1, _M1, _B0,
    // with the order of adding kept inside each kind.
    EXPECT_EQ(-1, sheet.FindPendingProperty(GetPropertyId("_F1"), kShaderPropFloat));
    ASSERT_EQ(direct.GetEntryCount(), sheet.GetEntryCount());
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        EXPECT_EQ(direct.GetKindStart(k), sheet.GetKindStart(k)) << k;
    for (int32_t i = 0; i < sheet.GetEntryCount(); ++i)
    {
        EXPECT_EQ(direct.GetName(i), sheet.GetName(i)) << i;
        EXPECT_EQ(direct.GetDesc(i), sheet.GetDesc(i)) << i;
    }
}
