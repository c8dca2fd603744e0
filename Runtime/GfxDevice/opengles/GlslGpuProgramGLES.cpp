/*
 * Builds a GL program from one text that holds several shader stages, and keeps it as a list of
 * variants that differ in instancing array size. The constructor splits the text, compiles and
 * links the first variant and reflects its parameters into the creation record; the program stays
 * marked unsupported until the last check has passed. For drawing, ApplyForInstancing selects or
 * builds the variant of the wanted size, binds it if needed and then sends the loose uniforms. The
 * GL names found by the first reflection are kept, because locations in later variants are looked
 * up by name. Building needs a current GL table.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslStageTextGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/GlslGpuProgramGLES"

namespace
{
    // The channel is the bit number in the vertex input mask. It is not the GL location, which
    // BindAttributes hands out in order.
    struct AttributeName
    {
        const char* name;
        int channel;
    };
    // The order of the table decides the locations: names found earlier get lower ones. A text
    // with _glesVertex and _glesMultiTexCoord0 binds them to locations 0 and 1 and gives the mask
    // 0x11, from channels 0 and 4.
    const AttributeName kAttributeNames[30] = {
        {"_glesVertex", 0}, {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
        {"_glesNormal", 1}, {"in_NORMAL0", 1}, {"_glesTANGENT", 2}, {"in_TANGENT0", 2},
        {"_glesColor", 3}, {"in_COLOR0", 3},
        {"_glesMultiTexCoord0", 4}, {"in_TEXCOORD0", 4}, {"_glesMultiTexCoord1", 5}, {"in_TEXCOORD1", 5},
        {"_glesMultiTexCoord2", 6}, {"in_TEXCOORD2", 6}, {"_glesMultiTexCoord3", 7}, {"in_TEXCOORD3", 7},
        {"_glesMultiTexCoord4", 8}, {"in_TEXCOORD4", 8}, {"_glesMultiTexCoord5", 9}, {"in_TEXCOORD5", 9},
        {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10}, {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},
        {"_glesBLENDWEIGHTS", 12}, {"in_BLENDWEIGHTS0", 12}, {"_glesBLENDINDICES", 13}, {"in_BLENDINDICES0", 13},
    };

    // Binds the next free location to every table name the vertex text holds; returns the mask.
    uint32_t BindAttributes(ApiGLES& api, GLuint program, const std::string& vertexText)
    {
        const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
        uint32_t mask = 0;
        int location = 0;
        for (const AttributeName& attribute : kAttributeNames)
        {
            if (vertexText.find(attribute.name) == std::string::npos)
                continue;
            // Checked before binding, so with a limit of 2 the third name found logs the error and
            // ends the search. The mask then holds only the channels that were bound.
            if (location >= maxAttributes)
            {
                TRELM_ERROR("Shader uses too many vertex attributes for this platform (max is %i)", maxAttributes);
                break;
            }
            api.glBindAttribLocation(program, GLuint(location++), attribute.name);
            mask |= 1u << attribute.channel;
        }
        return mask;
    }

    // Maps a linked program's geometry input type to a topology number. The adjacency types, which
    // GL also allows as input, fall to -1, and the constructor turns that into a failed creation.
    int GeometryTopology(GLint inputType)
    {
        switch (inputType)
        {
            case GL_POINTS: return 5;
            case GL_LINES: return 3;
            case GL_LINE_STRIP: return 4;
            case GL_TRIANGLES: return 0;
            case GL_TRIANGLE_STRIP: return 1;
            default: return -1;
        }
    }
}

// Returns an object even when the build failed; such a program is still marked unsupported. The
// creation data is copied afterwards because the constructor is what fills in the parameters and
// the input mask.
GpuProgram* CreateGlslGpuProgramGLES(const char* text, size_t size, GpuProgramCreation& creation)
{
    GlslGpuProgramGLES* program = TRELM_NEW(GlslGpuProgramGLES, kMemShader)(text, size, creation);
    if (program != nullptr)
        program->CopyCreationData(creation);
    return program;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, size_t size, GpuProgramCreation& creation)
{
    SetKind(kGpuProgramKindGLSL);
    // Unsupported from the start, so every early return below leaves the right mark without
    // setting it again.
    SetNotSupported(true);
    creation.parameters.Reset(); // a failed creation leaves no description behind
    if (text == nullptr || size == 0)
        return;
    ApiGLES* api = GetCurrentApiGLES();
    if (api == nullptr)
        return;

    std::string stages[kStageCountGLES];
    SplitGlslStages(text, size, stages);

    bool instancing = false;
    for (int stage = 0; stage < kStageCountGLES; ++stage)
    {
        // One stage that uses instancing is enough for the texts of all stages to be kept, since a
        // new variant has to be linked from the complete set.
        instancing = instancing || UsesRuntimeInstancing(stages[stage]);
        m_InstancingPositions[stage] = FindInstancingSizePositions(stages[stage]);
    }
    if (instancing)
    {
        for (int stage = 0; stage < kStageCountGLES; ++stage)
            m_StageText[stage] = stages[stage];
        m_KeepsStageTexts = true;
        // The default size is written into the kept texts and copied back to the local ones, so
        // the first variant is compiled with a real array size.
        PatchInstancingSize(GetGraphicsCaps().gles.defaultInstancingArraySize);
        for (int stage = 0; stage < kStageCountGLES; ++stage)
            stages[stage] = m_StageText[stage];
    }

    if (GetGraphicsCaps().gles.hasClipDistance)
    {
        const char* const clip = "HLSLcc_ClipDistances_";
        // Reads the decimal number behind each occurrence of the marker and ORs them together, so
        // suffixes 1 and 2 give the word 3. The search goes on one character further each time,
        // which ends the loop at the last occurrence.
        for (size_t at = stages[kStageVertex].find(clip); at != std::string::npos; at = stages[kStageVertex].find(clip, at + 1))
            m_ClipDistanceWord |= uint32_t(std::strtoul(stages[kStageVertex].c_str() + at + std::strlen(clip), nullptr, 10));
    }

    ProgramVariantGLES first;
    bool built = CompileWithRetry(stages, first.glProgram);
    if (built)
    {
        // Recorded once the program has linked. Later binds and variant builds use these flags to
        // tell whether tessellation is involved.
        for (int stage = 0; stage < kStageCountGLES; ++stage)
            m_HasStage[stage] = !stages[stage].empty();
        if (m_HasStage[kStageHull])
            api->glGetProgramiv(first.glProgram, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_TessOutputVertices);
        if (m_HasStage[kStageGeometry])
        {
            GLint inputType = 0;
            api->glGetProgramiv(first.glProgram, GL_GEOMETRY_INPUT_TYPE, &inputType);
            m_GeometryInputTopology = GeometryTopology(inputType);
            if (m_GeometryInputTopology < 0)
            {
                TRELM_ERROR("GLSL shader program has a geometry shader with unsupported primitive input type");
                built = false;
            }
        }
    }
    if (!built)
    {
        // The name is 0 if no link succeeded, but a real program if the geometry check above
        // rejected it, and that one has to be released. The variant list stays empty, which makes
        // ApplyForInstancing return at once.
        api->DeleteProgram(first.glProgram);
        printf_console("Note: Creation of internal variant of shader '%s' failed.\n", creation.shaderName != nullptr ? creation.shaderName : "<unknown>");
        return;
    }

    creation.vertexInputMask = m_VertexInputMask;
    api->UseProgram(first.glProgram, m_HasStage[kStageHull] || m_HasStage[kStageDomain]);
    CreateGpuProgramParameters(creation.parameters);
    GpuProgramParameters& params = *creation.parameters.Get();
    ReflectedNamesGLES glNames;
    ReflectProgramParametersGLES(first.glProgram, params, creation.propertyNames, glNames);
    for (int builtin = 0; builtin < kGpuBuiltinMatrixCount; ++builtin)
    {
        m_BuiltinNames[builtin] = glNames.builtins[builtin];
        m_BuiltinFlags[builtin] = params.GetBuiltin(builtin).matrixFlag;
        // A matrix that lives inside a constant buffer has no uniform location of its own and gets
        // -1; a loose one takes the location found by reflection.
        first.builtinLocations[builtin] = params.GetBuiltin(builtin).constantBufferPosition < 0 ? params.GetBuiltin(builtin).index : -1;
    }
    m_SamplerNames = glNames.samplers;
    // Fills m_Loose from the reflected parameters, so it has to run before the loop that adds GL
    // names and locations to its entries.
    BuildLooseStore(params);
    for (LooseUniformGLES& entry : m_Loose)
    {
        auto found = glNames.looseByNameID.find(entry.nameID);
        if (found != glNames.looseByNameID.end())
            entry.glName = found->second;
        // Kept in the order of m_Loose: location i belongs to entry i, in this variant and in
        // those built later.
        first.looseLocations.push_back(entry.parameter.index);
    }
    for (const GpuConstantBuffer& buffer : params.GetConstantBuffers())
    {
        ProgramConstantBufferGLES copy = {buffer.nameID, buffer.size, buffer.binding, {}};
        copy.values.assign(buffer.values.begin(), buffer.values.end());
        m_ConstantBuffers.push_back(copy);
        // Registers the buffer under its name and size without passing values. An update by name
        // id reaches the records that exist for the name, so this program's size is among them.
        if (GfxDeviceGLES* device = GetGfxDeviceGLES())
            device->GetConstantBuffers().AddOrUpdate(ConstantBuffersGLES::Key(uint32_t(buffer.nameID), uint32_t(buffer.size)), nullptr, 0);
    }
    m_StorageBuffers.assign(params.GetBuffers().begin(), params.GetBuffers().end());
    m_Variants.push_back(first);

    // Too many textures does not undo the build: the linked variant is kept and only the
    // unsupported mark stays.
    if (int(params.GetTextures().size()) > GetGraphicsCaps().maxTextureUnits)
        printf_console("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
            creation.shaderName != nullptr ? creation.shaderName : "<unknown>");
    else
        SetNotSupported(false);
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    ApiGLES* api = GetCurrentApiGLES();
    // Without a current GL table there is nothing to send the deletes through, so the loop passes
    // over the names.
    for (ProgramVariantGLES& variant : m_Variants)
        if (api != nullptr)
            api->DeleteProgram(variant.glProgram);
}

// Overwrites as many characters as it inserts, so the length of the text does not change. The
// positions found once in the constructor therefore stay valid for every later size.
void GlslGpuProgramGLES::PatchInstancingSize(int arraySize)
{
    const std::string field = InstancingSizeField(arraySize);
    for (int stage = 0; stage < kStageCountGLES; ++stage)
        for (size_t at : m_InstancingPositions[stage])
            m_StageText[stage].replace(at, field.size(), field);
}

bool GlslGpuProgramGLES::CompileWithRetry(const std::string (&stages)[kStageCountGLES], uint32_t& program)
{
    ProgramBuild result = CompileAndLink(stages, false, program);
    // In GLSL ES, a uniform declared in two stages with different precision is a link error that
    // compiling each stage does not show. The second try therefore follows only a link failure, on
    // devices without high precision in fragments, and a stage that fails to compile is not
    // retried.
    if (result == ProgramBuild::kLinkFailed && !GetGraphicsCaps().gles.hasHighPrecisionFragment)
        result = CompileAndLink(stages, true, program);
    return result == ProgramBuild::kLinked;
}

GlslGpuProgramGLES::ProgramBuild GlslGpuProgramGLES::CompileAndLink(const std::string (&stages)[kStageCountGLES], bool forceHighPrecision, uint32_t& program)
{
    ApiGLES& api = *GetCurrentApiGLES();
    const GraphicsCaps& allCaps = GetGraphicsCaps();
    const GraphicsCapsGLES& caps = allCaps.gles;
    program = 0;
    // Tested before any shader is made, so this return has nothing to clean up. Either
    // tessellation stage alone already needs the tessellation bit.
    if ((!stages[kStageGeometry].empty() && (allCaps.shaderCaps & 0x1000u) == 0) ||
        ((!stages[kStageHull].empty() || !stages[kStageDomain].empty()) && (allCaps.shaderCaps & 0x20000u) == 0))
        return ProgramBuild::kStageUnsupported;

    // ApiGLES stage numbers: 0 vertex, 1 tessellation control, 2 evaluation, 3 geometry, 4 fragment.
    GLuint shaders[kStageCountGLES] = {};
    const std::string& vertexSource = stages[kStageVertex];
    if (!caps.hasVertexTextures && (vertexSource.find("texture2D") != std::string::npos || vertexSource.find("tex2D") != std::string::npos))
        TRELM_ERROR("GLES20: vprog textures are used, but not supported.\n");
    else if (!vertexSource.empty())
    {
        std::string text = vertexSource;
        ApplyCommonPatchesGLES(text, kStageVertex, caps);
        if (!caps.hasVertexTextures && caps.isNVIDIA)
        {
            const size_t name = text.find("GL_OES_EGL_image_external");
            // Searches backwards from the extension's name to the directive that contains it. The
            // cut then ends just before the newline, so the line count of the text stays the same
            // for compiler messages; without a newline it runs to the end.
            const size_t extension = name != std::string::npos ? text.rfind("#extension", name) : std::string::npos;
            if (extension != std::string::npos)
                text.erase(extension, text.find('\n', name) == std::string::npos ? std::string::npos : text.find('\n', name) - extension);
        }
        ApplyStripTransposeGLES(text, kStageVertex, caps);
        shaders[kStageVertex] = api.CreateShader(0, text.c_str());
    }
    if (!stages[kStageFragment].empty())
        shaders[kStageFragment] = api.CreateShader(4, PatchFragmentGLES(stages[kStageFragment], forceHighPrecision, false, caps).c_str());
    // Pairs of a stage index in the split text and the stage number CreateShader expects: hull is
    // tessellation control, domain is evaluation.
    const int otherStages[3][2] = {{kStageGeometry, 3}, {kStageHull, 1}, {kStageDomain, 2}};
    for (const auto& other : otherStages)
    {
        if (stages[other[0]].empty())
            continue;
        std::string text = stages[other[0]];
        ApplyCommonPatchesGLES(text, other[0], caps);
        shaders[other[0]] = api.CreateShader(other[1], text.c_str());
    }

    auto deleteShaders = [&]() {
        for (GLuint& shader : shaders)
            api.DeleteShader(shader);
    };
    bool compiled = true;
    for (int stage = 0; stage < kStageCountGLES && compiled; ++stage)
    {
        // Zero means that the text has no such stage or that no shader was made for it, which is
        // not a compile failure.
        if (shaders[stage] == 0)
            continue;
        if (api.CheckShader(shaders[stage]))
            continue;
        shaders[stage] = 0;
        // A failed fragment stage gets one more try with the cube-map workaround patched in, on
        // devices that ask for it. Other stages fail at the first error.
        if (stage == kStageFragment && caps.useCubeLodWorkaround)
        {
            shaders[stage] = api.CreateShader(4, PatchFragmentGLES(stages[kStageFragment], forceHighPrecision, true, caps).c_str());
            if (api.CheckShader(shaders[stage]))
                continue;
            shaders[stage] = 0;
        }
        compiled = false;
    }
    if (!compiled)
    {
        deleteShaders();
        return ProgramBuild::kStageFailed;
    }

    // A name marked as deleted is passed on as 0, so that creating and detaching treat the stage
    // as absent.
    auto name = [](GLuint shader) { return shader == kDeletedGLName ? 0u : shader; };
    GLuint linked = api.CreateProgram(name(shaders[kStageVertex]), name(shaders[kStageHull]), name(shaders[kStageDomain]), name(shaders[kStageGeometry]), name(shaders[kStageFragment]));
    // Attribute bindings take effect at the next link, so this has to come before LinkProgram. The
    // search uses the vertex text as it was before patching.
    m_VertexInputMask = BindAttributes(api, linked, shaders[kStageVertex] != 0 ? vertexSource : std::string());
    api.LinkProgram(linked);
    // GL keeps a deleted shader alive while it is attached to a program, so the shaders are
    // detached first and the deletes that follow can free them.
    api.DetachShaders(linked, name(shaders[kStageVertex]), name(shaders[kStageHull]), name(shaders[kStageDomain]), name(shaders[kStageGeometry]), name(shaders[kStageFragment]));
    deleteShaders();
    if (!api.CheckProgram(linked))
        return ProgramBuild::kLinkFailed;
    // Written only after a successful link; on every other way out the caller finds the 0 set at
    // the top.
    program = linked;
    return ProgramBuild::kLinked;
}

// The label is stored as well as applied, because variants compiled later take it from m_Label.
// Null clears it.
void GlslGpuProgramGLES::SetLabel(const char* label)
{
    m_Label = label != nullptr ? label : "";
    if (ApiGLES* api = GetCurrentApiGLES())
        for (const ProgramVariantGLES& variant : m_Variants)
            api->ObjectLabel(kLabelProgram, variant.glProgram, m_Label.c_str());
}

void GlslGpuProgramGLES::Bind(GfxDeviceGLES& device, const ProgramVariantGLES& variant)
{
    // Goes through the device's state object, which is told the patch size and clip distances
    // along with the program.
    device.GetState().SetProgram(variant.glProgram, m_HasStage[kStageHull] || m_HasStage[kStageDomain], m_TessOutputVertices, m_ClipDistanceWord);
}

// Makes the variant for this array size current and sends its uniforms. If that variant can be
// neither found nor built, the one in use stays and is drawn with.
void GlslGpuProgramGLES::ApplyForInstancing(GfxDeviceGLES& device, uint64_t stamp, int arraySize)
{
    if (m_Variants.empty())
        return;
    if (m_Variants[m_CurrentVariant].instancingArraySize != arraySize)
    {
        // The list is kept sorted by array size, so one search gives both the match and the place
        // to insert. With sizes 16 and 64 present, a request for 32 stops at 64 and the new
        // variant goes in at index 1.
        auto found = std::lower_bound(m_Variants.begin(), m_Variants.end(), arraySize,
            [](const ProgramVariantGLES& variant, int size) { return variant.instancingArraySize < size; });
        if (found != m_Variants.end() && found->instancingArraySize == arraySize)
        {
            m_CurrentVariant = size_t(found - m_Variants.begin());
            m_Rebind = true;
        }
        else if (m_KeepsStageTexts && arraySize > 0)
        {
            PatchInstancingSize(arraySize);
            ProgramVariantGLES variant;
            variant.instancingArraySize = arraySize;
            if (CompileWithRetry(m_StageText, variant.glProgram))
            {
                // glUniform1i acts on the program in use, and FillVariantLocations sets the
                // samplers with it, so the new program has to be current first. This bypasses the
                // device's state object, which is one reason for the rebind below.
                GetCurrentApiGLES()->UseProgram(variant.glProgram, m_HasStage[kStageHull] || m_HasStage[kStageDomain]);
                FillVariantLocations(variant);
                // The index is taken before the insert, which invalidates the iterator.
                const size_t at = size_t(found - m_Variants.begin());
                m_Variants.insert(m_Variants.begin() + ptrdiff_t(at), variant);
                m_CurrentVariant = at;
                m_Rebind = true;
                if (!m_Label.empty())
                    GetCurrentApiGLES()->ObjectLabel(kLabelProgram, variant.glProgram, m_Label.c_str());
            }
        }
    }
    // The reference is taken only now, because an insert above may have moved the elements.
    ProgramVariantGLES& variant = m_Variants[m_CurrentVariant];
    if (m_Rebind)
    {
        Bind(device, variant);
        m_Rebind = false;
    }
    // Has to follow the bind, since loose uniforms are written to the program in use and to this
    // variant's own locations.
    FlushLooseUniforms(variant);
    variant.lastUseStamp = stamp;
}

// Gives a later variant what reflection gave the first one. Locations can differ from link to
// link, so each is asked for again by name, and the variant must already be in use.
void GlslGpuProgramGLES::FillVariantLocations(ProgramVariantGLES& variant)
{
    ApiGLES& api = *GetCurrentApiGLES();
    const GLuint program = variant.glProgram;
    // Without ES 3.1 or GL 4.3 a shader text cannot state its block bindings, so block i is given
    // binding point i here. Without uniform buffers the count stays 0 and the loop does nothing.
    if (!GetGraphicsCaps().gles.isES31OrGL43)
    {
        GLint blocks = 0;
        if (GetGraphicsCaps().gles.hasUniformBuffers)
            api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i)
            api.glUniformBlockBinding(program, GLuint(i), GLuint(i));
    }
    variant.looseLocations.clear();
    // An entry without a GL name still adds a -1, so the list stays in step with m_Loose. GL
    // ignores uniform writes to location -1.
    for (const LooseUniformGLES& entry : m_Loose)
        variant.looseLocations.push_back(entry.glName.empty() ? -1 : api.glGetUniformLocation(program, entry.glName.c_str()));
    for (int builtin = 0; builtin < kGpuBuiltinMatrixCount; ++builtin)
        variant.builtinLocations[builtin] = m_BuiltinNames[builtin].empty() ? -1 : api.glGetUniformLocation(program, m_BuiltinNames[builtin].c_str());
    const bool byLocation = GetGraphicsCaps().gles.isES31OrGL43;
    for (size_t unit = 0; unit < m_SamplerNames.size(); ++unit)
    {
        const GLint location = api.glGetUniformLocation(program, m_SamplerNames[unit].c_str());
        // With ES 3.1 or GL 4.3 the texture unit equals the sampler's location, otherwise its
        // place in the name list. The second sampler at location 5 reads unit 5 in the first case
        // and unit 1 in the second.
        api.glUniform1i(location, byLocation ? location : GLint(unit));
    }
}
