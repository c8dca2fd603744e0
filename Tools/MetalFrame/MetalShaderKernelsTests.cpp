// The shipped shaders' Metal forms against what the stand-in GPU runs: every function of each
// text has a CPU kernel of its name (a function without one would be recorded and never drawn),
// each stage's entry is a function of its kind, the vertex inputs the text declares are the
// attributes the reflection binds, and the reflection's values and textures lie inside the
// buffers and slots the text declares.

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
    std::vector<ShaderDescription> ShippedShadersWithMetal()
    {
        std::vector<ShaderDescription> shaders = { DescribeErrorShader(), DescribeVertexColorShader(), DescribeTransparentVertexColorShader(),
            DescribeUnlitTextureShader(), DescribeSpriteShader(), DescribeFontShader(), DescribeGrabInvertShader(), DescribeUIDefaultShader(),
            DescribeUIDefaultETC1Shader(), DescribeGUITextureBlitShader(), DescribeGUITextureShader(), DescribeGUITextureClipShader(),
            DescribeGUITextureClipTextShader(), DescribeGUIRoundedRectShader(), DescribeLineColoursShader(), DescribeParticlesUnlitShader(), DescribeFogVertexColorShader(),
            DescribeLitDiffuseShader(true), DescribeStandardShader(), DescribeSixSidedSkyboxShader(), DescribeDirectionSkyShader(), DescribeInvertEffectShader(), DescribeHalveEffectShader(),
            DescribeScreenSpaceShadowsShader(), DescribeBlitCopyShader(), DescribeDeferredShadingShader(), DescribeDeferredReflectionsShader(),
            DescribePrePassLightingShader(), DescribeStencilWriteShader(), DescribeDepthNormalsTextureShader(), DescribeMotionVectorsShader(),
            DescribeShowDepthNormalsMotionEffectShader(), DescribeHaloShader(), DescribeLensFlareShader() };
        for (int32_t i = 0; i < kOxbelShaderCount; ++i)
            shaders.push_back(DescribeOxbelShader(i));
        return shaders;
    }

    void CheckStage(const MTLLibrary& library, const ShaderMetalStageDescription& stage, MTLFunctionType type, const std::string& shader)
    {
        SCOPED_TRACE(shader + " " + stage.entry.c_str());
        MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library.newFunctionWithName(stage.entry.c_str()));
        ASSERT_NE(nullptr, function.get());
        EXPECT_EQ(type, function->functionType());
        if (type == MTLFunctionTypeVertex)
        {
            std::set<NSUInteger> declared, bound;
            for (const MTLVertexAttribute& attribute : function->vertexAttributes())
                declared.insert(attribute.attributeIndex);
            for (const ShaderBindChannel& channel : stage.channels)
                bound.insert(NSUInteger(channel.target - 13));
            EXPECT_EQ(declared, bound);
        }
        for (const ConstantBuffer& buffer : stage.constantBuffers)
        {
            for (const VectorParameter& vector : buffer.m_VectorParams)
                EXPECT_LE(vector.m_Index + 16, buffer.m_Size) << vector.m_Name.c_str();
            for (const MatrixParameter& matrix : buffer.m_MatrixParams)
                EXPECT_LE(matrix.m_Index + 64, buffer.m_Size) << matrix.m_Name.c_str();
        }
        EXPECT_LE(stage.constantBuffers.size(), 1u) << "the kernels read buffer 0 only";
        for (size_t i = 0; i < stage.textures.size(); ++i)
        {
            EXPECT_EQ(int32_t(i), stage.textures[i].m_Index);
            EXPECT_EQ(int32_t(i), stage.textures[i].m_SamplerIndex);
        }
    }
}

TEST(MetalShaderKernelsTests, EveryFunctionOfTheShippedMetalTextsHasAKernelAndItsReflectionMatchesTheText)
{
    MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
    ASSERT_NE(nullptr, device.get());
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
                    for (const core::string& keyword : variant.keywords)
                        EXPECT_EQ(std::string::npos, std::string(keyword.c_str()).find("INSTANCING_ON")) << name << ": the kernels draw no instances by their buffers";
                    NSError* raw = nullptr;
                    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(metal.source.c_str(), nullptr, &raw));
                    MTLRef<NSError> error = MTLRef<NSError>::Adopt(raw);
                    ASSERT_NE(nullptr, library.get()) << name;
                    EXPECT_EQ(nullptr, error.get()) << name;
                    for (const std::string& function : library->functionNames())
                    {
                        MTLRef<MTLFunction> found = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName(function));
                        const bool vertex = found->functionType() == MTLFunctionTypeVertex;
                        EXPECT_TRUE(vertex ? bool(MTLStandInFindVertexKernel(function)) : bool(MTLStandInFindFragmentKernel(function))) << name << ": " << function;
                    }
                    CheckStage(*library, metal.vertex, MTLFunctionTypeVertex, name);
                    CheckStage(*library, metal.fragment, MTLFunctionTypeFragment, name);
                }
    }
    EXPECT_EQ(98, forms) << "the error, vertex colour (3), unlit, sprite, font, grab-invert, widget (7), canvas (2 x 4), GUI (5), particle, fog vertex-colour (4), "
                            "lit (20: with the screen-space shadowed bases, the caster, the G-buffer and the pre-pass's passes, the motion pass, the vertex-lit "
                            "fallback, the cross-faded bases and the three lightmapped bases), Standard (3: its base, realtime-lightmapped and meta passes), six-sided skybox (6), direction sky, image-effect (2), blit-copy, screen-space shadow "
                            "collection (8), deferred shading (7: three lights, LDR and HDR, and the final pass), deferred reflections (3), pre-pass lighting "
                            "(6), stencil-write, depth-normals, motion-vector (3), depth-normals-motion effect, halo and flare shaders";
}
