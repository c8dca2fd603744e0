/*
 * Works on GLSL source as plain text, with no parsing of the language. A combined asset text is
 * first cut into one string per stage, then the size fields of runtime instancing can be written
 * into a stage, and the patches for the running driver are applied last. Many edits overwrite
 * characters in place and keep the length, while feature defines are inserted as new lines after
 * the leading block. Nothing is kept between calls: results depend on the text and the capability
 * record passed in.
 */
#include "Runtime/GfxDevice/opengles/GlslStageTextGLES.h"

#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/Console.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
    const char* const kInstancingMacro = "TRELM_RUNTIME_INSTANCING_ARRAY_SIZE";
    // Must equal the length of the macro name above, since it is both the search step and the
    // width of the field written over the name.
    constexpr size_t kInstancingMacroLength = 35;
    // Indexed by ProgramStageGLES, so the order here must follow that enum.
    const char* const kStageTags[kGlslStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};

    std::string Trimmed(const std::string& text)
    {
        // Text made up of blanks alone returns here, so the search from the end below is sure to
        // find a character.
        const size_t first = text.find_first_not_of(" \n\t");
        if (first == std::string::npos)
            return std::string();
        return text.substr(first, text.find_last_not_of(" \n\t") - first + 1);
    }

    // The end of the leading block: white space, comments and lines that start with "#".
    size_t LeadingBlockEnd(const std::string& text)
    {
        // Preprocessor lines count as part of the block because "#version" has to stay ahead of an
        // inserted define. An unfinished comment, or a last line without a newline, takes the
        // position to the end of the text.
        size_t at = 0;
        while (at < text.size())
        {
            const char c = text[at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                ++at;
            else if (text.compare(at, 2, "//") == 0 || c == '#')
            {
                const size_t end = text.find('\n', at);
                at = end == std::string::npos ? text.size() : end + 1;
            }
            else if (text.compare(at, 2, "/*") == 0)
            {
                const size_t end = text.find("*/", at + 2);
                at = end == std::string::npos ? text.size() : end + 2;
            }
            else
                break;
        }
        return at;
    }

    void InsertAfterLeadingBlock(std::string& text, const char* line)
    {
        text.insert(LeadingBlockEnd(text), line);
    }

    // The last character of the first occurrence of define becomes value.
    void SetDefineValue(std::string& text, const char* define, char value)
    {
        // A text without the define is left alone. The length never changes, so positions found
        // earlier stay valid: "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1" just ends in 0 afterwards.
        const size_t at = text.find(define);
        if (at != std::string::npos)
            text[at + std::strlen(define) - 1] = value;
    }

    void ReplaceAll(std::string& text, const char* from, const char* to)
    {
        const size_t length = std::strlen(from);
        // The search resumes past the length of the old word, which fits because both callers pass
        // a replacement of equal length.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + length))
            text.replace(at, length, to);
    }
}

void ApplyCommonPatchesGLES(std::string& text, int stage, const GraphicsCapsGLES& caps)
{
    // Geometry, hull and domain stages get no inserted define, but the value and version edits
    // below still reach them.
    const bool vertexOrFragment = stage == kStageVertex || stage == kStageFragment;
    if (vertexOrFragment && caps.defineAdrenoES3)
        InsertAfterLeadingBlock(text, "#define TRELM_ADRENO_ES3 1\n");
    if (!caps.hasUniformBuffers)
        SetDefineValue(text, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1", '0');
    // Without ES 3.1 or GL 4.3 the uniform location define is turned off and the version line
    // keeps its number.
    if (!caps.isES31OrGL43)
    {
        SetDefineValue(text, "#define TRELM_SUPPORTS_UNIFORM_LOCATION 1", '0');
        return;
    }
    // "#version 300 es" on a 3.1 context reads 310; "#version 100" stays.
    const size_t version = text.find("#version ");
    // "#version " is 9 characters, so offsets 9 and 10 hold the first two digits. The size test
    // comes first because the line may be cut off at the end of the text.
    if (version != std::string::npos && version + 10 < text.size() && text.compare(version + 9, 3, "100") != 0 &&
        std::isdigit(static_cast<unsigned char>(text[version + 9])) && std::isdigit(static_cast<unsigned char>(text[version + 10])))
    {
        // The third digit is kept: on a 3.2 context 300 becomes 320, and on a 4.3 context 150
        // becomes 430.
        text[version + 9] = char('0' + caps.glMajor % 10);
        text[version + 10] = char('0' + caps.glMinor % 10);
    }
}

void ApplyStripTransposeGLES(std::string& text, int stage, const GraphicsCapsGLES& caps)
{
    // The define goes behind preprocessor lines already at the top, so it follows an Adreno define
    // inserted earlier.
    if ((stage == kStageVertex || stage == kStageFragment) && caps.stripTranspose)
        InsertAfterLeadingBlock(text, "#define TRELM_GLSL_STRIP_TRANSPOSE\n");
}

std::string PatchFragmentGLES(const std::string& source, bool forceHighPrecision, bool cubeLodWorkaround, const GraphicsCapsGLES& caps)
{
    std::string text = source;
    ApplyCommonPatchesGLES(text, kStageFragment, caps);
    if (forceHighPrecision)
    {
        const char* const check = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
        const size_t at = text.find(check);
        // The check is 33 characters, so "#if 1" is padded with 28 blanks and the rest of the line
        // keeps its column. Only the first check is forced; its "#endif" still matches.
        if (at != std::string::npos)
            text.replace(at, std::strlen(check), std::string("#if 1").append(std::strlen(check) - 5, ' '));
    }
    if (cubeLodWorkaround && (text.find("textureCubeLodEXT") != std::string::npos || text.find("textureCubeGradEXT") != std::string::npos))
    {
        printf_console("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        printf_console("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        printf_console("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a workaround.\n");
        // Three blanks stand in for "EXT", so both words are 17 characters long.
        ReplaceAll(text, "textureCubeLodEXT", "textureCubeLod   ");
        ReplaceAll(text, "textureCubeGradEXT", "textureCubeGradARB");
    }
    if (caps.hasDynamicIndexES2)
        SetDefineValue(text, "#define TRELM_DYNAMIC_INDEX_ES2 0", '1');
    ApplyStripTransposeGLES(text, kStageFragment, caps);
    return text;
}

void SplitGlslStages(const char* text, size_t size, std::string (&stages)[kGlslStageCount])
{
    core::string remaining(text, size);
    core::string blocks[kGlslStageCount];
    // The stages are taken out one after another, each from what the previous one left. The shared
    // text is therefore known only after the last one, which is why the stages are joined in a
    // second loop.
    for (int stage = 0; stage < kGlslStageCount; ++stage)
    {
        core::string rest;
        blocks[stage] = ExtractDefineBlock(kStageTags[stage], remaining, &rest);
        remaining = rest;
    }
    const std::string shared(remaining.c_str(), remaining.size());
    for (int stage = 0; stage < kGlslStageCount; ++stage)
        stages[stage] = blocks[stage].size() > 2 ? Trimmed(shared + std::string(blocks[stage].c_str(), blocks[stage].size())) : std::string();
}

bool UsesRuntimeInstancing(const std::string& text)
{
    return text.find(kInstancingMacro) != std::string::npos;
}

std::vector<size_t> FindInstancingSizePositions(const std::string& text)
{
    std::vector<size_t> positions;
    int seen = 0;
    // With four occurrences the third and fourth are returned; with two or fewer the list is
    // empty, although UsesRuntimeInstancing is true from the first.
    for (size_t at = text.find(kInstancingMacro); at != std::string::npos; at = text.find(kInstancingMacro, at + kInstancingMacroLength))
        if (++seen > 2)
            positions.push_back(at);
    return positions;
}

std::string InstancingSizeField(int arraySize)
{
    char number[16];
    std::snprintf(number, sizeof(number), "%d", arraySize);
    std::string field = number;
    // The field is as wide as the macro name, so writing it over one position leaves the later
    // positions valid: 128 becomes three digits and 32 blanks.
    field.resize(kInstancingMacroLength, ' ');
    return field;
}

