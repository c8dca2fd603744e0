/*
 * Both index queries reduce the material to one number, the value it gives the replacement tag,
 * and pass it to a shared matcher, so the rule is the same for a Material and for its shared data.
 * The matcher turns to the shader's active sub-shader when that number is 0, then scans the
 * replacement's sub-shaders in order. Nothing is stored between calls.
 */
#include "Runtime/Graphics/Renderer/ObjectPassSelection.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

namespace ObjectPassSelectionDetail
{
    // The tag's value id in the shader's sub-shader, or 0.
    int32_t GetSubShaderTag(const Shader& shader, int32_t subShader, int32_t tag)
    {
        const ShaderImpl* impl = shader.GetShaderImpl();
        // A shader without an implementation, an index out of range and an empty slot read the
        // same as a missing tag, so callers need no checks of their own.
        if (impl == nullptr || subShader < 0 || size_t(subShader) >= impl->subShaders.size() || impl->subShaders[subShader] == nullptr)
            return 0;
        return impl->subShaders[subShader]->GetTag(tag);
    }

    // materialValue: the material's own value of the tag (0 without one).
    int32_t MatchReplacement(const Shader& shader, const Shader* replacement, int32_t replacementTag, int32_t materialValue)
    {
        if (replacement == nullptr)
            return shader.GetActiveSubShaderIndex();
        if (replacementTag <= 0)
            return 0;
        int32_t value = materialValue;
        if (value == 0)
            value = GetSubShaderTag(shader, shader.GetActiveSubShaderIndex(), replacementTag);
        // The search must not start with 0: untagged sub-shaders also yield 0, so the first of
        // them would count as a match.
        if (value == 0)
            return -1;
        const ShaderImpl* impl = replacement->GetShaderImpl();
        const int32_t count = impl != nullptr ? int32_t(impl->subShaders.size()) : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // The lowest index wins: with tag values 5, 7, 7 and a wanted value of 7 the result is
            // 1.
            if (GetSubShaderTag(*replacement, i, replacementTag) == value)
                return i;
        }
        return -1;
    }
}

int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag, const Material& material)
{
    // The lookup is skipped in the cases where the matcher returns before it uses the value.
    const int32_t value = replacement != nullptr && replacementTag > 0 ? material.GetTagID(replacementTag) : 0;
    return ObjectPassSelectionDetail::MatchReplacement(shader, replacement, replacementTag, value);
}

int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag, const SharedMaterialData& material)
{
    const int32_t value = replacement != nullptr && replacementTag > 0 ? material.GetTag(replacementTag) : 0;
    return ObjectPassSelectionDetail::MatchReplacement(shader, replacement, replacementTag, value);
}

void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, int(transformType));
}
