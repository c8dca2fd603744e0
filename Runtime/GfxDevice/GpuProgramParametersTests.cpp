// GPU program descriptions, the value stream they are written to, the stage-text helpers and
// the device's small vertex-declaration caches.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
    // The property-name registry before any test: a name interned before it exists is queued
    // with the address of its (here short-lived) holder, which start-up would write to later.
    class PropertyNameEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { FastPropertyName::StaticInitialize(); }
    };
    ::testing::Environment* const s_PropertyNames = ::testing::AddGlobalTestEnvironment(new PropertyNameEnvironment);

    // Properties by id and kind, as a sheet would hold them.
    class MapValueSource : public GpuProgramValueSource
    {
    public:
        std::map<std::pair<int32_t, int>, std::vector<float>> values;
        std::map<int32_t, int32_t> textures;
        std::map<int32_t, int32_t> buffers;

        // The returned pointer leads into the map's own vector, so it holds only while that entry
        // is left unchanged.
        bool GetValues(int32_t nameID, Kind kind, const uint8_t*& data, int& count) const override
        {
            auto found = values.find({nameID, int(kind)});
            if (found == values.end())
                return false;
            data = reinterpret_cast<const uint8_t*>(found->second.data());
            // The count is in elements, not floats: 16 floats stored under kMatrix are one
            // element, 4 under kVector are one, and 2 under kFloat are two.
            const size_t floats = kind == kFloat ? 1 : kind == kVector ? 4 : 16;
            count = int(found->second.size() / floats);
            return true;
        }
        bool GetTexture(const GpuTextureParameter& parameter, int32_t& textureID) const override
        {
            auto found = textures.find(parameter.nameID);
            // The comma expression stores the id and then yields true, so an id of 0 still counts
            // as found.
            return found != textures.end() && (textureID = found->second, true);
        }
        bool GetBuffer(int32_t nameID, int32_t& handle) const override
        {
            auto found = buffers.find(nameID);
            return found != buffers.end() && (handle = found->second, true);
        }
        bool GetConstantBuffer(int32_t, int32_t[3]) const override { return false; }
    };

    std::vector<uint32_t> Words(const dynamic_array<uint8_t>& stream)
    {
        // The division drops a tail shorter than four bytes; the streams compared here are whole
        // words.
        std::vector<uint32_t> words(stream.size() / 4);
        std::memcpy(words.data(), stream.data(), words.size() * 4);
        return words;
    }
}

TEST(ShaderSourceTests, ExtractDefineBlockTakesWholeBlocksOfTheTagOnly)
{
    // The source holds a longer tag that merely starts with VERTEX, a block with a nested #if, and
    // a block whose text follows the tag after a tab on the same line.
    const core::string source(
        "shared\n#ifdef VERTEX_X\nnot this\n#endif\n#ifdef VERTEX\nv1\n#if A\nnested\n#endif\nv2\n#endif\ntail\n#ifdef VERTEX\tv3\n#endif\n");
    core::string rest;
    const core::string blocks = ExtractDefineBlock("VERTEX", source, &rest);
    // Each block runs from right after the tag to its own #endif, and blocks are joined with
    // nothing in between. The nested #endif stays in the text, so it did not end the first block.
    EXPECT_STREQ("\nv1\n#if A\nnested\n#endif\nv2\n\tv3\n", blocks.c_str());
    // Only the blocks are cut out. The line break after each removed #endif remains, which leaves
    // the empty lines around "tail".
    EXPECT_STREQ("shared\n#ifdef VERTEX_X\nnot this\n#endif\n\ntail\n\n", rest.c_str());

    // When no block carries the tag, the result is empty and the rest is the entire source.
    core::string unchanged;
    EXPECT_TRUE(ExtractDefineBlock("FRAGMENT", source, &unchanged).empty());
    EXPECT_STREQ(source.c_str(), unchanged.c_str());
    // A block that never ends is no block.
    EXPECT_TRUE(ExtractDefineBlock("VERTEX", core::string("#ifdef VERTEX\nopen"), nullptr).empty());
}

TEST(ShaderSourceTests, StructAndArrayNamesParse)
{
    struct Row
    {
        const char* name;
        bool result;
        const char* structName;
        const char* member;
        int index;
        const char* error;
    };
    // The result tells whether the name has the form of a structure member, not whether it parsed:
    // malformed names give true with an error text and empty names. Only "plain" gives false, and
    // without an error. A structure without brackets gets index 0.
    const Row rows[] = {
        {"lights[2].color", true, "lights", "color", 2, ""},
        {"lights[0].color", true, "lights", "color", 0, ""},
        {"lights[x].color", true, "", "", -1, "array index of struct parameter 'lights[x].color' cannot be recognized"},
        {"a[1].b[2].c", true, "", "", -1, "struct parameter 'a[1].b[2].c' has nested arrays"},
        {"lightsArray.color", true, "lightsArray", "color", 0, ""},
        {"plain", false, "", "", -1, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        core::string structName, member, error;
        // Set afresh for each row, so no row sees an index left by the one before. The expected -1
        // also holds where the parser leaves the index alone.
        int index = -1;
        EXPECT_EQ(row.result, ParseStructParameterName(row.name, structName, member, index, error));
        EXPECT_STREQ(row.structName, structName.c_str());
        EXPECT_STREQ(row.member, member.c_str());
        EXPECT_EQ(row.index, index);
        EXPECT_STREQ(row.error, error.c_str());
    }

    size_t length = 0;
    // The length is that of the name without its suffix: "colors[0]" gives 6. A name without
    // brackets passes with its full length, while an index other than 0 or a second dimension is
    // refused.
    EXPECT_TRUE(ParseArrayParameterName("colors[0]", length));
    EXPECT_EQ(6u, length);
    EXPECT_TRUE(ParseArrayParameterName("single", length));
    EXPECT_EQ(6u, length);
    EXPECT_FALSE(ParseArrayParameterName("colors[1]", length));
    EXPECT_FALSE(ParseArrayParameterName("grid[0][0]", length));

    bool endsWithIndex = false;
    // In these cases either a trailing "[0]" or a third argument of 2 makes the name an array. The
    // flag reports the suffix alone.
    EXPECT_TRUE(IsArrayUniformName("a[0]", 4, 1, endsWithIndex));
    EXPECT_TRUE(endsWithIndex);
    EXPECT_FALSE(IsArrayUniformName("a", 1, 1, endsWithIndex));
    EXPECT_TRUE(IsArrayUniformName("abc", 3, 2, endsWithIndex));
    // The first call set the flag to true, so this also shows that later calls clear it.
    EXPECT_FALSE(endsWithIndex);
}

// 0xFFFF, texture count 0, 0xFFFFFFFF, sampler count 0, whole-buffer count 0.
TEST(GpuProgramValueStreamTests, ProgramWithoutParametersWritesTwentyBytes)
{
    GpuProgramParameters params;
    params.Finalize();
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(params, MapValueSource(), stream);
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFu, 0u, 0xFFFFFFFFu, 0u, 0u}), Words(stream));
    EXPECT_LE(stream.size(), params.GetValueStreamSize());
}

TEST(GpuProgramValueStreamTests, ShortArrayIsPaddedWithZerosAndValuesFollowTheSortedOrder)
{
    GpuProgramParameters params;
    // The two -1 arguments make these loose values outside any structure. _Tint is added first on
    // purpose, so that the sort has to move it behind the one-column values.
    params.AddVectorParam("_Tint", 0, 0, kGpuValueFloat, 4, -1, -1, nullptr);
    params.AddVectorParam("_Weights", 16, 4, kGpuValueFloat, 1, -1, -1, nullptr);
    params.AddVectorParam("_Unset", 32, 0, kGpuValueFloat, 1, -1, -1, nullptr);
    params.AddTextureParam("_MainTex", 3, 3, false, 2, nullptr);
    params.Finalize();
    // One-column values sort first: _Weights, _Unset, then _Tint.
    ASSERT_EQ(GetPropertyId("_Weights"), params.GetValues()[0].nameID);
    EXPECT_EQ(2, params.GetValueCounts()[0]);
    EXPECT_EQ(1, params.GetValueCounts()[1]);

    MapValueSource source;
    // _Weights gets two of its four declared floats, and _Unset gets none at all.
    source.values[{GetPropertyId("_Weights"), GpuProgramValueSource::kFloat}] = {1.5f, 2.5f};
    source.values[{GetPropertyId("_Tint"), GpuProgramValueSource::kVector}] = {1, 2, 3, 4};
    source.textures[GetPropertyId("_MainTex")] = 77;
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(params, source, stream);
    const std::vector<uint32_t> words = Words(stream);
    float a = 1.5f, b = 2.5f, one = 1, two = 2, three = 3, four = 4;
    auto bits = [](float f) { uint32_t w; std::memcpy(&w, &f, 4); return w; };
    // A header holds the element count in its high half and the position in the sorted list in its
    // low half. _Weights is 4 elements at position 0, its two missing floats written as zeros.
    // _Unset, at position 1, is skipped, so _Tint follows with position 2. 0xFFFF ends the values;
    // then come one texture, its index and sampler index (both 3), dimension 2 and id 77.
    const std::vector<uint32_t> expected = {(4u << 16) | 0u, bits(a), bits(b), 0u, 0u, (1u << 16) | 2u, bits(one), bits(two), bits(three), bits(four),
        0xFFFFu, 1u, 3u, 3u, 2u, 77u, 0xFFFFFFFFu, 0u, 0u};
    EXPECT_EQ(expected, words);
    // The stream is 19 words, or 76 bytes, while the bound is 84: it also counts the 8 bytes
    // _Unset would take if it had a value.
    EXPECT_LE(stream.size(), params.GetValueStreamSize());
}

// A count the 16-bit header cannot hold would be cut, and the reader would take the value's
// bytes for headers; such a value is left out and the ones after it still follow.
TEST(GpuProgramValueStreamTests, ArrayTooLongForTheHeaderIsLeftOut)
{
    GpuProgramParameters params;
    // 0x10000 is one more than the largest count 16 bits can hold, 65535.
    params.AddVectorParam("_Huge", 0, 0x10000, kGpuValueFloat, 1, -1, -1, nullptr);
    params.AddVectorParam("_Tint", 16, 0, kGpuValueFloat, 4, -1, -1, nullptr);
    params.Finalize();
    // The case needs _Huge to sort ahead of _Tint; otherwise nothing would follow the value left
    // out.
    ASSERT_EQ(GetPropertyId("_Huge"), params.GetValues()[0].nameID);

    MapValueSource source;
    source.values[{GetPropertyId("_Huge"), GpuProgramValueSource::kFloat}] = {1.0f};
    source.values[{GetPropertyId("_Tint"), GpuProgramValueSource::kVector}] = {0, 0, 0, 0};
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(params, source, stream);
    // _Tint keeps its sorted position 1 in the header although nothing was written for position 0.
    // The four zeros after it are its own data.
    const std::vector<uint32_t> expected = {(1u << 16) | 1u, 0u, 0u, 0u, 0u, 0xFFFFu, 0u, 0xFFFFFFFFu, 0u, 0u};
    EXPECT_EQ(expected, Words(stream));
}

TEST(GpuProgramParametersTests, ObjectToWorldLivesOnlyInTheBuiltinTable)
{
    GpuProgramParameters params;
    GpuProgramParameters::NameList names;
    params.AddMatrixParam("trelm_ObjectToWorld", 7, 0, kGpuValueFloat, 4, 4, -1, -1, &names);
    params.AddMatrixParam("trelm_MatrixVP", 9, 0, kGpuValueFloat, 4, 4, -1, -1, &names);
    params.Finalize();
    EXPECT_EQ(7, params.GetBuiltin(kGpuBuiltinObjectToWorld).index);
    EXPECT_EQ(9, params.GetBuiltin(kGpuBuiltinMatrixVP).index);
    EXPECT_EQ(-1, params.GetBuiltin(kGpuBuiltinWorldToObject).index);
    // The view-projection is also an ordinary value; object-to-world is not.
    ASSERT_EQ(1u, params.GetValues().size());
    EXPECT_EQ(GetPropertyId("trelm_MatrixVP"), params.GetValues()[0].nameID);
    // Both names are listed, because the id is resolved before object-to-world is kept out of the
    // value list.
    EXPECT_EQ(2u, names.size());

    MapValueSource source;
    // The source does offer a value for object-to-world, so its absence from the stream comes from
    // the description and not from a missing property.
    source.values[{GetPropertyId("trelm_ObjectToWorld"), GpuProgramValueSource::kMatrix}] = std::vector<float>(16, 1.0f);
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(params, source, stream);
    // The end marker comes first: the view-projection is in the value list, but the source has no
    // value for it.
    EXPECT_EQ(0xFFFFu, Words(stream)[0]);
}

TEST(GpuProgramCreationTests, TypesOfOtherRenderersMakeNothingAndUnknownTypesWarn)
{
    RecordingGfxDevice device;
    GpuProgramCreation creation;
    {
        // The inner scope ends this capture before the next one starts, so the silent cases and
        // the warning are counted apart.
        TestLogCapture log;
        EXPECT_EQ(nullptr, device.CreateGpuProgram(5, "x", 1, creation));
        // Type 23 without code would give the dummy program on Metal, but the renderer is checked
        // first, so here it gives null.
        EXPECT_EQ(nullptr, device.CreateGpuProgram(23, "", 0, creation));
        EXPECT_EQ(0u, log.Count());
    }
    TestLogCapture log;
    // 30 lies outside the known types 1 to 25, so it passes every type check and reaches the
    // warning.
    EXPECT_EQ(nullptr, device.CreateGpuProgram(30, "x", 1, creation));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Trelm version.", log.Messages()[0]);
}

namespace
{
    // Counts the requests the cache could not answer itself: a hit leaves lookups unchanged, a
    // miss adds one.
    class CountingDeclarationDevice : public RecordingGfxDevice
    {
    public:
        int lookups = 0;
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
        {
            ++lookups;
            // A made-up address that is compared and never dereferenced here. Layout(3) gives
            // 0x1003, so a wrong cache entry would show up as a wrong pointer.
            return reinterpret_cast<VertexDeclaration*>(uintptr_t(0x1000 + channels.channels[0].offset));
        }
    };

    VertexChannelsInfo Layout(uint8_t offset)
    {
        // Everything else is zeroed, so two layouts differ only in the offset, and the same offset
        // always gives an equal key.
        VertexChannelsInfo info = {};
        info.channels[0] = {0, offset, 0, 3};
        return info;
    }
}

TEST(VertexDeclarationCacheTests, MostRecentlyUsedCacheKeepsFourAndEvictsTheLeastRecent)
{
    CountingDeclarationDevice device;
    // Five different layouts go into a cache of four, so each is a lookup and the fifth pushes out
    // layout 1.
    for (uint8_t i = 1; i <= 5; ++i)
        EXPECT_EQ(reinterpret_cast<VertexDeclaration*>(uintptr_t(0x1000 + i)), device.GetVertexDeclarationCached(Layout(i), 2));
    EXPECT_EQ(5, device.lookups);
    // 2 to 5 stay; asking for 5 again is a hit, for 1 a lookup that evicts 2.
    device.GetVertexDeclarationCached(Layout(5), 2);
    // Hits reorder the cache too: from most to least recent it now holds 3, 5, 4, 2.
    device.GetVertexDeclarationCached(Layout(3), 2);
    EXPECT_EQ(5, device.lookups);
    device.GetVertexDeclarationCached(Layout(1), 2);
    EXPECT_EQ(6, device.lookups);
    // Layout 2 was just evicted, so this is a lookup again, and it pushes out 4, by now the least
    // recent.
    device.GetVertexDeclarationCached(Layout(2), 2);
    EXPECT_EQ(7, device.lookups);
    // Still a hit only because 3 was asked for earlier. If entries left in the order they were
    // inserted, bringing back 2 would have evicted 3.
    device.GetVertexDeclarationCached(Layout(3), 2);
    EXPECT_EQ(7, device.lookups);
    // Other caches are their own.
    device.GetVertexDeclarationCached(Layout(3), 0);
    // The second argument selects the cache: layout 3 is held in cache 2, yet cache 0 has to look
    // it up.
    EXPECT_EQ(8, device.lookups);
    // A format change is another key.
    VertexChannelsInfo other = Layout(3);
    // The offset stays 3, so the fake device would return the same pointer either way; only the
    // lookup count shows that the format is part of the key.
    other.channels[0].format = 1;
    device.GetVertexDeclarationCached(other, 0);
    EXPECT_EQ(9, device.lookups);
}
