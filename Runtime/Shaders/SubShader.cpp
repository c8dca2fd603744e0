#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderImpl/SubShader"

namespace
{
    struct QueueName
    {
        const char* name;
        int32_t value;
    };
    const QueueName kQueueNames[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
    };

    int32_t PassTag(const ShaderPass& pass, int32_t tag)
    {
        for (const auto& entry : pass.tags)
            if (entry.first == tag)
                return entry.second;
        return 0;
    }

    bool HasShadowKeywordVariant(const ShaderPass& pass)
    {
        for (int slot = 0; slot < kShaderStageCount; ++slot)
            if (const ShaderStageProgram* program = pass.state.GetProgram(slot))
                if (program->HasShadowVariants())
                    return true;
        return false;
    }
}

int32_t RenderingPathOfLightMode(int32_t lightModeIndex)
{
    switch (lightModeIndex)
    {
        case 1: return 0;
        case 2: case 3: return 1;
        case 4: case 5: return 2;
        case 6: case 7: return 3;
        case 10: return 4;
        case 12: return 5;
        default: return -1;
    }
}

bool ParseRenderQueue(const char* value, int32_t& queue)
{
    core::string upper(value != nullptr ? value : "");
    for (size_t i = 0; i < upper.size(); ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
    for (const QueueName& name : kQueueNames)
    {
        const size_t length = std::strlen(name.name);
        if (std::strncmp(upper.c_str(), name.name, length) != 0)
            continue;
        const char* rest = upper.c_str() + length;
        if (*rest == 0)
        {
            queue = name.value;
            return true;
        }
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        if (end == rest)
            continue;
        const long total = long(name.value) + offset;
        queue = int32_t(total > INT32_MAX ? INT32_MAX : (total < INT32_MIN ? INT32_MIN : total));
        return true;
    }
    return false;
}

SubShader::SubShader()
    : passes(kMemShader), lightModeTable(kMemShader), tags(kMemShader)
{
}

SubShader::~SubShader()
{
    for (ShaderPass* pass : passes)
        pass->Release();
}

SubShader* SubShader::Copy() const
{
    SubShader* copy = TRELM_NEW(SubShader, kMemShader)();
    copy->batcherStatus = batcherStatus;
    for (ShaderPass* pass : passes)
    {
        pass->AddRef();
        copy->passes.push_back(pass);
    }
    copy->lightModeTable = lightModeTable;
    copy->tags = tags;
    copy->lod = lod;
    copy->castsShadows = castsShadows;
    copy->shadowCasterPass = shadowCasterPass;
    return copy;
}

int32_t SubShader::GetTag(int32_t tag) const
{
    for (const auto& entry : tags)
        if (entry.first == tag)
            return entry.second;
    return 0;
}

void SubShader::BuildLightModeTable()
{
    lightModeTable.clear();
    int32_t largest = 0;
    const int32_t unlit = kLightModeValueIDs[14];
    for (const ShaderPass* pass : passes)
    {
        const int32_t mode = PassTag(*pass, kTagLightMode);
        const int32_t id = mode != 0 ? mode : unlit;
        largest = id > largest ? id : largest;
    }
    if (passes.empty() || largest <= 0)
        return;
    lightModeTable.resize_initialized(size_t(largest), int16_t(-1));
    for (size_t i = passes.size(); i-- > 0;)
    {
        const int32_t mode = PassTag(*passes[i], kTagLightMode);
        const int32_t id = mode != 0 ? mode : unlit;
        lightModeTable[size_t(id - 1)] = int16_t(i);
    }
}

void SubShader::SetShadowCasterFromTable()
{
    const int32_t id = kLightModeValueIDs[8];
    shadowCasterPass = id >= 1 && size_t(id) <= lightModeTable.size() ? lightModeTable[size_t(id - 1)] : -1;
}

bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    dynamic_array<int32_t> droppedPaths(kMemTempAlloc);
    dynamic_array<int32_t> droppedModes(kMemTempAlloc);
    bool dropped = false;
    for (size_t i = 0; i < passes.size();)
    {
        ShaderPass* pass = passes[i];
        pass->ComputeOptions();
        if (pass->IsSupported(shaderName))
        {
            ++i;
            continue;
        }
        const int32_t mode = PassTag(*pass, kTagLightMode);
        if (mode == 0 || mode == kTagVertex || mode == kTagVertexLM || mode == kTagVertexLMRGBM)
            return false;
        droppedPaths.push_back(RenderingPathOfLightMode(pass->lightModeIndex));
        droppedModes.push_back(mode);
        pass->Release();
        passes.erase(passes.begin() + i);
        dropped = true;
    }
    if (dropped)
    {
        for (size_t i = 0; i < passes.size();)
        {
            const int32_t path = RenderingPathOfLightMode(passes[i]->lightModeIndex);
            const int32_t mode = PassTag(*passes[i], kTagLightMode);
            bool match = false;
            for (size_t d = 0; d < droppedModes.size(); ++d)
                match = match || (path != -1 && droppedPaths[d] == path) || droppedModes[d] == mode;
            if (!match)
            {
                ++i;
                continue;
            }
            passes[i]->Release();
            passes.erase(passes.begin() + i);
        }
        BuildLightModeTable();
        SetShadowCasterFromTable();
    }
    if (passes.size() >= 2)
        return true;
    if (passes.size() == 1)
    {
        if (passes[0]->kind != kPassGrab)
            return true;
        passes[0]->Release();
        passes.clear();
    }
    printf_console("WARNING: Shader ");
    printf_console("Unsupported: '%s' - All passes removed\n", shaderName != nullptr ? shaderName : "");
    return false;
}

void SubShader::PostLoad(const Shader* shader)
{
    pathMask = 0;
    forwardAddShadows = false;
    usesLightPaths = false;
    bool hasAlways = false;
    shadowCasterPass = -1;
    for (size_t i = 0; i < passes.size(); ++i)
    {
        const ShaderPass& pass = *passes[i];
        const int32_t path = RenderingPathOfLightMode(pass.lightModeIndex);
        if (path != -1)
            pathMask |= 1u << path;
        hasAlways = hasAlways || PassTag(pass, kTagLightMode) == kLightModeValueIDs[0];
        if (pass.lightModeIndex == 4 && (pass.options & kPassOptionOnlyDirectional) != 0)
            forwardBaseOnlyDirectional = true;
        if (pass.lightModeIndex == 5)
        {
            hasForwardAddPass = true;
            if (HasShadowKeywordVariant(pass) || PassTag(pass, kTagShadowSupport) != 0)
                forwardAddShadows = true;
        }
        if (shadowCasterPass == -1 && PassTag(pass, kTagLightMode) == kLightModeValueIDs[8])
            shadowCasterPass = int32_t(i);
    }
    usesLightPaths = (pathMask & 0xDu) != 0;
    if (pathMask == 0 && hasAlways)
        pathMask = 0x5u;
    if (GetTag(kTagForceNoShadowCasting) == kTagTrue)
        castsShadows = false;
    if (const int32_t queueValue = GetTag(kTagQueue))
    {
        const core::string text = ShaderTags::GetTagName(queueValue);
        if (!ParseRenderQueue(text.c_str(), renderQueue))
            TRELM_ERROR_OBJECT(shader != nullptr ? shader->GetInstanceID() : 0,
                "Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetShaderName() : "Unknown", text.c_str());
    }
}

void SubShader::FindPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const
{
    for (ShaderPass* pass : passes)
        if (StrICmp(pass->name.c_str(), name) == 0)
        {
            pass->AddRef();
            out.push_back(pass);
        }
}
