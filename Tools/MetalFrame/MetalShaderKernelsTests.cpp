// The shipped shaders' Metal forms against what the stand-in GPU runs: every function of each
// text has a CPU kernel of its name (a function without one would be recorded and never drawn),
// each stage's entry is a function of its kind, the vertex inputs the text declares are the
// attributes the reflection binds, and the reflection's values and textures lie inside the
// buffers and slots the text declares; and the arithmetic of a kernel no scene compared with
// OpenGL ES shows.

#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderKernels.h"
#include "Tools/DataBuilder/OxbelShaderDescriptions.h"
#include "Tools/DataBuilder/ParticleMaterial.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    // The descriptions are gathered whether or not they carry a Metal text; the test below skips
    // the variants without one. A shader missing from this list goes unchecked, so a new shader
    // with a Metal text has to be added here and counted in the total the test expects.
    std::vector<ShaderDescription> ShippedShadersWithMetal()
    {
        std::vector<ShaderDescription> shaders = { DescribeErrorShader(), DescribeVertexColorShader(), DescribeTransparentVertexColorShader(),
            DescribeUnlitTextureShader(), DescribeSpriteShader(), DescribeFontShader(), DescribeGrabInvertShader(), DescribeUIDefaultShader(),
            DescribeUIDefaultETC1Shader(), DescribeGUITextureBlitShader(), DescribeGUITextureShader(), DescribeGUITextureClipShader(),
            DescribeGUITextureClipTextShader(), DescribeGUIRoundedRectShader(), DescribeLineColoursShader(), DescribeParticlesUnlitShader(), DescribeFogVertexColorShader(),
            DescribeLitDiffuseShader(true), DescribeStandardShader(), DescribeSixSidedSkyboxShader(), DescribeDirectionSkyShader(), DescribeInvertEffectShader(), DescribeHalveEffectShader(),
            DescribeScreenSpaceShadowsShader(), DescribeBlitCopyShader(), DescribeDeferredShadingShader(), DescribeDeferredReflectionsShader(),
            DescribePrePassLightingShader(), DescribeStencilWriteShader(), DescribeDepthNormalsTextureShader(), DescribeMotionVectorsShader(),
            DescribeShowDepthNormalsMotionEffectShader(), DescribeHaloShader(), DescribeLensFlareShader(), DescribeLitReflectiveShader(), DescribeCubeCopyShader(),
            DescribeCubeBlendShader(), DescribeCubeBlurShader() };
        for (int32_t i = 0; i < kOxbelShaderCount; ++i)
            shaders.push_back(DescribeOxbelShader(i));
        return shaders;
    }

    // Checks one stage's reflection against the function of that name in the compiled text. A
    // missing entry ends this function only, because an ASSERT returns from the function it stands
    // in, so the caller still goes on to the other stage.
    void CheckStage(const MTLLibrary& library, const ShaderMetalStageDescription& stage, MTLFunctionType type, const std::string& shader)
    {
        // Puts the shader and the entry's name on every failure below, since the checks themselves
        // run over many shaders.
        SCOPED_TRACE(shader + " " + stage.entry.c_str());
        MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library.newFunctionWithName(stage.entry.c_str()));
        ASSERT_NE(nullptr, function.get());
        EXPECT_EQ(type, function->functionType());
        // Only a vertex function has attributes to compare; the channels of a fragment stage are
        // not looked at.
        if (type == MTLFunctionTypeVertex)
        {
            // Sets, so that neither order nor repeats count. Comparing for equality catches both
            // errors: an attribute the text declares and nothing binds, and a bound one the text
            // lacks.
            std::set<NSUInteger> declared, bound;
            for (const MTLVertexAttribute& attribute : function->vertexAttributes())
                declared.insert(attribute.attributeIndex);
            // A channel's target lies 13 above its attribute's index: target 13 is attribute 0,
            // target 15 is attribute 2. A target below 13 would wrap to a huge unsigned index and
            // fail the comparison.
            for (const ShaderBindChannel& channel : stage.channels)
                bound.insert(NSUInteger(channel.target - 13));
            EXPECT_EQ(declared, bound);
        }
        for (const ConstantBuffer& buffer : stage.constantBuffers)
        {
            // Here m_Index is a byte offset, and each vector is taken as a full 16 bytes: in a
            // buffer of 32 bytes the last offset that passes is 16.
            for (const VectorParameter& vector : buffer.m_VectorParams)
                EXPECT_LE(vector.m_Index + 16, buffer.m_Size) << vector.m_Name.c_str();
            // A matrix takes 64 bytes, so in a buffer of 80 bytes it may start at 16 at the
            // latest.
            for (const MatrixParameter& matrix : buffer.m_MatrixParams)
                EXPECT_LE(matrix.m_Index + 64, buffer.m_Size) << matrix.m_Name.c_str();
        }
        EXPECT_LE(stage.constantBuffers.size(), 1u) << "the kernels read buffer 0 only";
        // Textures must be numbered from 0 in list order without gaps, each with the sampler of
        // the same number. Indices 0 and 2 would fail at the second entry, which has to be 1.
        for (size_t i = 0; i < stage.textures.size(); ++i)
        {
            EXPECT_EQ(int32_t(i), stage.textures[i].m_Index);
            EXPECT_EQ(int32_t(i), stage.textures[i].m_SamplerIndex);
        }
    }
}

// The check runs both ways: the functions found in a compiled text are looked up among the
// kernels, and the entries the reflection names are looked up in the text.
TEST(MetalShaderKernelsTests, EveryFunctionOfTheShippedMetalTextsHasAKernelAndItsReflectionMatchesTheText)
{
    MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
    ASSERT_NE(nullptr, device.get());
    // Counts the variants that carry a Metal text. The comparison at the end makes the test fail
    // if a shader loses its text, which the skip below would otherwise pass over in silence.
    int forms = 0;
    for (const ShaderDescription& shader : ShippedShadersWithMetal())
    {
        const std::string name = shader.name.c_str();
        for (const ShaderSubShaderDescription& subShader : shader.subShaders)
            for (const ShaderPassDescription& pass : subShader.passes)
                for (const ShaderVariantDescription& variant : pass.variants)
                {
                    const ShaderMetalVariantDescription& metal = variant.metal;
                    if (metal.source.empty())
                        continue;
                    ++forms;
                    // A search inside the keyword, not a comparison, so a longer keyword that
                    // contains this one is caught too.
                    for (const core::string& keyword : variant.keywords)
                        EXPECT_EQ(std::string::npos, std::string(keyword.c_str()).find("INSTANCING_ON")) << name << ": the kernels draw no instances by their buffers";
                    NSError* raw = nullptr;
                    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(metal.source.c_str(), nullptr, &raw));
                    // Taken over before the assertions, so the error is released even if one of
                    // them leaves the test.
                    MTLRef<NSError> error = MTLRef<NSError>::Adopt(raw);
                    ASSERT_NE(nullptr, library.get()) << name;
                    // Metal can hand back a library together with an error that holds warnings, so
                    // the error is checked on its own and not just inferred from the library.
                    EXPECT_EQ(nullptr, error.get()) << name;
                    // Goes through every function of the text, not just the two entries, so a
                    // helper entry that no stage names still needs a kernel.
                    for (const std::string& function : library->functionNames())
                    {
                        MTLRef<MTLFunction> found = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName(function));
                        // Whatever is not a vertex function is looked up among the fragment
                        // kernels, so a function of another kind needs a fragment kernel of its
                        // name to pass.
                        const bool vertex = found->functionType() == MTLFunctionTypeVertex;
                        EXPECT_TRUE(vertex ? bool(MTLStandInFindVertexKernel(function)) : bool(MTLStandInFindFragmentKernel(function))) << name << ": " << function;
                    }
                    // The library is dereferenced here, which the assertion above allows: a null
                    // library has already ended the test.
                    CheckStage(*library, metal.vertex, MTLFunctionTypeVertex, name);
                    CheckStage(*library, metal.fragment, MTLFunctionTypeFragment, name);
                }
    }
    // The number is of variants, not shaders. In the message a shader without a number counts one,
    // and the parts add up to 104; a new variant with a Metal text changes both the number and the
    // message.
    EXPECT_EQ(104, forms) << "the error, vertex colour (3), unlit, sprite, font, grab-invert, widget (7), canvas (2 x 4), GUI (5), particle, fog vertex-colour (4), "
                            "lit (20: with the screen-space shadowed bases, the caster, the G-buffer and the pre-pass's passes, the motion pass, the vertex-lit "
                            "fallback, the cross-faded bases and the three lightmapped bases), Standard (3: its base, realtime-lightmapped and meta passes), six-sided skybox (6), direction sky, image-effect (2), blit-copy, screen-space shadow "
                            "collection (8), deferred shading (7: three lights, LDR and HDR, and the final pass), deferred reflections (3), pre-pass lighting "
                            "(6), stencil-write, depth-normals, motion-vector (3), depth-normals-motion effect, halo, flare, reflective (3: its base and its G-buffer, LDR and HDR) "
                            "and the probes' cube copy, blend and blur shaders";
}

// The deferred reflections' probe kernel, which the lit scenes compared with OpenGL ES run with
// no specular colour: the view ray (0, 0, 1) meets the depth 2 away and reflects about the
// G-buffer's normal (0, 0, -1) into the cube's -z face; box-projected from the probe at
// (0, 20, 0) it leaves the box at (0, 0, -10) and reads the -y face; alpha fades outside the box.
TEST(MetalShaderKernelsTests, TheDeferredProbeReflectsTheRayAboutTheNormalIntoTheCubeBoxProjected)
{
    MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
    ASSERT_NE(nullptr, device.get());
    // Makes a texture of a single texel. The size serves as the bytes per row, which for one texel
    // is the texel's own size: 4 for the depth, 16 for four floats.
    auto texture = [&](MTLPixelFormat format, const void* bytes, NSUInteger size) {
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 1, 1, false));
        MTLRef<MTLTexture> t = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(d.get()));
        t->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, bytes, size);
        return t;
    };
    // With a depth of 0 only the w of _ZBufferParams counts, giving the eye depth 1 / 0.5 = 2. The
    // normal is stored as n / 2 + 0.5, so (0.5, 0.5, 0) stands for (0, 0, -1). The specular colour
    // differs in each channel, so a swapped channel shows.
    const float depth = 0.0f, specular[4] = {1.0f, 0.5f, 0.25f, 1.0f}, normal[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    MTLRef<MTLTexture> depthTexture = texture(MTLPixelFormatDepth32Float, &depth, 4);
    MTLRef<MTLTexture> specularTexture = texture(MTLPixelFormatRGBA32Float, specular, 16);
    MTLRef<MTLTexture> normalTexture = texture(MTLPixelFormatRGBA32Float, normal, 16);
    // Each face of the cube red at its number times 40.
    MTLRef<MTLTextureDescriptor> cd = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 1, false));
    MTLRef<MTLTexture> cube = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(cd.get()));
    // The largest red is 5 * 40 = 200, which still fits a byte. Green is full and blue empty on
    // every face, so only red tells which face was read.
    for (NSUInteger face = 0; face < 6; ++face)
    {
        const uint8_t texel[4] = {uint8_t(face * 40), 255, 0, 255};
        cube->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, face, texel, 4, 4);
    }
    MTLStandInFragmentKernel kernel = MTLStandInFindFragmentKernel("trelm_deferred_probe_frag");
    ASSERT_TRUE(bool(kernel));
    struct Case
    {
        // These land in globals[34] and globals[39]; the array's layout has to keep them there.
        float boxMaxZ, probe; // the box's far z, the probe position's w (1: box-projected)
        int face;
        float weight;
    };
    // The point seen is (0, 0, 2). Without projection the ray (0, 0, -1) reads face 5. With it,
    // the exit point (0, 0, -10) less the probe's (0, 20, 0) is (0, -20, -10), whose largest part
    // is -y, face 3. With the far z at 1.5 the point lies 0.5 outside, and over a blend distance
    // of 1 the weight is 1 - 0.5 = 0.5.
    const Case cases[] = {{10.0f, 0.0f, 5, 1.0f}, {10.0f, 1.0f, 3, 1.0f}, {1.5f, 1.0f, 3, 0.5f}};
    for (const Case& c : cases)
    {
        // FGlobals: trelm_CameraToWorld (identity), _ZBufferParams (the eye depth 1 / w = 2),
        // the camera at the origin, the decode's x 2, the box, the probe's position, the blend
        // distance 1.
        float globals[44] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, 0, 0, 0,
                             -10, -10, -10, 0, 10, 10, c.boxMaxZ, 0, 0, 20, 0, c.probe, 0, 0, 0, 1};
        // The resources hold bare pointers to the globals and the textures, so the references
        // above and the array must outlive the kernel's call.
        MTLStageResources resources;
        resources.buffers[0] = reinterpret_cast<const uint8_t*>(globals);
        resources.bufferLengths[0] = sizeof(globals);
        // The slots are fixed by the kernel: depth, specular, normal, then the cube.
        resources.textures[0] = depthTexture.get(), resources.textures[1] = specularTexture.get();
        resources.textures[2] = normalTexture.get(), resources.textures[3] = cube.get();
        MTLFragmentInvocation call;
        call.position[0] = call.position[1] = 0.5f;
        call.varyings[2] = 1.0f; // the ray
        call.resources = &resources;
        kernel(call);
        SCOPED_TRACE(c.face);
        // The cube's red times the decode's 2 times the specular red of 1: face 5 gives 200 / 255
        // * 2, about 1.569, and face 3 about 0.941. The result passes 1, so it must not be
        // clamped.
        EXPECT_NEAR(c.face * 40 / 255.0f * 2.0f, call.colors[0][0], 1e-5f);
        // Green is 1 * 2 * 0.5 on every face, which shows that the specular colour is multiplied
        // in.
        EXPECT_NEAR(1.0f, call.colors[0][1], 1e-5f);
        // The cube has no blue, so the product is exactly 0 whatever the specular blue, and no
        // tolerance is needed.
        EXPECT_EQ(0.0f, call.colors[0][2]);
        EXPECT_NEAR(c.weight, call.colors[0][3], 1e-5f);
    }
}
