// The builder's single-pass stereo variants: each plain variant of the passes that draw into an
// eye gets a twin under the stereo keyword, whose records say what the host's driver (Mesa's
// llvmpipe) reflects from its text: the two stereo blocks at the device's sizes, and no loose
// view-projection matrix or camera position; texts without the matrix are refused.
#include "Tools/DataBuilder/SinglePassStereoVariant.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The index under which a property name is registered. Records hold names and the driver's
    // reflection holds these indices, so both sides are compared as indices.
    int32_t Name(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }

    bool HasKeyword(const ShaderVariantDescription& variant, const char* keyword)
    {
        return std::find(variant.keywords.begin(), variant.keywords.end(), keyword) != variant.keywords.end();
    }

    // By its name, or by its light mode where passes share a name.
    const ShaderPassDescription* FindPass(const ShaderDescription& description, const char* name)
    {
        // Passes are tried in order, each by name and then by tag, so an earlier pass with a
        // matching light mode wins over a later one with that name. The result points into
        // description, which has to outlive it.
        for (const ShaderSubShaderDescription& subShader : description.subShaders)
            for (const ShaderPassDescription& pass : subShader.passes)
            {
                if (pass.name == name)
                    return &pass;
                for (const auto& tag : pass.tags)
                    if (tag.first == "LIGHTMODE" && tag.second == name)
                        return &pass;
            }
        return nullptr;
    }

    // Supplies m_Device, on which the test compiles the texts.
    class SinglePassStereoVariantGLESTests : public GLESDeviceFixture
    {
    };
}

TEST_F(SinglePassStereoVariantGLESTests, EachDrawnVariantHasAStereoTwinWhoseRecordsMatchTheDriver)
{
    // With no device there is nothing to reflect from, and the test ends without a failure.
    if (m_Device == nullptr)
        return;
    // Owns its description, so the pass and variant pointers taken in the loop stay valid. An
    // empty pass string selects the first pass of the first subshader.
    struct Row
    {
        ShaderDescription description;
        const char* pass;
    };
    const Row rows[] = {
        { DescribeLitDiffuseShader(), "FORWARD" },
        { DescribeLitDiffuseShader(), "FORWARD_DELTA" },
        { DescribeVertexColorShader(), "" },
        { DescribeUnlitTextureShader(), "" },
        { DescribeSixSidedSkyboxShader(), "" },
        { DescribeDirectionSkyShader(), "" },
        { DescribeLitDiffuseShader(), "DEFERRED" },
        { DescribeLitDiffuseShader(), "PREPASSBASE" },
        { DescribeLitDiffuseShader(), "PREPASSFINAL" },
        { DescribeDeferredShadingShader(), "" },
        { DescribeDeferredReflectionsShader(), "" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.description.name.c_str()) + " " + row.pass);
        const ShaderPassDescription* pass = *row.pass != 0 ? FindPass(row.description, row.pass) : &row.description.subShaders[0].passes[0];
        ASSERT_NE(nullptr, pass);
        // The twins follow the plain variants, in their order.
        std::vector<const ShaderVariantDescription*> plains, twins;
        for (const ShaderVariantDescription& variant : pass->variants)
            (HasKeyword(variant, "TRELM_SINGLE_PASS_STEREO") ? twins : plains).push_back(&variant);
        // An assertion rather than an expectation, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(plains.size(), twins.size()) << "one twin per plain variant";
        for (size_t i = 0; i < twins.size(); ++i)
        {
            const ShaderVariantDescription& variant = *twins[i];
            // The stereo keyword is appended last, so removing the last entry must leave exactly
            // the plain variant's keywords. This also shows that twin i was made from plain
            // variant i.
            std::vector<core::string> keywords = variant.keywords;
            keywords.pop_back();
            EXPECT_EQ(plains[i]->keywords, keywords);
            std::map<int32_t, int32_t> recordBuffers;
            for (const ConstantBuffer& buffer : variant.constantBuffers)
                recordBuffers[Name(buffer.m_Name.c_str())] = buffer.m_Size;
            // A missing name is inserted here with size 0, which fails the expectation instead of
            // going unnoticed.
            EXPECT_EQ(1088, recordBuffers[Name("TrelmStereoGlobals")]);
            EXPECT_EQ(16, recordBuffers[Name("TrelmStereoEyeIndex")]);

            // What the driver reflects: the two blocks at their sizes, and the plain variant's
            // loose values but the view-projection matrix.
            auto reflect = [&](const ShaderVariantDescription& text, std::map<int32_t, int32_t>& buffers, std::set<int32_t>& loose, bool& readsViewProjection) {
                // Compiles one text and copies what the driver reports into the out parameters
                // before the program is deleted. A failed ASSERT_NE leaves just this lambda, so
                // the caller goes on with the values it passed in.
                TestLogCapture log;
                GpuProgramCreation creation;
                GpuProgram* program = m_Device->CreateGpuProgram(4, text.code.c_str(), text.code.size(), creation);
                ASSERT_NE(nullptr, program);
                EXPECT_TRUE(static_cast<GlslGpuProgramGLES*>(program)->HasProgram());
                // The message is evaluated on failure alone, when there is a first error to show.
                EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
                const GpuProgramParameters& params = *creation.parameters.Get();
                for (const GpuConstantBuffer& buffer : params.GetConstantBuffers())
                    buffers[buffer.nameID] = buffer.size;
                for (const GpuValueParameter& value : params.GetValues())
                    loose.insert(value.nameID);
                // A negative index means the program has no loose view-projection matrix.
                readsViewProjection = params.GetBuiltin(kGpuBuiltinMatrixVP).index >= 0;
                m_Device->DeleteGpuProgram(program);
            };
            std::map<int32_t, int32_t> twinBuffers, plainBuffers;
            std::set<int32_t> twinLoose, plainLoose;
            // Each starts at the value its expectation rejects, so a reflection that stopped early
            // cannot pass for a good one.
            bool twinVP = true, plainVP = false;
            reflect(variant, twinBuffers, twinLoose, twinVP);
            reflect(*plains[i], plainBuffers, plainLoose, plainVP);
            // Comparing whole maps also catches a block that the text declares and the records
            // lack, or the reverse.
            EXPECT_EQ(recordBuffers, twinBuffers);
            EXPECT_TRUE(plainVP);
            EXPECT_FALSE(twinVP) << "each eye's comes from the block";
            // These two are what the twin moves into the block. Erasing a name that is absent does
            // nothing, so variants that never read the camera position take the same path.
            plainLoose.erase(Name("trelm_MatrixVP"));
            plainLoose.erase(Name("_WorldSpaceCameraPos"));
            EXPECT_EQ(plainLoose, twinLoose);
            EXPECT_EQ(std::string::npos, std::string(variant.code.c_str()).find("uniform highp vec4 _WorldSpaceCameraPos;")) << "each eye's position";
            // The record has to go along with the declaration, as the text has no loose uniform
            // left for it to describe.
            EXPECT_EQ(0u, std::count_if(variant.matrices.begin(), variant.matrices.end(), [](const MatrixParameter& m) { return m.m_Name == "trelm_MatrixVP"; }));
        }
    }
}

TEST(SinglePassStereoVariantTests, ATextWithoutTheViewProjectionMatrixIsRefused)
{
    ShaderVariantDescription plain;
    // The matrix is declared in the fragment stage alone. The search accepts it just after the
    // vertex marker, so this text is refused although it contains the exact line.
    plain.code = "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                 "#ifdef FRAGMENT\n#version 300 es\nuniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\nvoid main() {}\n#endif\n";
    ShaderVariantDescription variant;
    std::string error;
    EXPECT_FALSE(MakeSinglePassStereoVariant(plain, variant, error));
    EXPECT_EQ("the vertex stage does not declare the view-projection matrix", error);

    ShaderPassDescription pass;
    pass.variants.push_back(plain);
    AddSinglePassStereoVariants(pass);
    EXPECT_EQ(1u, pass.variants.size()) << "a pass that cannot draw per eye stays mono";
}

TEST(SinglePassStereoVariantTests, TheTwinIsAGLSLTextWithoutThePlainVariantsMetalForm)
{
    // A copy of a real variant, whose vertex stage has the matrix declaration that the conversion
    // needs.
    ShaderVariantDescription plain = DescribeUnlitTextureShader().subShaders[0].passes[0].variants[0];
    // A non-empty source, so that finding it empty in the twin shows it was cleared and not merely
    // absent from the start.
    plain.metal.source = "metal text";
    ShaderVariantDescription variant;
    std::string error;
    ASSERT_TRUE(MakeSinglePassStereoVariant(plain, variant, error)) << error;
    EXPECT_TRUE(variant.metal.source.empty());
    EXPECT_EQ(std::string::npos, std::string(variant.code.c_str()).find("uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];"));
}
