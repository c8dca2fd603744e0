/*
 * Tests the face projection with uniform faces, whose result follows by hand, and with small
 * patterned faces compared with precomputed coefficients. Each test starts from a known output,
 * because the projection adds to what is already there. Faces are passed as non-owning views over
 * vectors held by the test.
 */
#include "Runtime/Math/SphericalHarmonicsCubemap.h"

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Axes of each face in the order +X, -X, +Y, -Y, +Z, -Z, named by forward. The up vector is
    // the direction in which rows advance, which is why it points down, (0, -1, 0), on the four
    // side faces.
    struct FaceAxes { Vector3f right, up, forward; };
    const FaceAxes kFaces[6] = {
        {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    };
    // A copy of the entry, so its address differs from that of kFaces[2]. It has to be defined
    // after the array it reads.
    const FaceAxes kPlusY = kFaces[2];

    SphericalHarmonicsL2 ZeroProbe()
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        return sh;
    }

    // A size x size face of float ARGB texels, all of one colour.
    std::vector<float> FloatFace(int size, float r, float g, float b)
    {
        std::vector<float> pixels;
        for (int i = 0; i < size * size; ++i)
            pixels.insert(pixels.end(), {1.0f, r, g, b});
        return pixels;
    }

    // Wraps the vector's storage without copying it, so the vector must outlive the view. A row is
    // size * 16 bytes: four floats per texel with no padding.
    CubemapFaceImage View(const std::vector<float>& pixels, int size)
    {
        return CubemapFaceImage { 6, size, size * 16, reinterpret_cast<const uint8_t*>(pixels.data()) };
    }

    // Taking the array by reference fixes its length at 27, so a table of another size does not
    // compile.
    void ExpectCoefficients(const SphericalHarmonicsL2& sh, const float (&expected)[27], float tolerance)
    {
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(expected[i], sh.GetPtr()[i], tolerance) << "float " << i;
    }
}

// For a white face the weights cancel, leaving 0.2820948 * 0.2820948 * 4 pi / 6 = 0.16667 in each
// constant term, whatever the face's size or axes.
TEST(SphericalHarmonicsCubemapTests, UniformWhiteFaceAddsOneSixthToTheConstantTerms)
{
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    SphericalHarmonicsL2 sh = ZeroProbe();
    ProjectCubemapFaceToSH(sh, CubemapFaceImage { 5, 8, 8 * 4, white.data() }, kPlusY.right, kPlusY.up, kPlusY.forward, false);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(0.16667f, sh.GetCoefficient(c, 0), 1e-5f) << "channel " << c;

    // 255 read from gamma is exactly 1.
    SphericalHarmonicsL2 converted = ZeroProbe();
    ProjectCubemapFaceToSH(converted, CubemapFaceImage { 5, 8, 8 * 4, white.data() }, kPlusY.right, kPlusY.up, kPlusY.forward, true);
    EXPECT_EQ(0, std::memcmp(sh.GetPtr(), converted.GetPtr(), sizeof(float) * 27));
}

// The channels differ, so mixing them up would show, and 2.0 checks that float texels are not
// clamped to 1.
TEST(SphericalHarmonicsCubemapTests, SixFacesOfAConstantCubeGiveTheConstantTerm)
{
    const float colour[3] = {0.25f, 0.5f, 2.0f};
    const std::vector<float> pixels = FloatFace(16, colour[0], colour[1], colour[2]);
    SphericalHarmonicsL2 sh = ZeroProbe();
    for (const FaceAxes& face : kFaces)
        ProjectCubemapFaceToSH(sh, View(pixels, 16), face.right, face.up, face.forward, false);
    // 0.2820948^2 * 4 pi is 1 to six digits; the other bands cancel over the cube.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(colour[c], sh.GetCoefficient(c, 0), 2e-6f * colour[c] + 1e-6f) << "channel " << c;
        for (int k = 1; k < 9; ++k)
            EXPECT_NEAR(0.0f, sh.GetCoefficient(c, k), 1e-5f) << "channel " << c << ", coefficient " << k;
    }
}

// Formats 4 and 7 lie just outside the supported pair, and the last face has a supported format
// but no texels. The bytes 0x3F decode to non-zero colours, so a face that was read by mistake
// would alter the output.
TEST(SphericalHarmonicsCubemapTests, OtherFormatsAndEmptyFacesLeaveTheOutput)
{
    std::vector<uint8_t> pixels(4 * 4 * 16, 0x3F);
    for (const CubemapFaceImage face : {CubemapFaceImage { 7, 4, 64, pixels.data() }, CubemapFaceImage { 4, 4, 64, pixels.data() },
                                        CubemapFaceImage { 6, 0, 0, pixels.data() }})
    {
        SphericalHarmonicsL2 sh;
        // Distinct starting values reveal a cleared output as well as an added one.
        for (int i = 0; i < 27; ++i)
            sh.GetPtr()[i] = float(i);
        ProjectCubemapFaceToSH(sh, face, kPlusY.right, kPlusY.up, kPlusY.forward, false);
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(float(i), sh.GetPtr()[i]) << "format " << face.format << " size " << face.size;
    }
}

// Reference values computed with numpy in double precision by the same definition (texel
// centres, solid-angle weights, the basis and factor tables, 4 pi over the weight sum over 6).
TEST(SphericalHarmonicsCubemapTests, MatchesTheNumpyReference)
{
    // A 2 x 2 float face on +Z with rows (red, green) and (blue, (0.5, 0.25, 2)).
    const std::vector<float> face = {1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0.5f, 0.25f, 2.0f};
    // The constant terms can be checked by hand. All four texels weigh the same, so red is (1 +
    // 0.5) / 4 / 6 = 0.0625, green (1 + 0.25) / 24 = 0.0520833 and blue (1 + 2) / 24 = 0.125.
    const float faceReference[27] = {
        0.0625000036f, -0.0170103437f, 0.102062062f, -0.0170103437f, 0.0390625f, -0.0260416666f, 0.0195312498f, -0.0260416666f, 0.0f,
        0.0520833364f, -0.0255155156f, 0.0850517187f, 0.0425258593f, -0.01953125f, -0.0390625f, 0.0162760415f, 0.0651041666f, 0.0f,
        0.125000007f, 0.102062062f, 0.204124125f, 0.0340206875f, 0.0260416666f, 0.15625f, 0.0390624995f, 0.0520833333f, 0.0f};
    SphericalHarmonicsL2 sh = ZeroProbe();
    // Up is +Y here, unlike the +Z entry of kFaces, so the second row lies on the positive y side.
    ProjectCubemapFaceToSH(sh, View(face, 2), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), false);
    ExpectCoefficients(sh, faceReference, 1e-6f);

    // A cube whose +Y face (4 x 4) is red and whose other faces are black.
    const float redReference[27] = {0.166666676f, 0.277307421f, 0, 0, 0, 0, -0.0287393089f, 0, -0.0862179292f};
    const std::vector<float> red = FloatFace(4, 1, 0, 0);
    const std::vector<float> black = FloatFace(4, 0, 0, 0);
    SphericalHarmonicsL2 cube = ZeroProbe();
    for (const FaceAxes& axes : kFaces)
        ProjectCubemapFaceToSH(cube, View(&axes == &kFaces[2] ? red : black, 4), axes.right, axes.up, axes.forward, false);
    ExpectCoefficients(cube, redReference, 1e-6f);
}
