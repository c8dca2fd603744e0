/*
 * Exercises the per-draw layout check through small made-up buffers, comparing error codes and the
 * derived group offsets and sizes. Param turns a name into the id a compiled member carries, and
 * Check runs the full validator sequence on a fresh instance. The table test covers one code per
 * row, while the later tests look at the resulting layout, name lookup and the size limit.
 */
#include "Runtime/Shaders/BuiltinPerDrawLayout.h"

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
    // These must equal the type values AddParam accepts, 0 and 3.
    constexpr int32_t kFloat = 0;
    constexpr int32_t kHalf = 3;

    PerDrawParam Param(const char* name, int32_t offset, int32_t type = kFloat, int32_t columns = 4)
    {
        FastPropertyName id;
        id.Init(name);
        return PerDrawParam { id.index, offset, type, columns };
    }

    // One sub-shader's check over stage buffers of the given sizes, each holding params.
    int32_t Check(std::initializer_list<int32_t> bufferSizes, const std::vector<PerDrawParam>& params, PerDrawLayout* layout = nullptr)
    {
        PerDrawLayoutValidator validator;
        // Each size stands for one more stage buffer with the same members, so two equal sizes
        // also test that repeated members are accepted.
        for (int32_t size : bufferSizes)
        {
            validator.BeginBuffer(size);
            for (const PerDrawParam& param : params)
                validator.AddParam(param);
        }
        validator.Finish();
        // The layout stays as the caller left it on an error, which is why the tests assert
        // kPerDrawOK before reading it.
        if (layout != nullptr && validator.GetError() == kPerDrawOK)
            validator.CopyResult(*layout);
        return validator.GetError();
    }
}

TEST(BuiltinPerDrawLayoutTests, ErrorCodesOfTheCheck)
{
    // Group 0 needs 64 + 64 + 16 + 16 = 160 bytes even when only its matrices are present, so 160
    // passes and 128 fails as an overlap. A lone trelm_WorldToObject at 0 fails the same way,
    // because its place in the group is 64 and the group would start at -64.
    const struct
    {
        const char* what;
        std::initializer_list<int32_t> sizes;
        std::vector<PerDrawParam> params;
        int32_t error;
    } cases[] = {
        { "object matrices in 160 bytes", { 160 }, { Param("trelm_ObjectToWorld", 0), Param("trelm_WorldToObject", 64) }, kPerDrawOK },
        { "object matrices in 128 bytes", { 128 }, { Param("trelm_ObjectToWorld", 0), Param("trelm_WorldToObject", 64) }, kPerDrawOverlap },
        { "group would start before 0", { 160 }, { Param("trelm_WorldToObject", 0) }, kPerDrawOverlap },
        { "half and full probe terms", { 64 }, { Param("trelm_SHAr", 0, kHalf), Param("trelm_SHAg", 16) }, kPerDrawMixedPrecision },
        { "half LOD fade", { 160 }, { Param("trelm_LODFade", 128, kHalf) }, kPerDrawMustBeFull },
        { "float2 member", { 160 }, { Param("anything", 0, kFloat, 2) }, kPerDrawTooFewColumns },
        { "integer member", { 160 }, { Param("anything", 0, 1) }, kPerDrawBadType },
        { "full member off 16", { 160 }, { Param("trelm_LightmapST", 8) }, kPerDrawMisalignedFull },
        { "half member off 8", { 160 }, { Param("trelm_SpecCube0_HDR", 4, kHalf) }, kPerDrawMisalignedHalf },
        { "member past the end", { 32 }, { Param("trelm_ObjectToWorld", 0) }, kPerDrawPastBufferEnd },
        { "two buffer sizes", { 160, 176 }, { Param("trelm_ObjectToWorld", 0) }, kPerDrawBufferSizeMismatch },
        { "overlapping groups", { 160 }, { Param("trelm_ObjectToWorld", 0), Param("trelm_LightmapST", 16) }, kPerDrawOverlap },
        { "letter case ignored", { 160 }, { Param("TRELM_objecttoworld", 0) }, kPerDrawOK },
        { "other members are ignored", { 176 }, { Param("trelm_ObjectToWorld", 0), Param("_MyValue", 160) }, kPerDrawOK },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, Check(c.sizes, c.params)) << c.what;
}

// The two matrices cover 128 bytes, yet the expected size is 160: the two absent one-row members
// still take up their space.
TEST(BuiltinPerDrawLayoutTests, AGroupSpansItsFullSizeWithMembersMissing)
{
    PerDrawLayout layout;
    ASSERT_EQ(kPerDrawOK, Check({ 160 }, { Param("trelm_ObjectToWorld", 0), Param("trelm_WorldToObject", 64) }, &layout));
    EXPECT_EQ(1u, layout.groupMask);
    EXPECT_EQ(160, layout.bufferSize);
    EXPECT_EQ(0, layout.groupOffset[0]);
    EXPECT_EQ(160, layout.groupSize[0]);
    EXPECT_EQ(-1, layout.groupOffset[1]);
    EXPECT_FALSE(layout.halfPrecision);
}

// The groups touch at byte 16 without sharing one, so this guards the exclusive end of the marked
// ranges.
TEST(BuiltinPerDrawLayoutTests, NeighbouringGroupsStaySeparate)
{
    PerDrawLayout layout;
    ASSERT_EQ(kPerDrawOK, Check({ 32 }, { Param("trelm_SpecCube0_HDR", 0), Param("trelm_SpecCube1_HDR", 16) }, &layout));
    EXPECT_EQ((1u << 7) | (1u << 8), layout.groupMask);
    EXPECT_EQ(0, layout.groupOffset[7]);
    EXPECT_EQ(16, layout.groupSize[7]);
    EXPECT_EQ(16, layout.groupOffset[8]);
    EXPECT_EQ(16, layout.groupSize[8]);
}

// Seven rows of 8 bytes give 56. trelm_SHC is the seventh member, so its offset 6 * 8 = 48 agrees
// with a group start of 0.
TEST(BuiltinPerDrawLayoutTests, HalfPrecisionGroupsUseEightByteRows)
{
    PerDrawLayout layout;
    ASSERT_EQ(kPerDrawOK, Check({ 64 }, { Param("trelm_SHAr", 0, kHalf), Param("trelm_SHC", 48, kHalf) }, &layout));
    EXPECT_EQ(1u << 3, layout.groupMask);
    EXPECT_EQ(56, layout.groupSize[3]);
    EXPECT_TRUE(layout.halfPrecision);
}

TEST(BuiltinPerDrawLayoutTests, NamesAreFoundWithoutRegardToCase)
{
    EXPECT_TRUE(IsBuiltinPerRendererParamName("trelm_SHAr"));
    EXPECT_TRUE(IsBuiltinPerRendererParamName("TRELM_LIGHTINDICES"));
    // A mere prefix of the trelm_SHAr family must not match; whole names are compared.
    EXPECT_FALSE(IsBuiltinPerRendererParamName("trelm_SHA"));
    int group = -1, position = -1;
    EXPECT_TRUE(FindBuiltinPerRendererParam(Param("trelm_MotionVectorsParams", 0), group, position));
    EXPECT_EQ(6, group);
    // Positions count from zero, and this is the third member of its group.
    EXPECT_EQ(2, position);
}

// A size read from data (up to 2 GiB) must not size the map of two bytes per buffer byte: a
// buffer larger than any device binds is refused with a logged error; the largest one checks.
TEST(BuiltinPerDrawLayoutTests, ABufferLargerThanADeviceBindsIsRefused)
{
    const std::vector<PerDrawParam> matrices = { Param("trelm_ObjectToWorld", 0), Param("trelm_WorldToObject", 64) };
    TestLogCapture log;
    EXPECT_EQ(kPerDrawBufferTooLarge, Check({ INT32_MAX }, matrices));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The TrelmPerDraw constant buffer of 2147483647 bytes is larger than the 65536 bytes a device binds; its per-draw layout is refused.",
              log.Messages()[0]);
    // The second, equal size only goes through the comparison with the stored one, so this call
    // logs a single message.
    EXPECT_EQ(kPerDrawBufferTooLarge, Check({ kMaxPerDrawBufferSize + 16, kMaxPerDrawBufferSize + 16 }, matrices));
    EXPECT_EQ(kPerDrawBufferSizeMismatch, Check({ kMaxPerDrawBufferSize + 16, 160 }, matrices)) << "a later code still wins";

    PerDrawLayout layout;
    // Places the group at 65536 - 160 = 65376, a multiple of 16, so that it ends exactly on the
    // last byte of the largest buffer.
    const int32_t last = kMaxPerDrawBufferSize - 160;
    EXPECT_EQ(kPerDrawOK, Check({ kMaxPerDrawBufferSize }, { Param("trelm_ObjectToWorld", last), Param("trelm_WorldToObject", last + 64) }, &layout));
    EXPECT_EQ(last, layout.groupOffset[0]);
    // One message for each of the three oversized checks above; the largest accepted size adds
    // none.
    EXPECT_EQ(3u, log.Count());
}
