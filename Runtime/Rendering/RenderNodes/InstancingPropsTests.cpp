// Packing of instanced values: renderer instances (LOD fade, sprite flips, lightmap records in
// half and float, material and default fallbacks, int truncation, unsupported types) and
// explicit instances from block arrays (short arrays, visible indices past the matrix array,
// the occlusion default); the half conversion's rounding against exact binary16 values.

#include "Runtime/Rendering/RenderNodes/InstancingProps.h"

#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace InstancingPropsTestsDetail
{
    // The kind goes in the high nibble of the format, so a half (1) vector (1) gives 0x11. Buffer
    // 0 and the 128-byte stride must match the single buffer and slot size that both fixtures use.
    InstancedProperty Property(int32_t nameId, int builtin, InstancedDataType type, InstancedKind kind, int components, int offset = 0)
    {
        InstancedProperty p;
        p.nameId = nameId;
        p.bufferIndex = 0;
        p.builtinIndex = uint8_t(builtin);
        p.format = uint8_t(type | (kind << 4));
        p.components = uint8_t(components);
        p.offset = uint16_t(offset);
        p.stride = 128;
        return p;
    }

    // Derives the kind from the component count: 1 is a float, 16 a matrix, anything between a
    // vector. The id is that of the single-value name, so a block array meant for this property
    // has to be recorded under that name too.
    InstancedProperty Builtin(int builtin, InstancedDataType type, int components)
    {
        return Property(GetInstancedBuiltinNameID(builtin), builtin, type, components == 1 ? kInstancedKindFloat : components == 16 ? kInstancedKindMatrix : kInstancedKindVector, components);
    }

    // Reads from the start of an instance's 128-byte slot, so it sees properties packed at offset
    // 0. A count above 32 would run on into the next instance.
    std::vector<float> Floats(const std::vector<uint8_t>& buffer, size_t instance, size_t count)
    {
        std::vector<float> out(count);
        std::memcpy(out.data(), buffer.data() + instance * 128, count * 4);
        return out;
    }

    // A queue of render nodes with one record each (plus light records), and a buffer of
    // 128-byte instances filled with a marker.
    struct RendererFixture
    {
        RenderNodeQueue queue{ kMemTempJobAlloc };
        std::vector<InstanceRecord> records;
        std::vector<uint8_t> buffer;
        // Holds plain pointers to the queue and the records above, so the records must not be
        // resized once the constructor has filled this in.
        RendererInstancesInfo info;

        RendererFixture(uint32_t count, uint32_t recordsPerInstance)
        {
            queue.GetNodes().resize_uninitialized(count);
            // The resize leaves the nodes' memory raw. Zeroing it gives each node null custom
            // properties, a null draw function and layer 0, which the tests rely on for nodes they
            // do not set up.
            std::memset(queue.GetNodes().data(), 0, sizeof(RenderNode) * count);
            queue.SetNodeCount(count);
            records.resize(size_t(count) * recordsPerInstance);
            for (uint32_t i = 0; i < count; ++i)
            {
                // Word 0 of an instance's first record is its node index. With three records per
                // instance, instance 1 starts at record 3, and records 4 and 5 stay zero until a
                // test writes light data there.
                records[i * recordsPerInstance] = { { i, 0, 0, 0 } };
                // Distinct ids starting at 100 let a test tell which node a warning was logged
                // for.
                queue.GetNode(i).instanceID = int32_t(100 + i);
            }
            // A slot still reading 0xEE was not written, which tells a skipped property from one
            // packed as zeros.
            buffer.assign(size_t(count) * 128, 0xEE);
            info.instanceRecords = records.data();
            info.recordCount = records.size();
            info.recordsPerInstance = recordsPerInstance;
            info.nodes = &queue;
        }

        // Packs one property for the whole queue. The marker is not restored between calls, so a
        // second pack writes over the values of the first.
        void Pack(const InstancedProperty& p, const ShaderPropertySheet* material = nullptr)
        {
            uint8_t* buffers[1] = { buffer.data() };
            PackRendererInstances(&p, 1, 0, buffers, 0, uint32_t(queue.GetNodeCount()), material, info);
        }
    };

    TEST(InstancingPropsTests, LODFadePacksItsMagnitudeAndSixteenths)
    {
        // The second value is the magnitude in sixteenths and stops at 15/16: 0.5 gives 8/16, 1.0
        // gives 15/16 = 0.9375 rather than 1. The negative fade of -0.25 loses its sign in both
        // values and gives 0.25 and 4/16.
        RendererFixture f(3, 1);
        f.queue.GetNode(0).lodFade = 0.5f;
        f.queue.GetNode(1).lodFade = 1.0f;
        f.queue.GetNode(2).lodFade = -0.25f;
        f.Pack(Builtin(kInstancedLODFade, kInstancedDataFloat, 2));
        EXPECT_EQ((std::vector<float>{ 0.5f, 0.5f }), Floats(f.buffer, 0, 2));
        EXPECT_EQ((std::vector<float>{ 1.0f, 0.9375f }), Floats(f.buffer, 1, 2));
        EXPECT_EQ((std::vector<float>{ 0.25f, 0.25f }), Floats(f.buffer, 2, 2));
    }

    // Serves as an identity: a node counts as a sprite when its draw pointer equals the function
    // registered with SetInstancedSpriteSource.
    void DrawNothing(const RenderNodeQueue&, uint32_t, uint32_t, int32_t) {}
    void ReadTestSprite(const RenderNode& node, ColorRGBAf& color, bool& flipX, bool& flipY)
    {
        // Taking the flip from the layer lets a test choose it per node: layer 1 packs as -1 and
        // the zeroed default layer as 1.
        flipX = node.layer == 1;
        flipY = false;
        color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    }

    TEST(InstancingPropsTests, SpriteValuesComeOnlyFromSpriteRenderers)
    {
        // The registration outlives the fixture, so the test clears it again at its end; otherwise
        // later tests would still see DrawNothing nodes as sprites.
        SetInstancedSpriteSource(DrawNothing, ReadTestSprite);
        RendererFixture f(2, 1);
        f.queue.GetNode(0).draw = DrawNothing;
        f.queue.GetNode(0).layer = 1;
        f.queue.GetNode(1).draw = DrawNothing;
        f.Pack(Builtin(kInstancedSpriteFlip, kInstancedDataFloat, 2));
        EXPECT_EQ((std::vector<float>{ -1, 1 }), Floats(f.buffer, 0, 2));
        EXPECT_EQ((std::vector<float>{ 1, 1 }), Floats(f.buffer, 1, 2));
        f.Pack(Builtin(kInstancedSpriteColor, kInstancedDataFloat, 4));
        EXPECT_EQ((std::vector<float>{ 0.25f, 0.5f, 0.75f, 1.0f }), Floats(f.buffer, 1, 4));

        // This node keeps the null draw function from the zeroed memory, so it is no sprite even
        // though a source is registered. The packer warns with the node's instance id and leaves
        // the slot untouched.
        RendererFixture other(1, 1);
        TestLogCapture log;
        other.Pack(Builtin(kInstancedSpriteColor, kInstancedDataFloat, 4));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.", log.Messages()[0]);
        EXPECT_EQ(100, log.InstanceIDs()[0]);
        EXPECT_EQ(0xEE, other.buffer[0]);
        SetInstancedSpriteSource(nullptr, nullptr);
    }

    TEST(InstancingPropsTests, LightmapRecordsPackOnlyAsFloats)
    {
        RendererFixture f(1, 3);
        // Slot 1 is the record right after the one holding the node index. The instance's third
        // record stays zero and must not show up in the result.
        f.info.lightmapSlot = 1;
        f.records[1] = { { 0x3F800000u, 0x40000000u, 0, 0 } };  // (1, 2, 0, 0)
        {
            // The scope ends the capture before the float pack below. Comparing the whole message
            // list also proves that the half variant warns exactly once.
            TestLogCapture log;
            f.Pack(Builtin(kInstancedLightmapST, kInstancedDataHalf, 4));
            EXPECT_EQ((std::vector<std::string>{ "Instancing: Unhandled property 'trelm_LightmapST'. Values are undefined." }), log.Messages());
            EXPECT_EQ(0xEE, f.buffer[0]);
        }
        f.Pack(Builtin(kInstancedLightmapST, kInstancedDataFloat, 4));
        EXPECT_EQ((std::vector<float>{ 1, 2, 0, 0 }), Floats(f.buffer, 0, 4));
    }

    TEST(InstancingPropsTests, CustomValuesFallBackToTheMaterialThenZeros)
    {
        RendererFixture f(3, 1);
        ShaderPropertySheet material(kMemTempAlloc);
        material.SetVector(GetPropertyId("_MaterialOnly"), Vector4f(1, 2, 3, 4), 0);
        ShaderPropertySheet block(kMemTempAlloc);
        block.SetVector(GetPropertyId("_MaterialOnly"), Vector4f(9, 8, 7, 6), 0);
        // The hash has to be computed before GetHash is read for the node below.
        block.ComputeHash();
        // The middle node has its own block.
        f.queue.GetNode(1).customProperties = &block;
        // The hash is stored shifted up by one, which leaves bit 0 clear.
        f.queue.GetNode(1).customPropertiesInfo = block.GetHash() << 1;
        f.Pack(Property(GetPropertyId("_MaterialOnly"), kInstancedNotBuiltin, kInstancedDataFloat, kInstancedKindVector, 4), &material);
        EXPECT_EQ((std::vector<float>{ 1, 2, 3, 4 }), Floats(f.buffer, 0, 4));
        EXPECT_EQ((std::vector<float>{ 9, 8, 7, 6 }), Floats(f.buffer, 1, 4));
        // Node 2 follows the node with its own block, so this catches a packer that carries the
        // block's value location over to the next instance.
        EXPECT_EQ((std::vector<float>{ 1, 2, 3, 4 }), Floats(f.buffer, 2, 4));
        // The slots still hold the earlier vectors, so reading zeros here shows that the default
        // was really written.
        f.Pack(Property(GetPropertyId("_Nowhere"), kInstancedNotBuiltin, kInstancedDataFloat, kInstancedKindVector, 4), &material);
        EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0 }), Floats(f.buffer, 2, 4));
        f.queue.GetNode(1).customProperties = nullptr;  // the queue's clear would release it
    }

    TEST(InstancingPropsTests, IntsTruncateAndUnsupportedTypesWarn)
    {
        RendererFixture f(1, 1);
        ShaderPropertySheet material(kMemTempAlloc);
        // Truncation goes toward zero, so -1.9 becomes -1 and not -2. NaN gives 0, and 3e9, above
        // 2147483647, saturates at INT32_MAX. A plain C++ cast is undefined for the last two, so
        // the packer has to treat them separately.
        material.SetVector(GetPropertyId("_Counts"), Vector4f(1.9f, -1.9f, std::numeric_limits<float>::quiet_NaN(), 3e9f), 0);
        f.Pack(Property(GetPropertyId("_Counts"), kInstancedNotBuiltin, kInstancedDataInt, kInstancedKindVector, 4), &material);
        int32_t ints[4];
        std::memcpy(ints, f.buffer.data(), 16);
        EXPECT_EQ(1, ints[0]);
        EXPECT_EQ(-1, ints[1]);
        EXPECT_EQ(0, ints[2]);
        EXPECT_EQ(INT32_MAX, ints[3]);

        TestLogCapture log;
        // A matrix of 9 components and an int vector of 6 are both refused. Neither name is in the
        // material, yet the message is about the data type, not a missing value.
        f.Pack(Property(GetPropertyId("_Basis"), kInstancedNotBuiltin, kInstancedDataFloat, kInstancedKindMatrix, 9), &material);
        f.Pack(Property(GetPropertyId("_Wide"), kInstancedNotBuiltin, kInstancedDataInt, kInstancedKindVector, 6), &material);
        EXPECT_EQ((std::vector<std::string>{ "Instancing: Ignore property '_Basis' because the data type is not supported. Values are undefined.",
                      "Instancing: Ignore property '_Wide' because the data type is not supported. Values are undefined." }),
            log.Messages());
    }

    // ---------------------------------------------------------------- explicit instances

    struct BlockFixture
    {
        // Members are destroyed in reverse order, so the sheets outlive the info that points to
        // the block.
        ShaderPropertySheet block{ kMemTempAlloc };
        ShaderPropertySheet material{ kMemTempAlloc };
        std::vector<uint8_t> buffer;
        InstancedDrawInfo info;

        explicit BlockFixture(uint32_t count) : buffer(size_t(count) * 128, 0xEE) {}

        // Tests fill the block, the material and the info's light or visibility fields first. With
        // no visible indices, instance i reads element i of a block array.
        void Pack(const InstancedProperty& p, uint32_t first, uint32_t count)
        {
            uint8_t* buffers[1] = { buffer.data() };
            info.propertyBlock = &block;
            PackBlockInstances(&p, 1, 0, buffers, first, count, &material, info);
        }
    };

    TEST(InstancingPropsTests, AShortBlockArrayLeavesTheRestToTheMaterial)
    {
        // With 10 array elements for 25 instances, instance 9 is the last one served by the block,
        // and instances 10 to 24 take the material's vector.
        BlockFixture f(25);
        std::vector<Vector4f> colors;
        for (int i = 0; i < 10; ++i)
            colors.push_back(Vector4f(float(i), 0, 0, 1));
        f.block.SetArray(GetPropertyId("_Color"), kShaderPropVector, colors.data(), 10);
        f.material.SetVector(GetPropertyId("_Color"), Vector4f(7, 7, 7, 7), 0);
        f.Pack(Property(GetPropertyId("_Color"), kInstancedNotBuiltin, kInstancedDataFloat, kInstancedKindVector, 4), 0, 25);
        EXPECT_EQ((std::vector<float>{ 9, 0, 0, 1 }), Floats(f.buffer, 9, 4));
        EXPECT_EQ((std::vector<float>{ 7, 7, 7, 7 }), Floats(f.buffer, 10, 4));
        EXPECT_EQ((std::vector<float>{ 7, 7, 7, 7 }), Floats(f.buffer, 24, 4));

        // Absent from both: the probe occlusion defaults to ones, anything else to zeros.
        f.Pack(Builtin(kInstancedProbesOcclusion, kInstancedDataFloat, 4), 0, 25);
        EXPECT_EQ((std::vector<float>{ 1, 1, 1, 1 }), Floats(f.buffer, 3, 4));
        f.Pack(Property(GetPropertyId("_Absent"), kInstancedNotBuiltin, kInstancedDataFloat, kInstancedKindVector, 4), 0, 25);
        EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0 }), Floats(f.buffer, 3, 4));
    }

    TEST(InstancingPropsTests, VisibleIndicesPastTheMatrixArrayWriteZeroMatrices)
    {
        BlockFixture f(4);
        Matrix4x4f matrices[3];
        for (int i = 0; i < 3; ++i)
            matrices[i].SetTranslate(Vector3f(float(i + 1), 0, 0));
        // The array is recorded under the built-in's single-value name, the same id that Builtin()
        // puts in the property.
        f.block.SetArray(GetInstancedBuiltinNameID(kInstancedObjectToWorld), kShaderPropMatrix, matrices, 3);
        // Instance 0 reads element 2 and instance 1 element 0. Index 3 equals the array's length
        // and is the first one out of range; 1000 lies far beyond it. The packer must check both
        // against the length before reading.
        const int32_t visible[4] = { 2, 0, 3, 1000 };
        f.info.visibleIndices = visible;
        f.info.visibleCount = 4;
        f.Pack(Builtin(kInstancedObjectToWorld, kInstancedDataFloat, 16), 0, 4);
        // Float 12 is the x translation, as the matrices are packed column by column. Element 2
        // was moved by 3.
        EXPECT_EQ(3.0f, Floats(f.buffer, 0, 16)[12]);
        EXPECT_EQ(1.0f, Floats(f.buffer, 1, 16)[12]);
        EXPECT_EQ(std::vector<float>(16, 0.0f), Floats(f.buffer, 2, 16));
        EXPECT_EQ(std::vector<float>(16, 0.0f), Floats(f.buffer, 3, 16));
        // The inverse of element 0 moves back by one.
        f.Pack(Builtin(kInstancedWorldToObject, kInstancedDataFloat, 16), 0, 4);
        // The block has no world-to-object array, so the packer derives this matrix by inverting
        // the object-to-world element picked by the same visible index.
        EXPECT_EQ(-1.0f, Floats(f.buffer, 1, 16)[12]);
    }

    TEST(InstancingPropsTests, GivenLightDataFillsEveryInstance)
    {
        BlockFixture f(3);
        f.info.occlusion = Vector4f(0.5f, 0.25f, 0, 1);
        // The bit tells the packer to use the occlusion vector. It is one value for the whole
        // draw, so instance 2 gets the same four floats as instance 0, not the default of ones.
        f.info.given = kInstancedGivenOcclusion;
        f.Pack(Builtin(kInstancedProbesOcclusion, kInstancedDataFloat, 4), 0, 3);
        EXPECT_EQ((std::vector<float>{ 0.5f, 0.25f, 0, 1 }), Floats(f.buffer, 2, 4));
    }

    // ---------------------------------------------------------------- half conversion

    // The exact value of a binary16 pattern.
    double HalfValue(uint16_t half)
    {
        const int exponent = (half >> 10) & 0x1F;
        const int mantissa = half & 0x3FF;
        // Exponent 0 marks subnormals, counted in steps of 2^-24. Otherwise the implicit bit is
        // added: 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1. Exponent 31 gets
        // no special treatment, so callers should pass finite patterns.
        const double magnitude = exponent == 0 ? std::ldexp(double(mantissa), -24) : std::ldexp(double(mantissa | 0x400), exponent - 25);
        return (half & 0x8000) != 0 ? -magnitude : magnitude;
    }

    TEST(InstancingPropsTests, HalvesRoundToNearestWithTiesAwayFromZero)
    {
        // The ties are the telling rows. 65520 is midway between 65504, the largest finite half,
        // and 65536, so it becomes infinity. 1 + 2^-11 is midway between 0x3C00 and 0x3C01 and
        // goes up, where rounding to even would go down. 2^-25 is half the smallest subnormal and
        // rounds to it, while 2^-26 drops to zero.
        struct Case
        {
            float value;
            uint16_t half;
        } cases[] = {
            { 1.0f, 0x3C00 }, { -2.0f, 0xC000 }, { 0.1f, 0x2E66 }, { 65504.0f, 0x7BFF }, { 65520.0f, 0x7C00 },
            { 1.0f + std::ldexp(1.0f, -11), 0x3C01 }, { std::ldexp(1.0f, -24), 0x0001 }, { std::ldexp(1.0f, -25), 0x0001 },
            { std::ldexp(1.0f, -26), 0x0000 }, { -0.0f, 0x8000 }, { std::numeric_limits<float>::infinity(), 0x7C00 },
            { -std::numeric_limits<float>::infinity(), 0xFC00 }, { 1e10f, 0x7C00 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.half, FloatToHalf(c.value)) << c.value;
        // NaN is checked by its form, all exponent bits set and a nonzero mantissa, so the payload
        // is left open.
        const uint16_t nan = FloatToHalf(std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(0x7C00, nan & 0x7C00);
        EXPECT_NE(0, nan & 0x3FF);

        // Every finite value below the overflow threshold goes to the nearest half (the next
        // one away from zero is no closer), ties away from zero.
        std::mt19937 random(11);
        // 0x477FEFFF is the float just below 65520, so no draw may round to infinity. Drawing bit
        // patterns instead of values spreads the samples over the exponents, including results
        // that are subnormal or zero.
        std::uniform_int_distribution<uint32_t> bits(0, 0x477FEFFFu);
        for (int i = 0; i < 200000; ++i)
        {
            const uint32_t word = bits(random) | ((i & 1) != 0 ? 0x80000000u : 0u);
            float value;
            std::memcpy(&value, &word, 4);
            const uint16_t half = FloatToHalf(value);
            const double error = std::fabs(HalfValue(half) - double(value));
            // Adding 1 to the pattern steps away from zero for both signs, as the sign is a
            // separate bit. The comparison is strict because a tie should already have moved to
            // that neighbour. 0x7BFF is left out, since its next pattern is infinity.
            if ((half & 0x7FFF) != 0x7BFF)
                ASSERT_LT(error, std::fabs(HalfValue(uint16_t(half + 1)) - double(value))) << value;
            // Equality is allowed toward zero, since a tie is equally far from both. Zero is left
            // out because subtracting 1 from its pattern would wrap to an unrelated one.
            if ((half & 0x7FFF) != 0)
                ASSERT_LE(error, std::fabs(HalfValue(uint16_t(half - 1)) - double(value))) << value;
        }
    }
}
