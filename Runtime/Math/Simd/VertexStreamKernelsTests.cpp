/*
 * Checks the vertex stream transform kernels in two ways: against expected values computed in the
 * test, and bit for bit between the dispatched entry points, the scalar build and, where it is in
 * use, the SIMD build. Input streams are filled from fixed-seed generators into exactly sized
 * blocks, run through a kernel, and read back element by element. Comparison with the
 * double-precision reference allows a tolerance, while comparison between builds uses memcmp, so
 * the builds must round identically and not just agree closely.
 */
#include "Runtime/Math/Simd/VertexStreamKernels.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/VertexStreamKernelsInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
    // Rotation, non-uniform scale and translation together give the upper three rows twelve
    // entries with no simple pattern, so a swapped row or column shows up in the results.
    Matrix4x4f TestMatrix()
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1.5f, -2.25f, 3.0f), Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f)), Vector3f(1.25f, 0.75f, 2.0f));
        // A bottom row that is not (0, 0, 0, 1): positions are never divided by w.
        m.Get(3, 0) = 0.5f;
        // With w = 3 here and 0.5 in the x column, a kernel that divided by w would miss the
        // reference by far more than the tolerance.
        m.Get(3, 3) = 3.0f;
        return m;
    }

    // An exactly sized heap block, so AddressSanitizer reports a single byte read or written
    // past the stream.
    struct Block
    {
        // An empty stream still allocates one byte, so begin() has a real block to point into.
        explicit Block(size_t bytes) : data(new uint8_t[bytes > 0 ? bytes : 1]), size(bytes) {}
        // For an empty stream this is one past the single allocated byte, so even a one-byte
        // access lands outside the block. Otherwise it is the start of the block.
        uint8_t* begin() { return data.get() + (size > 0 ? 0 : 1); }
        std::unique_ptr<uint8_t[]> data;
        size_t size;
    };

    // The generator comes in by reference, so each call continues its sequence and successive
    // streams differ, while the fixed seed in each test keeps a run repeatable.
    void FillRandom(uint8_t* p, size_t floats, std::mt19937& rng)
    {
        std::uniform_real_distribution<float> value(-100.0f, 100.0f);
        for (size_t i = 0; i < floats; ++i)
        {
            const float f = value(rng);
            // Copying the bytes avoids any alignment or aliasing requirement on p.
            std::memcpy(p + i * 4, &f, 4);
        }
    }

    // Stream fields sit at byte offsets inside uint8_t blocks, so the twelve bytes are copied out
    // and the pointer is never cast to Vector3f.
    Vector3f ReadVector(const uint8_t* p)
    {
        Vector3f v;
        std::memcpy(&v, p, 12);
        return v;
    }

    // xyz of M (x, y, z, w) in double: the independent expectation.
    Vector3f Reference(const Matrix4x4f& m, const Vector3f& v, double w)
    {
        // The bottom row is left out. Passing w = 1 adds the translation column, for positions; w
        // = 0 drops it, for normals, which are expected unnormalised.
        double r[3];
        for (int row = 0; row < 3; ++row)
            r[row] = double(m.Get(row, 0)) * v.x + double(m.Get(row, 1)) * v.y + double(m.Get(row, 2)) * v.z + double(m.Get(row, 3)) * w;
        return Vector3f(float(r[0]), float(r[1]), float(r[2]));
    }

    // One tolerance serves all three components and scales with their summed magnitude. For an
    // expected (100, -50, 0) it is 1e-5 * 151 = 0.00151, so a component that cancels to nearly
    // zero is not held to a limit smaller than the rounding of its terms.
    void ExpectClose(const Vector3f& expected, const Vector3f& actual, const char* what, size_t element)
    {
        const float tolerance = 1e-5f * (1.0f + std::fabs(expected.x) + std::fabs(expected.y) + std::fabs(expected.z));
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what << " of element " << element;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what << " of element " << element;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what << " of element " << element;
    }

    // Element counts shared by the table and sprite tests: the empty stream, a single element, a
    // short odd run and a long run.
    const size_t kCounts[] = { 0, 1, 3, 1000 };
}

// Covers each pairing of "with or without normal" and a tail of 0 to 20 bytes in steps of 4, which
// makes twelve table entries, each run at every count in kCounts.
TEST(VertexStreamKernelsTests, TableKernelsMatchTheReferenceAndTheScalarBuildOnTightStreams)
{
    const Matrix4x4f m = TestMatrix();
    std::mt19937 rng(7);
    for (int h = 0; h < 2; ++h)
    {
        for (int extra = 0; extra <= 20; extra += 4)
        {
            const int index = TransformStreamKernelIndex(h == 1, extra);
            // Bytes that get transformed: a position of 12, or a position and a normal of 24.
            // Whatever follows them in an element is tail and must come out unchanged.
            const size_t fields = h == 1 ? 24 : 12;
            // Interleaved: the tail bytes follow the fields, so the stride is as small as it gets
            // and the last element ends exactly at the end of the block.
            const int stride = int(fields) + extra;
            for (size_t count : kCounts)
            {
                SCOPED_TRACE(testing::Message() << "entry " << index << ", count " << count);
                Block input(count * stride);
                FillRandom(input.begin(), input.size / 4, rng);
                const uint8_t* begin = input.begin();
                const uint8_t* end = begin + count * stride;
                // Output elements are packed as fields then tail. With a normal and 8 extra bytes,
                // input stride and output size are both 32.
                const size_t outSize = fields + extra;
                Block output(count * outSize);
                // The third argument points at the tail of the first element, not at a separate
                // array; the same stride steps through both.
                TransformStreamKernelTable[index](begin, end, begin + fields, m, output.begin(), stride);

                Block scalar(count * outSize);
                kVertexStreamKernelsScalar.table[index](begin, end, begin + fields, m, scalar.begin(), stride);
                // Exact equality holds only if both builds fuse the same steps and add in the same
                // order, so a change to the arithmetic of one build has to be made in the other
                // too.
                EXPECT_EQ(0, std::memcmp(output.begin(), scalar.begin(), count * outSize));
                // The SIMD table is called by name only when VertexStreamKernelsUseSimd() reports
                // it in use; the dispatched table has already been compared in either case.
                if (VertexStreamKernelsUseSimd())
                {
                    Block simd(count * outSize);
                    kVertexStreamKernelsSimd.table[index](begin, end, begin + fields, m, simd.begin(), stride);
                    EXPECT_EQ(0, std::memcmp(simd.begin(), scalar.begin(), count * outSize));
                }

                for (size_t i = 0; i < count; ++i)
                {
                    const uint8_t* in = begin + i * stride;
                    const uint8_t* out = output.begin() + i * outSize;
                    ExpectClose(Reference(m, ReadVector(in), 1.0), ReadVector(out), "position", i);
                    if (h == 1)
                        ExpectClose(Reference(m, ReadVector(in + 12), 0.0), ReadVector(out + 12), "normal", i);
                    // The tail was filled with random floats but is compared as bytes, since it
                    // has to be copied and not computed. With extra = 0 the comparison covers
                    // nothing and passes.
                    EXPECT_EQ(0, std::memcmp(in + fields, out + fields, extra)) << "tail of element " << i;
                }
            }
        }
    }
}

// Uses hand-written elements of seven floats: position, a zero normal, and one tail word whose bit
// pattern must survive the copy.
TEST(VertexStreamKernelsTests, IdentityKeepsPositionTailAndZeroNormal)
{
    const float input[2][7] = { { 1, 2, 3, 0, 0, 0, 0 }, { -4, 5.5f, -6, 0, 0, 0, 0 } };
    uint32_t tails[2] = { 0xDEADBEEFu, 0x01020304u };
    std::memcpy(const_cast<float*>(&input[0][6]), &tails[0], 4);
    std::memcpy(const_cast<float*>(&input[1][6]), &tails[1], 4);
    const int stride = sizeof(input[0]);

    float p[2][4];
    // The tail pointer is 24 bytes into the element although this entry transforms only the first
    // 12, so the tail need not follow the fields directly. Floats 3 to 5 are skipped, and each
    // output element is 16 bytes: position, then tail.
    TransformStreamKernelTable[TransformStreamKernelIndex(false, 4)](input, input + 2, &input[0][6], Matrix4x4f::identity, p, stride);
    EXPECT_EQ(Vector3f(1, 2, 3), ReadVector(reinterpret_cast<uint8_t*>(p[0])));
    EXPECT_EQ(Vector3f(-4, 5.5f, -6), ReadVector(reinterpret_cast<uint8_t*>(p[1])));
    EXPECT_EQ(0, std::memcmp(&p[0][3], &tails[0], 4));
    EXPECT_EQ(0, std::memcmp(&p[1][3], &tails[1], 4));

    float pn[2][7];
    TransformStreamKernelTable[TransformStreamKernelIndex(true, 4)](input, input + 2, &input[0][6], Matrix4x4f::identity, pn, stride);
    // A zero normal has to stay zero: the kernel transforms it without dividing by its length.
    EXPECT_EQ(Vector3f(0, 0, 0), ReadVector(reinterpret_cast<uint8_t*>(&pn[1][3])));
    EXPECT_EQ(0, std::memcmp(&pn[1][6], &tails[1], 4));
}

// Pins down which multiply-adds are fused and in what order they run. The comparisons are exact,
// so a kernel that is equally accurate but rounds differently fails.
TEST(VertexStreamKernelsTests, FusedStepsAreTheStatedOnes)
{
    // Values where fusing changes the rounding: each column entry times the coordinate lands
    // between two floats.
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = 1.0f + float(i) * 0.1234567f;
    const float point[6] = { 1.3333334f, 2.7182817f, 3.1415927f, 0.5773503f, 1.4142135f, 0.6931472f };
    float p[3], pn[6];
    // The stride equals the whole array, so each call handles one element. Entry 0 writes a
    // position only and entry 6 a position and a normal; neither has a tail, hence the null
    // pointer and outputs of exactly 3 and 6 floats.
    TransformStreamKernelTable[0](point, point + 6, nullptr, m, p, sizeof(point));
    TransformStreamKernelTable[6](point, point + 6, nullptr, m, pn, sizeof(point));
    for (int row = 0; row < 3; ++row)
    {
        const float c0 = m.Get(row, 0), c1 = m.Get(row, 1), c2 = m.Get(row, 2), c3 = m.Get(row, 3);
        // P: one fused step, then two unfused products added.
        const float positionP = (std::fmaf(c0, point[0], c3) + c1 * point[1]) + c2 * point[2];
        // With a normal present, all three position steps are fused, starting from the
        // translation. The position can therefore differ in its last bits from what the
        // position-only entry gives for the same point.
        const float positionPN = std::fmaf(c2, point[2], std::fmaf(c1, point[1], std::fmaf(c0, point[0], c3)));
        // The normal starts from a plain product because there is no translation to fuse it with.
        const float normal = std::fmaf(c2, point[5], std::fmaf(c1, point[4], c0 * point[3]));
        EXPECT_EQ(positionP, p[row]) << "row " << row;
        EXPECT_EQ(positionPN, pn[row]) << "row " << row;
        EXPECT_EQ(normal, pn[3 + row]) << "row " << row;
    }
}

// Input elements are 20 bytes, a position and an 8-byte uv. Output elements are position, optional
// normal, optional tangent, colour, uv: 12 + 4 + 8 = 24 bytes for P, 12 more for PN, and 16 more
// again for PNT.
TEST(VertexStreamKernelsTests, SpriteKernelsWriteConstantNormalTangentAndColour)
{
    const Matrix4x4f m = TestMatrix();
    std::mt19937 rng(11);
    // Four different bytes, so a reordering of the channels would be noticed.
    const uint32_t color = 0x80FF4020u;
    struct Kind { const char* name; size_t outSize; int which; };
    const Kind kinds[] = { { "P", 24, 0 }, { "PN", 36, 1 }, { "PNT", 52, 2 } };
    for (const Kind& kind : kinds)
    {
        for (size_t count : kCounts)
        {
            SCOPED_TRACE(testing::Message() << kind.name << ", count " << count);
            Block input(count * 20);
            FillRandom(input.begin(), input.size / 4, rng);
            const uint8_t* begin = input.begin();
            const uint8_t* end = begin + count * 20;
            Block output(count * kind.outSize), scalar(count * kind.outSize);
            typedef void (*SpriteKernel)(const void*, const void*, const Matrix4x4f&, void*, uint32_t, uint32_t);
            const SpriteKernel kernels[] = { &TransformSpriteStreamP, &TransformSpriteStreamPN, &TransformSpriteStreamPNT };
            const SpriteKernel scalars[] = { kVertexStreamKernelsScalar.spriteP, kVertexStreamKernelsScalar.spritePN, kVertexStreamKernelsScalar.spritePNT };
            // The last argument holds the mirror flags; 0 leaves the matrix as it is.
            kernels[kind.which](begin, end, m, output.begin(), color, 0);
            scalars[kind.which](begin, end, m, scalar.begin(), color, 0);
            EXPECT_EQ(0, std::memcmp(output.begin(), scalar.begin(), count * kind.outSize));
            for (size_t i = 0; i < count; ++i)
            {
                const uint8_t* in = begin + i * 20;
                const uint8_t* out = output.begin() + i * kind.outSize;
                ExpectClose(Reference(m, ReadVector(in), 1.0), ReadVector(out), "position", i);
                // Walks the output fields in order. The colour ends up at byte 12 for P, 24 for PN
                // and 40 for PNT, with the uv 4 bytes after it.
                size_t offset = 12;
                if (kind.which >= 1)
                {
                    // Normal and tangent come from the matrix axes and not from the input, so they
                    // are the same for every element and can be compared exactly.
                    EXPECT_EQ(-m.GetAxisZ(), ReadVector(out + offset)) << "normal of element " << i;
                    offset += 12;
                }
                if (kind.which == 2)
                {
                    EXPECT_EQ(m.GetAxisX(), ReadVector(out + offset)) << "tangent of element " << i;
                    float w;
                    std::memcpy(&w, out + offset + 12, 4);
                    EXPECT_EQ(-1.0f, w);
                    offset += 16;
                }
                uint32_t written;
                std::memcpy(&written, out + offset, 4);
                EXPECT_EQ(color, written);
                EXPECT_EQ(0, std::memcmp(in + 12, out + offset + 4, 8)) << "uv of element " << i;
            }
        }
    }
}

// A mirror gives the bits of the matrix with that column negated, in both builds, the
// tangent (column 0) included; the picked kernel gives the named entry's bits.
TEST(VertexStreamKernelsTests, SpriteMirrorMatchesTheNegatedColumn)
{
    typedef void (*SpriteKernel)(const void*, const void*, const Matrix4x4f&, void*, uint32_t, uint32_t);
    // Ties each layout to its three routes: the named entry, the scalar build, and the pointer
    // GetSpriteStreamKernel returns for its two flags, which select the normal and the tangent.
    struct Kind { const char* name; size_t outSize; SpriteKernel kernel; SpriteKernel scalar; SpriteKernel picked; };
    const Kind kinds[] = { { "P", 24, &TransformSpriteStreamP, kVertexStreamKernelsScalar.spriteP, GetSpriteStreamKernel(false, false) },
                           { "PN", 36, &TransformSpriteStreamPN, kVertexStreamKernelsScalar.spritePN, GetSpriteStreamKernel(true, false) },
                           { "PNT", 52, &TransformSpriteStreamPNT, kVertexStreamKernelsScalar.spritePNT, GetSpriteStreamKernel(true, true) } };
    const Matrix4x4f m = TestMatrix();
    std::mt19937 rng(5);
    // Seven is not a multiple of 2, 4 or 8, so a loop that works in groups of those sizes also has
    // to handle a remainder.
    const size_t count = 7;
    Block input(count * 20);
    FillRandom(input.begin(), input.size / 4, rng);
    const uint8_t* begin = input.begin();
    const uint8_t* end = begin + count * 20;
    // Mask 0 is left out, since negated would then equal m and the comparison would show nothing.
    for (const Kind& kind : kinds)
        for (uint32_t mirror = 1; mirror <= (kSpriteMirrorX | kSpriteMirrorY); ++mirror)
        {
            SCOPED_TRACE(testing::Message() << kind.name << ", mirror " << mirror);
            Matrix4x4f negated = m;
            for (int row = 0; row < 4; ++row)
            {
                if ((mirror & kSpriteMirrorX) != 0)
                    negated.Get(row, 0) = -negated.Get(row, 0);
                if ((mirror & kSpriteMirrorY) != 0)
                    negated.Get(row, 1) = -negated.Get(row, 1);
            }
            Block expected(count * kind.outSize), mirrored(count * kind.outSize), scalar(count * kind.outSize), picked(count * kind.outSize);
            // The expected bytes come from the same kernel with the negation already in the matrix
            // and no mirror flag. Changing the sign of a factor changes only the sign of its
            // product, so the two routes can be held to identical bits.
            kind.kernel(begin, end, negated, expected.begin(), 0x01020304u, 0);
            kind.kernel(begin, end, m, mirrored.begin(), 0x01020304u, mirror);
            kind.scalar(begin, end, m, scalar.begin(), 0x01020304u, mirror);
            kind.picked(begin, end, m, picked.begin(), 0x01020304u, mirror);
            // The comparison spans whole elements, so for PNT the tangent's w must also stay as it
            // is without a mirror.
            EXPECT_EQ(0, std::memcmp(expected.begin(), mirrored.begin(), count * kind.outSize));
            EXPECT_EQ(0, std::memcmp(expected.begin(), scalar.begin(), count * kind.outSize));
            EXPECT_EQ(0, std::memcmp(expected.begin(), picked.begin(), count * kind.outSize));
        }
}
