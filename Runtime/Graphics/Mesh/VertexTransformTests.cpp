// CPU vertex kernels: every output combination of TransformVertices against a reference built
// from the matrix classes, the mirror and constant outputs, extra data; the active blend
// shapes of a channel's frames and their deltas on four vertices, with hostile stored frames.

#include "Runtime/Graphics/Mesh/VertexTransform.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Source vertex: position, normal, tangent, then 8 bytes the kernels never read.
    struct SourceVertex
    {
        float position[3];
        float normal[3];
        float tangent[4];
        uint32_t unused[2];
    };

    // The bytes are copied rather than read through a float pointer, since the buffer is a plain
    // byte array. The caller must keep offset + count * 4 within it; nothing here checks the
    // range.
    std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t offset, size_t count)
    {
        std::vector<float> out(count);
        std::memcpy(out.data(), bytes.data() + offset, count * 4);
        return out;
    }

    // Sizes the buffer with TransformedVertexSize and adds 16 guard bytes, all preset to 0xAB, so
    // a write past the last vertex shows up. With no flags and no extra data, two vertices take 24
    // bytes and byte 24 must still read 0xAB. The source stride is that of SourceVertex, so the
    // unused words are stepped over.
    std::vector<uint8_t> Transform(const Matrix4x4f& matrix, const SourceVertex* source, size_t count, uint64_t flags, const void* extra = nullptr, size_t extraStride = 0, size_t extraBytes = 0)
    {
        std::vector<uint8_t> out(TransformedVertexSize(flags, extraBytes) * count + 16, 0xAB);
        TransformVertices(out.data(), matrix, count, source, sizeof(SourceVertex), extra, extraStride, extraBytes, flags);
        return out;
    }

    // The translated case settles the order of the two steps. Mirroring the source first gives -1
    // + 10 = 9, while mirroring after the translation would give -(1 + 10) = -11. An identity
    // matrix alone could not tell them apart.
    TEST(VertexTransformTests, MirrorBitsScaleTheSourceBeforeTheMatrix)
    {
        const SourceVertex v{ { 1, 1, 0 }, {}, {}, {} };
        std::vector<uint8_t> out = Transform(Matrix4x4f::identity, &v, 1, kTransformMirrorX | kTransformMirrorY);
        EXPECT_EQ((std::vector<float>{ -1, -1, 0 }), Floats(out, 0, 3));

        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(10, 0, 0));
        out = Transform(moved, &v, 1, kTransformMirrorX);
        EXPECT_EQ((std::vector<float>{ 9, 1, 0 }), Floats(out, 0, 3));
    }

    // With both mirror bits set, a constant tangent that went through the mirror would come out as
    // (-1, 0, 0). The normal points along z, which neither bit touches, so the tangent's x is what
    // this case really checks.
    TEST(VertexTransformTests, ConstantNormalAndTangentIgnoreTheMirror)
    {
        const SourceVertex v{ { 0, 0, 0 }, {}, {}, {} };
        const uint64_t constants = kTransformConstantNormal | kTransformConstantTangent;
        struct Case
        {
            uint64_t flags;
            // Seven floats in output order: normal x, y, z, then tangent x, y, z, w. They are read
            // from byte 12, just after the position.
            std::vector<float> normalAndTangent;
        } cases[] = {
            { constants, { 0, 0, 1, 1, 0, 0, 1 } },
            { constants | kTransformNegateConstants, { 0, 0, -1, 1, 0, 0, -1 } },
            { constants | kTransformMirrorX | kTransformMirrorY, { 0, 0, 1, 1, 0, 0, 1 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.flags);
            EXPECT_EQ(c.normalAndTangent, Floats(Transform(Matrix4x4f::identity, &v, 1, c.flags), 12, 7));
        }
    }

    // The extra byte count is divided by 4 and rounded down: 2 bytes copy nothing, 6 copy one word
    // and 8 copy two. The third word of each extra vertex must not appear in the output.
    TEST(VertexTransformTests, ExtraDataCopiesWholeWordsOnly)
    {
        const SourceVertex v[2] = { { { 1, 2, 3 }, {}, {}, {} }, { { 4, 5, 6 }, {}, {}, {} } };
        const uint32_t extra[2][3] = { { 11, 12, 13 }, { 21, 22, 23 } };
        struct Case
        {
            size_t bytes;
            size_t words;
        } cases[] = { { 2, 0 }, { 6, 1 }, { 8, 2 } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.bytes);
            // Colour is written before the extra words, so running with and without it checks that
            // they move along by 4 bytes.
            for (uint64_t flags : { uint64_t(0), uint64_t(kTransformConstantColor) })
            {
                const std::vector<uint8_t> out = Transform(Matrix4x4f::identity, v, 2, flags | TransformColorFlags(0x11223344), extra, sizeof(extra[0]), c.bytes);
                const size_t size = TransformedVertexSize(flags, c.bytes);
                // For 6 extra bytes with a colour this is 12 + 4 + 4 = 20, not 22: the size counts
                // whole words as well.
                ASSERT_EQ(12 + (flags != 0 ? 4 : 0) + c.words * 4, size);
                for (size_t vertex = 0; vertex < 2; ++vertex)
                {
                    std::vector<uint32_t> words(c.words);
                    // No zero tail is requested here, so the extra words end the vertex and are
                    // found by counting back from its end. The check avoids calling memcpy with
                    // the data pointer of an empty vector, which may be null.
                    if (c.words != 0)
                        std::memcpy(words.data(), out.data() + vertex * size + size - c.words * 4, c.words * 4);
                    EXPECT_EQ(std::vector<uint32_t>(extra[vertex], extra[vertex] + c.words), words);
                }
                EXPECT_EQ(0xAB, out[2 * size]) << "written past the last vertex";
            }
        }
    }

    // The inverse transpose of a diagonal scale holds the reciprocals, so a stretch of 2 along x
    // turns (1, 0, 0) into (0.5, 0, 0) instead of (2, 0, 0). Both expected values also show that
    // the kernel does not normalise its results.
    TEST(VertexTransformTests, InverseTransposeKeepsNormalsPerpendicular)
    {
        Matrix4x4f stretch;
        stretch.SetScale(Vector3f(2, 1, 1));
        const SourceVertex v{ { 1, 0, 0 }, { 1, 0, 0 }, {}, {} };
        EXPECT_EQ((std::vector<float>{ 2, 0, 0 }), Floats(Transform(stretch, &v, 1, kTransformNormal), 12, 3));
        EXPECT_EQ((std::vector<float>{ 0.5f, 0, 0 }), Floats(Transform(stretch, &v, 1, kTransformNormal | kTransformInverseTransposeNormals), 12, 3));
    }

    // Every combination of outputs (the specialised loops and the stream-kernel fast path)
    // against the matrix classes, on random vertices and a rotated, stretched, moved matrix.
    TEST(VertexTransformTests, EveryFlagCombinationMatchesTheReference)
    {
        // The fixed seed gives the same vertices on each run of a build, so a failure can be
        // repeated.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        // Nine is not a multiple of two, four or eight, so a loop that takes vertices in such
        // groups also has a remainder to handle.
        const size_t count = 9;
        std::vector<SourceVertex> source(count);
        uint32_t extra[count][3];
        for (size_t i = 0; i < count; ++i)
        {
            for (float& f : source[i].position) f = value(random);
            for (float& f : source[i].normal) f = value(random);
            for (float& f : source[i].tangent) f = value(random);
            // Each word is different: vertex 3, word 2 holds 32. A wrong stride or a shifted word
            // therefore fails the comparison.
            for (size_t w = 0; w < 3; ++w)
                extra[i][w] = uint32_t(i * 10 + w);
        }
        Matrix4x4f matrix;
        // The three scales differ, so the inverse transpose is not just a multiple of the plain
        // 3x3 part and mixing the two up is visible. The quaternion is close to unit length: its
        // squares sum to about 0.9993.
        matrix.SetTRS(Vector3f(1, -2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(1.5f, 0.5f, 2.0f));

        // Runs through all 2048 settings of the eleven flag bits, 0x1 to 0x400, including pairs
        // where one flag overrides another. A new flag bit needs a higher limit here and a
        // matching branch in the reference below.
        for (uint64_t flags = 0; flags < 0x800; ++flags)
        {
            // The extra data comes once from the source vertices themselves, 48 bytes apart, and
            // once from a separate array packed 12 bytes apart. In the first case the extra bytes
            // are simply each vertex's position again.
            for (const size_t extraStride : { sizeof(SourceVertex), sizeof(extra[0]) })
            {
                const void* extraData = extraStride == sizeof(SourceVertex) ? static_cast<const void*>(source[0].position) : static_cast<const void*>(extra);
                const size_t extraBytes = 12;
                SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << flags << " extra stride " << std::dec << extraStride);
                const std::vector<uint8_t> out = Transform(matrix, source.data(), count, flags | TransformColorFlags(0xCAFEF00D), extraData, extraStride, extraBytes);

                Matrix4x4f mirrored = matrix;
                // The mirror has to act on the source vertex, so it is multiplied in on the source
                // side of the matrix and not applied to the result.
                mirrored.Scale(Vector3f((flags & kTransformMirrorX) ? -1.0f : 1.0f, (flags & kTransformMirrorY) ? -1.0f : 1.0f, 1.0f));
                // Two normal matrices are needed: normals read from the source go through the
                // mirrored matrix, the constant normal through the plain one.
                Matrix3x3f normalMatrix, constantMatrix;
                normalMatrix.SetFromMatrix4x4(mirrored);
                constantMatrix.SetFromMatrix4x4(matrix);
                // The flag changes both normal matrices, so it reaches the constant normal too.
                // Tangents keep the plain matrix.
                if (flags & kTransformInverseTransposeNormals)
                {
                    normalMatrix.InvertTranspose();
                    constantMatrix.InvertTranspose();
                }
                // Applied to the constant normal and to the constant tangent's w only, so the flag
                // has no effect on fields read from the source.
                const float sign = (flags & kTransformNegateConstants) ? -1.0f : 1.0f;
                const size_t size = TransformedVertexSize(flags, extraBytes);
                for (size_t i = 0; i < count; ++i)
                {
                    const SourceVertex& s = source[i];
                    // Gathers the vertex's floats in output order. Its final size also tells where
                    // the parts that are not floats begin: position, normal and tangent make 10
                    // floats, so the colour or extra data starts at byte 40.
                    std::vector<float> expected;
                    auto add = [&](const Vector3f& v) { expected.insert(expected.end(), { v.x, v.y, v.z }); };
                    add(mirrored.MultiplyPoint3x4(Vector3f(s.position[0], s.position[1], s.position[2])));
                    // A source normal wins when both normal flags are set. The constant one is
                    // column 2 of its matrix, which is what (0, 0, 1) transforms to.
                    if (flags & kTransformNormal)
                        add(normalMatrix.MultiplyVector3(Vector3f(s.normal[0], s.normal[1], s.normal[2])));
                    else if (flags & kTransformConstantNormal)
                        add(constantMatrix.GetColumn(2) * sign);
                    if (flags & kTransformTangent)
                    {
                        // The tangent is at offset 24 when a normal is read as well or the flag
                        // says one lies in between. Otherwise the kernel takes it straight after
                        // the position, at offset 12, where SourceVertex keeps its normal.
                        const float* t = (flags & (kTransformNormal | kTransformTangentAfterNormal)) ? s.tangent : s.normal;
                        add(mirrored.MultiplyVector3x3(Vector3f(t[0], t[1], t[2])));
                        expected.push_back(t[3]);
                    }
                    else if (flags & kTransformConstantTangent)
                    {
                        // The first column of the unmirrored matrix is what (1, 0, 0) transforms
                        // to. It stays the plain column even when normals use the inverse
                        // transpose.
                        add(Vector3f(matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2]));
                        expected.push_back(sign);
                    }
                    const std::vector<float> got = Floats(out, i * size, expected.size());
                    // Compared with a tolerance, because the kernel and the matrix classes may
                    // round their sums differently.
                    for (size_t f = 0; f < expected.size(); ++f)
                        ASSERT_NEAR(expected[f], got[f], 1e-4f) << "vertex " << i << " float " << f;

                    // From here on the pointer steps over each part that the flags select, in the
                    // order in which the kernel writes them.
                    const uint8_t* tail = out.data() + i * size + expected.size() * 4;
                    if (flags & kTransformConstantColor)
                    {
                        uint32_t color;
                        std::memcpy(&color, tail, 4);
                        ASSERT_EQ(0xCAFEF00Du, color);
                        tail += 4;
                    }
                    // Compared as raw bytes: the extra data is copied unchanged, so no tolerance
                    // applies.
                    const uint8_t* extraVertex = static_cast<const uint8_t*>(extraData) + i * extraStride;
                    ASSERT_EQ(0, std::memcmp(tail, extraVertex, extraBytes)) << "vertex " << i;
                    tail += extraBytes;
                    if (flags & kTransformZeroTail)
                    {
                        const uint8_t zeros[8] = {};
                        ASSERT_EQ(0, std::memcmp(tail, zeros, 8));
                        tail += 8;
                    }
                    // The walk must end exactly where the next vertex starts, which ties
                    // TransformedVertexSize to the real layout. With everything selected that is
                    // 40 + 4 + 12 + 8 = 64 bytes.
                    ASSERT_EQ(out.data() + (i + 1) * size, tail);
                }
                ASSERT_EQ(0xAB, out[count * size]) << "written past the last vertex";
            }
        }
    }

    // ---------------------------------------------------------------- blend shapes

    // One channel over the given full weights, one shape per frame.
    BlendShapeData MakeChannel(std::vector<float> fullWeights)
    {
        BlendShapeData data;
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = int32_t(fullWeights.size());
        data.channels.push_back(channel);
        for (float w : fullWeights)
        {
            data.shapes.push_back(MeshBlendShape());
            data.fullWeights.push_back(w);
        }
        return data;
    }

    // Between two frames the weight is shared by distance: 30 between 20 and 40 gives (30 - 20) /
    // 20 = 0.5 to the upper shape and the rest to the lower. Below the first frame it is a
    // fraction of that frame, 25 / 50 = 0.5. On or past the last frame only the last shape
    // remains, at 1. The weights use the scale of the full weights while the limits are 0 and 1,
    // so 50 is not cut by a maximum of 1.
    TEST(VertexTransformTests, ActiveShapesFollowTheChannelFrames)
    {
        struct Case
        {
            const char* name;
            std::vector<float> fullWeights;
            float weight;
            std::vector<std::pair<uint32_t, float>> active;
        } cases[] = {
            { "one frame half way", { 100 }, 50, { { 0, 0.5f } } },
            { "between two frames", { 50, 100 }, 75, { { 0, 0.5f }, { 1, 0.5f } } },
            { "on the last frame", { 50, 100 }, 100, { { 1, 1.0f } } },
            { "below the first frame", { 50, 100 }, 25, { { 0, 0.5f } } },
            { "at the minimum", { 50, 100 }, 0, {} },
            { "below the minimum", { 100 }, -30, {} },
            { "clamped to the maximum", { 100 }, 300, { { 0, 1.0f } } },
            { "third of three frames", { 10, 20, 40 }, 30, { { 1, 0.5f }, { 2, 0.5f } } },
            { "past the last of three", { 10, 20, 40 }, 50, { { 2, 1.0f } } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const BlendShapeData data = MakeChannel(c.fullWeights);
            dynamic_array<ActiveBlendShape> active;
            active.push_back({ 99, 9 });  // cleared first
            ComputeActiveBlendShapes(active, data, 1, &c.weight, 0.0f, 1.0f);
            ASSERT_EQ(c.active.size(), active.size());
            for (size_t i = 0; i < active.size(); ++i)
            {
                // Compared position by position, so the lower frame's shape has to come before the
                // upper one's.
                EXPECT_EQ(c.active[i].first, active[i].shape);
                EXPECT_FLOAT_EQ(c.active[i].second, active[i].weight);
            }
        }
    }

    // Only shape 0 is stored. One bad channel starts just past it, one starts at -1 but ends
    // inside the stored range, and one starts correctly but has far too many frames. Checking only
    // the start or only the end would let one of them through. All have weight 50, so it is not a
    // zero weight that drops them.
    TEST(VertexTransformTests, ChannelsOutsideTheStoredFramesAreSkipped)
    {
        BlendShapeData data = MakeChannel({ 100 });
        MeshBlendShapeChannel past;
        past.frameIndex = 1;
        past.frameCount = 1;
        MeshBlendShapeChannel negative;
        negative.frameIndex = -1;
        negative.frameCount = 2;
        MeshBlendShapeChannel huge;
        huge.frameIndex = 0;
        huge.frameCount = 0x7FFFFFFF;
        data.channels.push_back(past);
        data.channels.push_back(negative);
        data.channels.push_back(huge);
        const float weights[5] = { 50, 50, 50, 50, 50 };
        dynamic_array<ActiveBlendShape> active;
        // More weights than channels: only the stored channels count.
        ComputeActiveBlendShapes(active, data, 5, weights, 0.0f, 1.0f);
        ASSERT_EQ(1u, active.size());
        EXPECT_EQ(0u, active[0].shape);
    }

    // Shape 0 at weight 0.5 moves vertex 1 by 2 * 0.5 = 1 and vertex 3 by 4 * 0.5 = 2 along x;
    // shape 1 at 0.25 moves vertex 2 by 10 * 0.25 = 2.5. No shape names vertex 0, so it stays put.
    // The z results are three times those of x.
    TEST(VertexTransformTests, ShapeDeltasMoveTheVerticesTheyName)
    {
        BlendShapeData data = MakeChannel({ 100, 100 });
        data.shapes[0].firstVertex = 0;
        data.shapes[0].vertexCount = 2;
        // Shape 1 does not set this, although its vertex stores the normal (0, 0, 10). If that
        // normal were applied, nz[2] would come out as 2.5 instead of 0.
        data.shapes[0].hasNormals = true;
        // The second shape claims more vertices than are stored: it reads only what is there.
        data.shapes[1].firstVertex = 2;
        data.shapes[1].vertexCount = 50;
        auto vertex = [](uint32_t index, float delta) {
            BlendShapeVertex v;
            v.index = index;
            v.vertex = Vector3f(delta, 2 * delta, 3 * delta);
            v.normal = Vector3f(0, 0, delta);
            return v;
        };
        // The first two entries are shape 0's range and the third is shape 1's. Only three are
        // stored, so shape 1's claim of 50 from index 2 comes down to one.
        data.vertices.push_back(vertex(1, 2));
        data.vertices.push_back(vertex(3, 4));
        data.vertices.push_back(vertex(2, 10));

        dynamic_array<ActiveBlendShape> active;
        active.push_back({ 0, 0.5f });
        active.push_back({ 1, 0.25f });
        active.push_back({ 7, 1.0f });  // no such shape
        const uint32_t indices[4] = { 0, 1, 2, 3 };
        // The positions must come out the same in both runs; only the normals depend on the
        // switch.
        for (const bool applyToNormals : { false, true })
        {
            SCOPED_TRACE(applyToNormals);
            BlendShapeEvaluation input;
            input.data = &data;
            input.applyToNormals = applyToNormals;
            // Starting from zero makes each result the plain sum of the weighted deltas.
            float x[4] = {}, y[4] = {}, z[4] = {}, nx[4] = {}, ny[4] = {}, nz[4] = {};
            ApplyBlendShapes(input, active, indices, x, y, z, nx, ny, nz);
            EXPECT_EQ((std::vector<float>{ 0, 1, 2.5f, 2 }), std::vector<float>(x, x + 4));
            EXPECT_EQ((std::vector<float>{ 0, 3, 7.5f, 6 }), std::vector<float>(z, z + 4));
            // The second shape has no normals.
            const std::vector<float> normals = applyToNormals ? std::vector<float>{ 0, 1, 0, 2 } : std::vector<float>{ 0, 0, 0, 0 };
            EXPECT_EQ(normals, std::vector<float>(nz, nz + 4));
        }
    }
}
