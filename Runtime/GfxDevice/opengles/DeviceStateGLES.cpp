#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/DeviceStateGLES"

namespace
{
    DeviceStateGLES* s_CurrentState = nullptr;

    const GLenum kBlendFactors[11] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};

    // Add, subtract, reverse subtract, min, max; the sixteen logic operations; the fifteen
    // advanced equations.
    const GLenum kBlendOps[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
        0x1500, 0x150F, 0x1503, 0x150C, 0x1505, 0x150A, 0x1501, 0x150E, 0x1507, 0x1508, 0x1506, 0x1509, 0x1502, 0x1504,
        0x150B, 0x150D,
        GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR, GL_COLORBURN_KHR,
        GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR, GL_HSL_SATURATION_KHR,
        GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};

    // Descriptors come from stored shaders: an index past a table reads its first row.
    uint16_t Factor(uint8_t index) { return uint16_t(kBlendFactors[index < 11 ? index : 0]); }
    uint16_t Op(uint8_t index) { return uint16_t(kBlendOps[index < kBlendOpCount ? index : 0]); }
    uint16_t Compare(uint8_t index) { return uint16_t(GLCompareFunction(index)); }
    uint16_t StencilOperation(uint8_t index) { return uint16_t(GLStencilOp(index)); }

    bool IsMinMax(uint8_t op) { return op == kBlendOpMin || op == kBlendOpMax; }
    bool IsAdvanced(uint8_t op) { return op >= kBlendOpFirstAdvanced && op < kBlendOpCount; }

    bool HasComputeSamplers()
    {
        return (GetGraphicsCaps().shaderCaps & 0x4000u) != 0;
    }
}

DeviceStateGLES* GetCurrentDeviceStateGLES() { return s_CurrentState; }
void SetCurrentDeviceStateGLES(DeviceStateGLES* state) { s_CurrentState = state; }

DeviceBlendState TranslateBlendState(const GfxBlendState& desc)
{
    DeviceBlendState state = {};
    state.source = desc;
    state.blendingEnabled = desc.alphaToMask;
    for (int i = 0; i < 8; ++i)
    {
        const GfxRenderTargetBlendState& target = desc.targets[i];
        uint16_t* gl = state.gl[i];
        gl[0] = Factor(target.srcColor);
        gl[1] = Factor(target.dstColor);
        gl[2] = Factor(target.srcAlpha);
        gl[3] = Factor(target.dstAlpha);
        gl[4] = Op(target.colorOp);
        gl[5] = Op(target.alphaOp);
        const bool minMax = IsMinMax(target.colorOp) || IsMinMax(target.alphaOp);
        const bool advanced = IsAdvanced(target.colorOp) || IsAdvanced(target.alphaOp);
        gl[6] = uint16_t((minMax ? 1 : 0) | (advanced ? 2 : 0));
        if (gl[0] != GL_ONE || gl[1] != GL_ZERO || gl[2] != GL_ONE || gl[3] != GL_ZERO || gl[4] != GL_FUNC_ADD || gl[5] != GL_FUNC_ADD)
            state.blendingEnabled = true;
    }
    // Independent per-target blending is blending too.
    if (desc.separateMRTBlend)
        state.blendingEnabled = true;
    return state;
}

DeviceStencilState TranslateStencilState(const GfxStencilState& desc)
{
    DeviceStencilState state = {};
    state.source = desc;
    const uint8_t values[8] = {desc.frontCompare, desc.frontPass, desc.frontFail, desc.frontDepthFail,
        desc.backCompare, desc.backPass, desc.backFail, desc.backDepthFail};
    for (int i = 0; i < 8; ++i)
        state.gl[i] = (i % 4) == 0 ? Compare(values[i]) : StencilOperation(values[i]);
    state.applied = {uint8_t(desc.enabled ? 1 : 0), desc.readMask, desc.writeMask, 0, desc.frontCompare, desc.frontPass,
        desc.frontFail, desc.frontDepthFail, desc.backCompare, desc.backPass, desc.backFail, desc.backDepthFail};
    return state;
}

DeviceStateGLES::DeviceStateGLES()
{
    std::fill(std::begin(m_Units), std::end(m_Units), kUnknownUnit);
    // Zero first words until the first invalidation.
    for (TextureUnitGLES& unit : m_Units)
        unit.name = 0;
}

void DeviceStateGLES::SetTexture(int unit, uint32_t name, uint32_t target, uint32_t sampler)
{
    TRELM_ERROR_FAIL_COND(unit < 0 || unit >= GetGraphicsCaps().maxTextureUnits || unit >= kTextureUnits, "OpenGL Error: Invalid texture unit!");
    if (m_ActiveUnit != uint32_t(unit))
    {
        api->ActiveTexture(unit);
        m_ActiveUnit = uint32_t(unit);
    }
    TextureUnitGLES& record = m_Units[unit];
    if (sampler != record.sampler && HasComputeSamplers())
    {
        api->BindSampler(unit, GetSamplerObject(sampler));
        record.sampler = sampler;
    }
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    else if (record.name == name)
        return;
    api->BindTextureOnActiveUnit(name, target);
    record.name = name;
    record.target = target;
}

uint32_t DeviceStateGLES::GetSamplerObject(uint32_t value)
{
    if (value >= kSamplerObjectValues)
        return 0;
    uint32_t& sampler = m_Samplers[value];
    if (sampler == 0)
        sampler = api->CreateSampler(GL_TEXTURE_2D, int(value & 3), int((value >> 2) & 3), int((value >> 4) & 3), int((value >> 6) & 3), 0, true);
    return sampler;
}

void DeviceStateGLES::DeleteSamplerObjects()
{
    for (uint32_t& sampler : m_Samplers)
        if (sampler != 0)
            api->DeleteSampler(sampler), sampler = 0;
}

void DeviceStateGLES::ForgetTexture(uint32_t name)
{
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, kTextureUnits);
    for (int unit = 0; unit < units; ++unit)
        if (m_Units[unit].name == name)
            m_Units[unit] = kUnknownUnit;
}

void DeviceStateGLES::SetProgram(uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipMask)
{
    api->UseProgram(program, hasTessellation);
    if (hasTessellation && (GetGraphicsCaps().shaderCaps & 0x20000u) != 0)
        api->SetPatchVertices(patchVertices);
    api->SetClipDistances(clipMask);
    vertexInputChanged = true;
}

void DeviceStateGLES::CreateDefaultStates(ContextMapGLES* contextMap)
{
    defaultDepth = GetDepthState(false, kCompareDisabled);
    GfxBlendState blendDesc;
    const bool zeroOne = GetGraphicsCaps().gles.defaultBlendZeroOne;
    for (GfxRenderTargetBlendState& target : blendDesc.targets)
    {
        if (zeroOne)
            target.srcColor = kBlendZero, target.dstColor = kBlendOne, target.srcAlpha = kBlendZero, target.dstAlpha = kBlendOne;
        else
            target.writeMask = 0;
    }
    defaultBlend = GetBlendState(blendDesc);
    Init(contextMap);
    std::fill(std::begin(m_Samplers), std::end(m_Samplers), 0u);
}

void DeviceStateGLES::Init(ContextMapGLES* contextMap)
{
    api->ResetState(contextMap);
    // What the reset left in GL: full colour writes with blending off, no depth writes with
    // GL_ALWAYS, stencil off with full masks, back faces culled.
    m_ResetBlend = GetBlendState(GfxBlendState());
    GfxStencilState stencilDesc;
    stencilDesc.frontCompare = stencilDesc.backCompare = kCompareAlways;
    m_DefaultStencil = GetStencilState(stencilDesc);
    defaultRaster = GetRasterState(GfxRasterState());
    blend = m_ResetBlend;
    depth = defaultDepth != nullptr ? defaultDepth : GetDepthState(false, kCompareDisabled);
    stencil = m_DefaultStencil;
    raster = defaultRaster;
}

void DeviceStateGLES::Invalidate(ContextMapGLES* contextMap)
{
    std::fill(std::begin(m_Units), std::end(m_Units), kUnknownUnit);
    m_UnitsInUse = 0;
    m_ActiveUnit = 0xFFFFFFFFu;
    blend = nullptr;
    depth = nullptr;
    stencil = nullptr;
    raster = nullptr;
    stencilReference = 0;
    Init(contextMap);
}

const DeviceBlendState* DeviceStateGLES::GetBlendState(const GfxBlendState& desc)
{
    if (const DeviceBlendState* found = m_BlendStates.Find(desc))
        return found;
    return m_BlendStates.Insert(desc, TranslateBlendState(desc));
}

const DeviceDepthState* DeviceStateGLES::GetDepthState(bool write, uint8_t function)
{
    DeviceDepthState state = {};
    state.source.depthWrite = write;
    state.source.depthFunc = function;
    state.glFunc = Compare(function);
    if (const DeviceDepthState* found = m_DepthStates.Find(state))
        return found;
    return m_DepthStates.Insert(state, state);
}

const DeviceStencilState* DeviceStateGLES::GetStencilState(const GfxStencilState& desc)
{
    if (const DeviceStencilState* found = m_StencilStates.Find(desc))
        return found;
    return m_StencilStates.Insert(desc, TranslateStencilState(desc));
}

const DeviceRasterState* DeviceStateGLES::GetRasterState(const GfxRasterState& desc)
{
    if (const DeviceRasterState* found = m_RasterStates.Find(desc))
        return found;
    return m_RasterStates.Insert(desc, DeviceRasterState{desc});
}

const DeviceBlendState* DeviceStateGLES::GetBlendStateWithColorMask(const DeviceBlendState* state, uint8_t mask)
{
    if (state == nullptr)
        state = blend;
    if (state == nullptr)
        return nullptr;
    GfxBlendState desc = state->source;
    for (GfxRenderTargetBlendState& target : desc.targets)
        target.writeMask = mask;
    return GetBlendState(desc);
}

const DeviceDepthState* DeviceStateGLES::GetDepthStateWithWrite(const DeviceDepthState* state, bool write)
{
    if (state == nullptr)
        state = depth;
    if (state == nullptr)
        return nullptr;
    return GetDepthState(write, state->source.depthFunc);
}

const DeviceStencilState* DeviceStateGLES::GetStencilStateWithWriteMask(const DeviceStencilState* state, uint8_t mask)
{
    if (state == nullptr)
        state = stencil;
    if (state == nullptr)
        return nullptr;
    GfxStencilState desc = state->source;
    desc.writeMask = mask;
    return GetStencilState(desc);
}
