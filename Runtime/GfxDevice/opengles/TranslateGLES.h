#pragma once
// The translation from the engine's enumerations to GL enums: the capability-dependent tables
// (graphics formats, vertex formats, label identifiers, framebuffer targets) one ApiGLES owns,
// and the fixed texture-target and sampler-type tables.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include <cstdint>
#include <utility>
#include <vector>

struct GraphicsCaps;

struct FormatRowGLES
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags; // kFormatUseStorage
};
constexpr uint32_t kFormatUseStorage = 1u;

struct VertexFormatGLES
{
    uint32_t type;
    bool integer;    // through glVertexAttribIPointer
    bool normalized;
};

constexpr uint32_t kUnknownTextureDimension = 0xFFFFFFFFu;

// Texture dimensions 2 2-D, 3 3-D, 4 cube, 5 2-D array, 6 cube array, 7 buffer.
constexpr int kFirstTextureDimension = 2;
constexpr int kLastTextureDimension = 7;

class TranslateGLES
{
public:
    // Builds the format table, the sampler-type map, the vertex formats, the label identifiers
    // and the framebuffer targets, in this order.
    void Init(const GraphicsCaps& caps, ContextLevelGLES level);

    // A format past the table reads as row 0 (no format), as the format information does.
    const FormatRowGLES& GetFormatRow(uint32_t format) const { return m_Formats[format < uint32_t(kGraphicsFormatCount) ? format : 0]; }
    // The first format whose internal format is internalFormat, else a fallback by name
    // (sRGB alpha 4, ETC1 120, BGRA8 59, anything else 8).
    uint32_t FormatFromInternalFormat(uint32_t internalFormat) const;
    uint32_t DimensionFromSamplerType(uint32_t samplerType) const;
    // A format past the 12 vertex formats (a channel format read from a mesh) reads as row 0.
    const VertexFormatGLES& GetVertexFormat(int format) const { return m_VertexFormats[format >= 0 && format < 12 ? format : 0]; }
    uint32_t GetLabelIdentifier(int type) const { return m_LabelIdentifiers[type]; }
    // 0 draw, 1 read.
    uint32_t GetFramebufferTarget(int index) const { return m_FramebufferTargets[index]; }

private:
    FormatRowGLES m_Formats[kGraphicsFormatCount] = {};
    std::vector<std::pair<uint32_t, uint32_t>> m_SamplerTypes; // sorted by type
    VertexFormatGLES m_VertexFormats[12] = {};
    uint32_t m_LabelIdentifiers[10] = {};
    uint32_t m_FramebufferTargets[2] = {};
};

// Compare functions 0 disabled (GL_ALWAYS), 1 never ... 8 always; stencil operations 0 keep ...
// 7 decrement wrap. An index past a table reads its first row (descriptors come from data).
uint32_t GLCompareFunction(uint8_t index);
uint32_t GLStencilOp(uint8_t index);

// The standard GL target of a dimension (2-7), 0 for others.
uint32_t TextureTargetForDimension(int dimension);
// The dimension of a GL texture target; kUnknownTextureDimension when it is none.
uint32_t DimensionFromTarget(uint32_t target);
bool IsMultisampleSampler(uint32_t samplerType);
// Targets to try for a texture of a dimension: the standard one, then the extra ones (none).
int CandidateCount(int dimension);
uint32_t Candidate(int dimension, int index);
