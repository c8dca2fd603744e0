// Reflection of structures in uniform blocks on the host's driver (Mesa's llvmpipe): the members,
// offsets, strides and array sizes of an instancing block's arrays of structures, checked
// against the driver's own offsets, and the structure names the reflection refuses.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // An instancing block of two structure arrays (as the data builder writes them: built-in
    // matrices as vectorised matrices, then the material's values) after a plain value, so the
    // second structure starts past the block's start.
    const char* const kInstancedProgram =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "struct Builtins { vec4 hlslcc_mtx4x4trelm_ObjectToWorldArray[4]; vec4 hlslcc_mtx4x4trelm_WorldToObjectArray[4]; };\n"
        "struct Props { vec4 _Color; float _Fade; vec3 _Offset; ivec2 _Cell; };\n"
        "layout(std140) uniform TrelmInstancing_PerDraw0 { Builtins trelm_Builtins0Array[5]; };\n"
        "layout(std140) uniform TrelmInstancing_Props { vec4 _Plain; Props trelm_PropsArray[3]; };\n"
        "in highp vec4 in_POSITION0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        "    Builtins b = trelm_Builtins0Array[gl_InstanceID];\n"
        "    Props p = trelm_PropsArray[gl_InstanceID];\n"
        "    gl_Position = b.hlslcc_mtx4x4trelm_ObjectToWorldArray[0] * in_POSITION0.x + b.hlslcc_mtx4x4trelm_WorldToObjectArray[3] * in_POSITION0.y;\n"
        "    vs_COLOR0 = p._Color * p._Fade + vec4(p._Offset, float(p._Cell.x + p._Cell.y)) + _Plain;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // A complete fragment stage that reads nothing from the vertex stage, so a test that only
    // varies vertex declarations can append it unchanged.
    const char* const kFragment =
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

    // Create compiles program text through the device and leaves the reflected parameters in
    // m_Creation, where Buffer and the tests look them up. DriverOffset asks GL itself, which
    // gives the expected numbers without computing any layout by hand.
    class StructReflectionTests : public GLESDeviceFixture
    {
    protected:
        // The programs go before the base fixture's TearDown, because deleting them still needs
        // m_Device.
        void TearDown() override
        {
            // The tests return early when the fixture has no device, so TearDown has to cope with
            // a null m_Device too.
            if (m_Device != nullptr)
                for (GpuProgram* program : m_Programs)
                    m_Device->DeleteGpuProgram(program);
            GLESDeviceFixture::TearDown();
        }

        // Each call passes the same m_Creation, so checks on the parameters belong right after the
        // Create they are about. The program is recorded for TearDown before the caller has tested
        // it for null.
        GlslGpuProgramGLES* Create(const std::string& text)
        {
            GpuProgram* program = m_Device->CreateGpuProgram(4, text.c_str(), text.size(), m_Creation);
            m_Programs.push_back(program);
            return static_cast<GlslGpuProgramGLES*>(program);
        }

        // The driver's own answer: the offset of a uniform by its full name, -1 when it has none.
        static GLint DriverOffset(GLuint program, const std::string& name)
        {
            const GLchar* names[1] = {name.c_str()};
            GLuint index = GL_INVALID_INDEX;
            glGetUniformIndices(program, 1, names, &index);
            // GL answers an unknown or inactive name with GL_INVALID_INDEX, and the preset value
            // gives the same result if the call fails without writing.
            if (index == GL_INVALID_INDEX)
                return -1;
            // GL also reports -1 as the offset of a uniform outside a named block, so -1 covers
            // both cases.
            GLint offset = -1;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            return offset;
        }

        // Finds a constant buffer of the last created program by its block name, or null when the
        // reflection made none. The pointer leads into m_Creation's parameters, so it should not
        // be kept across another Create.
        const GpuConstantBuffer* Buffer(const char* name) const
        {
            for (const GpuConstantBuffer& buffer : m_Creation.parameters.Get()->GetConstantBuffers())
                if (buffer.nameID == GetPropertyId(name))
                    return &buffer;
            return nullptr;
        }

        GpuProgramCreation m_Creation;
        std::vector<GpuProgram*> m_Programs;
    };

    struct MemberRow
    {
        const char* glName; // the member as GL names it in element 0
        // The name the reflection should give: the hlslcc_mtx4x4 prefix and the [0] of a
        // vectorised matrix are gone, so hlslcc_mtx4x4trelm_ObjectToWorldArray[0] becomes
        // trelm_ObjectToWorldArray.
        const char* name;
        int type;
        // Vectors count as one row: a vec3 is 1 by 3 and a float 1 by 1, while a matrix written as
        // vec4[4] is 4 by 4.
        int rows;
        int columns;
    };
}

TEST_F(StructReflectionTests, ArraysOfStructuresTakeTheDriversOffsetsStridesAndSizes)
{
    if (m_Device == nullptr)
        return;
    // With instancing support at 0 the reflection skips structures, and every check below would
    // fail for that reason alone.
    ASSERT_NE(0, GetGraphicsCaps().instancingSupport);
    TestLogCapture log;
    GlslGpuProgramGLES* program = Create(kInstancedProgram);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->HasProgram());
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    const GLuint gl = program->GetActiveVariant().glProgram;
    ASSERT_NE(0u, gl);

    struct StructRow
    {
        const char* buffer;
        const char* structure;
        int arraySize;
        std::vector<MemberRow> members;
    };
    // The members stand in declaration order, since they are compared with the reflected ones
    // index by index.
    const StructRow structs[] = {
        {"TrelmInstancing_PerDraw0", "trelm_Builtins0Array", 5,
            {{"hlslcc_mtx4x4trelm_ObjectToWorldArray[0]", "trelm_ObjectToWorldArray", kGpuValueFloat, 4, 4},
                {"hlslcc_mtx4x4trelm_WorldToObjectArray[0]", "trelm_WorldToObjectArray", kGpuValueFloat, 4, 4}}},
        {"TrelmInstancing_Props", "trelm_PropsArray", 3,
            {{"_Color", "_Color", kGpuValueFloat, 1, 4}, {"_Fade", "_Fade", kGpuValueFloat, 1, 1},
                {"_Offset", "_Offset", kGpuValueFloat, 1, 3}, {"_Cell", "_Cell", kGpuValueInt, 1, 2}}},
    };
    for (const StructRow& row : structs)
    {
        SCOPED_TRACE(row.structure);
        const GpuConstantBuffer* buffer = Buffer(row.buffer);
        ASSERT_NE(nullptr, buffer);
        EXPECT_TRUE(buffer->isInstancingBuffer);
        // Compares two truth values: the block without a plain value must have no values, and the
        // block with _Plain must have some.
        EXPECT_TRUE(buffer->values.empty() == (std::string(row.buffer) == "TrelmInstancing_PerDraw0"));
        ASSERT_EQ(1u, buffer->structs.size());
        const GpuStructParameter& structure = buffer->structs[0];
        EXPECT_EQ(GetPropertyId(row.structure), structure.nameID);
        EXPECT_EQ(row.arraySize, structure.arraySize);
        // The first member of element 0 marks the structure's start. The same member in element 1
        // gives the stride, so each array in the table needs at least two elements.
        const std::string first = std::string(row.structure) + "[0]." + row.members[0].glName;
        const std::string second = std::string(row.structure) + "[1]." + row.members[0].glName;
        // For trelm_PropsArray std140 puts _Plain at 0 to 15, so the structure starts at 16. A
        // start wrongly taken as 0 would show up here.
        EXPECT_EQ(DriverOffset(gl, first), structure.index);
        // In Props, _Color lies at 0, _Fade at 16, _Offset at 32 and _Cell at 48. The end at 56
        // rounds up to a stride of 64.
        EXPECT_EQ(DriverOffset(gl, second) - DriverOffset(gl, first), structure.stride);
        EXPECT_GT(structure.stride, 0);
        ASSERT_EQ(row.members.size(), structure.members.size());
        for (size_t m = 0; m < row.members.size(); ++m)
        {
            const MemberRow& expected = row.members[m];
            const GpuStructMember& member = structure.members[m];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(GetPropertyId(expected.name), member.nameID);
            // Member offsets count from the structure's start, not the block's: _Fade sits at 32
            // in its block, and 32 - 16 gives 16.
            EXPECT_EQ(DriverOffset(gl, std::string(row.structure) + "[0]." + expected.glName) - structure.index, member.index);
            EXPECT_EQ(expected.type, member.type);
            EXPECT_EQ(expected.rows, member.rows);
            EXPECT_EQ(expected.columns, member.columns);
        }
    }
    // The plain value beside the structure stays a value of its block.
    const GpuConstantBuffer* props = Buffer("TrelmInstancing_Props");
    // An assertion rather than an expectation, because values[0] is read next.
    ASSERT_EQ(1u, props->values.size());
    EXPECT_EQ(GetPropertyId("_Plain"), props->values[0].nameID);
    EXPECT_EQ(DriverOffset(gl, "_Plain"), props->values[0].index);
}

// Names the reflection cannot take are skipped, each with its message, and the rest of the
// program is still reflected.
TEST_F(StructReflectionTests, StructuresItCannotPlaceAreSkippedWithTheirMessages)
{
    if (m_Device == nullptr)
        return;
    struct Row
    {
        const char* declarations;
        const char* use;
        const char* message;
    };
    // The first array lies outside any block, and its message names element 0 although the shader
    // reads element 1. The second has a single element, so there is no distance to a next one that
    // could serve as its size.
    const Row rows[] = {
        {"struct Light { vec4 color; };\nuniform Light lights[2];\n", "lights[1].color", "GLSL: struct parameter 'lights[0].color' resides outside of a uniform block."},
        {"struct One { vec4 color; };\nlayout(std140) uniform Block { One single[1]; };\n", "single[0].color", "GLSL: Cannot determine the struct size for 'single[0].color'."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.message);
        // _Tint is a loose uniform that the reflection can take. It is added to each program to
        // show that skipping the structure does not end the reflection.
        const std::string text = std::string("#ifdef VERTEX\n#version 300 es\n") + row.declarations + "uniform vec4 _Tint;\nin vec4 in_POSITION0;\n" +
            "void main() { gl_Position = in_POSITION0 + _Tint + " + row.use + "; }\n#endif\n" + kFragment;
        TestLogCapture log;
        GlslGpuProgramGLES* program = Create(text);
        ASSERT_NE(nullptr, program);
        ASSERT_TRUE(program->HasProgram());
        const std::vector<std::string> errors = log.Errors();
        ASSERT_FALSE(errors.empty());
        // Only the first error is compared, so further messages may follow it.
        EXPECT_EQ(row.message, errors.front());
        for (const GpuConstantBuffer& buffer : m_Creation.parameters.Get()->GetConstantBuffers())
            EXPECT_TRUE(buffer.structs.empty());
        const dynamic_array<GpuValueParameter>& values = m_Creation.parameters.Get()->GetValues();
        // Exactly one value means that _Tint survived and that the refused member did not slip in
        // as a plain vector.
        ASSERT_EQ(1u, values.size());
        EXPECT_EQ(GetPropertyId("_Tint"), values[0].nameID);
    }

    // Without instancing the device reads no structures at all.
    GetGraphicsCaps().instancingSupport = 0;
    TestLogCapture log;
    GlslGpuProgramGLES* program = Create(kInstancedProgram);
    // Restored before the first assertion: a failed ASSERT returns from the test at once and would
    // leave instancing off for the tests that run after it.
    GetGraphicsCaps().instancingSupport = 1;
    ASSERT_NE(nullptr, program);
    const std::vector<std::string> errors = log.Errors();
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(),
        "GLSL: ignoring struct parameter 'trelm_Builtins0Array[0].hlslcc_mtx4x4trelm_ObjectToWorldArray[0]'."));
    // Element 2 is the last of trelm_PropsArray[3], so this message shows that skipping goes
    // through the later elements as well as the first.
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), "GLSL: ignoring struct parameter 'trelm_PropsArray[2]._Cell'."));
    for (const GpuConstantBuffer& buffer : m_Creation.parameters.Get()->GetConstantBuffers())
        EXPECT_TRUE(buffer.structs.empty());
}

TEST_F(StructReflectionTests, AComparisonSamplerTakesAnOrdinaryTextureAndOnlyAMultisampleSamplerAMultisampledOne)
{
    // Both samplers contribute to the output colour, because a linker may drop an unused one and
    // then there would be no parameter to check. The multisample sampler needs the 310 es version.
    const std::string text = "#ifdef VERTEX\n#version 310 es\nin highp vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                             "#ifdef FRAGMENT\n#version 310 es\nprecision highp float;\n"
                             "uniform highp sampler2DShadow _ShadowMapTexture;\nuniform highp sampler2DMS _Multisampled;\n"
                             "layout(location = 0) out highp vec4 c;\n"
                             "void main() { c = vec4(texture(_ShadowMapTexture, vec3(0.5)) + texelFetch(_Multisampled, ivec2(0), 0).x); }\n#endif\n";
    ASSERT_NE(nullptr, Create(text));
    ASSERT_NE(nullptr, m_Creation.parameters.Get());
    // Counts the textures that were met, since the checks inside the loop would pass silently if
    // one of them were absent.
    int found = 0;
    for (const GpuTextureParameter& texture : m_Creation.parameters.Get()->GetTextures())
    {
        if (texture.nameID == GetPropertyId("_ShadowMapTexture"))
        {
            EXPECT_EQ(0, texture.multisampled);
            ++found;
        }
        if (texture.nameID == GetPropertyId("_Multisampled"))
        {
            EXPECT_EQ(1, texture.multisampled);
            ++found;
        }
    }
    EXPECT_EQ(2, found);
}
