/*
 * Turns a mono GLSL variant into one that reads its view-projection matrix and camera position per
 * eye. The text is walked line by line: a declaration equal to one of the constants below gives
 * way to a macro over the eye's slot in a uniform block, and other lines pass through. The records
 * are then brought in line with the new text, so the two must change together.
 * AddSinglePassStereoVariants applies this to a pass and appends what succeeds.
 */
#include "Tools/DataBuilder/SinglePassStereoVariant.h"

#include <sstream>
#include <vector>

namespace
{
    constexpr const char* kViewProjectionLine = "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];";
    constexpr const char* kCameraPositionLine = "uniform highp vec4 _WorldSpaceCameraPos;";
    constexpr const char* kKeyword = "TRELM_SINGLE_PASS_STEREO";

    // The device's 1,088-byte eye block (two of each matrix, then the eye positions and the eye
    // texture scale-offsets) and its 16-byte eye number.
    constexpr const char* kStereoBlocks =
        "layout(std140) uniform TrelmStereoGlobals {\n"
        "    highp mat4 trelm_StereoMatrixP[2]; highp mat4 trelm_StereoMatrixV[2]; highp mat4 trelm_StereoMatrixInvV[2];\n"
        "    highp mat4 trelm_StereoMatrixVP[2]; highp mat4 trelm_StereoMatrixKinds[8];\n"
        "    highp vec4 trelm_StereoWorldSpaceCameraPos[2]; highp vec4 trelm_StereoScaleOffset[2]; };\n"
        "layout(std140) uniform TrelmStereoEyeIndex { highp int trelm_StereoEyeIndex; };\n";
    // A column of the eye's matrix, as the mono text indexes its vec4 columns.
    constexpr const char* kViewProjectionDefine = "#define hlslcc_mtx4x4trelm_MatrixVP trelm_StereoMatrixVP[trelm_StereoEyeIndex]\n";
    constexpr const char* kCameraPositionDefine = "#define _WorldSpaceCameraPos trelm_StereoWorldSpaceCameraPos[trelm_StereoEyeIndex]\n";

    // Splits at newlines and drops them, so a text without a final newline gains one when it is
    // put together again.
    std::vector<std::string> Lines(const core::string& code)
    {
        std::vector<std::string> lines;
        std::istringstream in(std::string(code.c_str(), code.size()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void AddBuffer(ShaderVariantDescription& variant, const char* name, int32_t size)
    {
        ConstantBuffer& buffer = variant.constantBuffers.emplace_back();
        buffer.m_Name = name;
        buffer.m_Size = size;
    }
}

bool MakeSinglePassStereoVariant(const ShaderVariantDescription& plain, ShaderVariantDescription& variant, std::string& error)
{
    // Each stage declares the blocks once, where it declared the first value they replace.
    std::string code;
    bool vertex = false, viewProjection = false, cameraPosition = false, declared = false;
    for (const std::string& line : Lines(plain.code))
    {
        // One text holds both stages, so the blocks have to be declared again after the second
        // marker.
        if (line == "#ifdef VERTEX" || line == "#ifdef FRAGMENT")
        {
            vertex = line == "#ifdef VERTEX";
            declared = false;
        }
        // In the fragment stage the matrix line is copied unchanged and does not count as found.
        const bool isViewProjection = vertex && line == kViewProjectionLine;
        const bool isCameraPosition = line == kCameraPositionLine;
        if (!isViewProjection && !isCameraPosition)
        {
            code += line + "\n";
            continue;
        }
        if (!declared)
            code += kStereoBlocks;
        declared = true;
        code += isViewProjection ? kViewProjectionDefine : kCameraPositionDefine;
        viewProjection = viewProjection || isViewProjection;
        cameraPosition = cameraPosition || isCameraPosition;
    }
    if (!viewProjection)
    {
        error = "the vertex stage does not declare the view-projection matrix";
        return false;
    }
    // Nothing is written to variant until the text is accepted. It must not be the same object as
    // plain, whose lists are read again after variant's are cleared.
    variant = plain;
    // A GLSL text only: a Metal form of the plain variant draws mono.
    variant.metal = ShaderMetalVariantDescription();
    variant.code = code.c_str();
    variant.keywords.push_back(core::string(kKeyword, kMemShader));
    variant.matrices.clear();
    for (const MatrixParameter& matrix : plain.matrices)
        if (matrix.m_Name != "trelm_MatrixVP")
            variant.matrices.push_back(matrix);
    if (cameraPosition)
    {
        variant.vectors.clear();
        for (const VectorParameter& vector : plain.vectors)
            if (vector.m_Name != "_WorldSpaceCameraPos")
                variant.vectors.push_back(vector);
    }
    // In std140 a mat4 takes 64 bytes and a vec4 16: 16 matrices make 1024 and 4 vectors 64,
    // together 1088. The block of one int is rounded up to 16.
    AddBuffer(variant, "TrelmStereoGlobals", 1088);
    AddBuffer(variant, "TrelmStereoEyeIndex", 16);
    return true;
}

void AddSinglePassStereoVariants(ShaderPassDescription& pass)
{
    // Counted before the loop, so appended twins are not visited. Indexing matters too, since
    // push_back can move the variants in memory.
    const size_t count = pass.variants.size();
    for (size_t i = 0; i < count; ++i)
    {
        ShaderVariantDescription stereo;
        std::string error;
        if (MakeSinglePassStereoVariant(pass.variants[i], stereo, error))
            pass.variants.push_back(std::move(stereo));
    }
}
