/*
 * Plain data with default values and no GL calls: nothing is bound, no capability is on and
 * texture unit 0 is active until something is recorded. A field answers only for what was last
 * written to it, so a GL call made without updating its field leaves the mirror stale and later
 * requests are wrongly skipped. Framebuffers and vertex arrays are held as name plus context,
 * while programs, buffers, textures and samplers are bare names. Sentinel values mark entries that
 * must not match a real request.
 */
#pragma once
// The GL bindings and switches one ApiGLES mirrors, so that a call whose effect is in place is
// skipped. Objects a context does not share are kept with the context that made them.

#include "Runtime/GfxDevice/CullMode.h"

#include <cstdint>

// A framebuffer or vertex array object: {name, owning context}.
struct GLObjectRef
{
    uint32_t name;
    uintptr_t context;
    // Both parts must match: name 3 made in one context is a different object from name 3 in
    // another.
    bool operator==(const GLObjectRef& other) const { return name == other.name && context == other.context; }
};

constexpr uint32_t kDeletedGLName = 0xFFFFFFFFu;
// Not a wildcard to operator==, which compares literally: {0, kAnyGLContext} differs from {0, c}
// for every other c.
constexpr uintptr_t kAnyGLContext = ~uintptr_t(0);

enum BufferTargetGLES
{
    kBufferTargetElementArray,
    kBufferTargetArray,
    kBufferTargetCopyWrite,
    kBufferTargetCopyRead,
    kBufferTargetDispatchIndirect,
    kBufferTargetDrawIndirect,
    kBufferTargetSingleCount,
    // Continues from the count, so single targets are 0 to 5 and index buffers[], while this
    // value, 6, is already past its end.
    kBufferTargetUniform = kBufferTargetSingleCount,
    kBufferTargetTransformFeedback,
    kBufferTargetShaderStorage,
    kBufferTargetAtomicCounter,
    kBufferTargetCount
};

// Bits of the enable mask, one per GL capability.
enum EnableBitGLES
{
    kEnableBlend, kEnableCullFace, kEnableDebugOutput, kEnableDebugOutputSynchronous, kEnableDepthTest,
    kEnableDither, kEnableFramebufferSRGB, kEnableLineSmooth, kEnableMultisample, kEnablePolygonOffsetFill,
    kEnablePolygonOffsetLine, kEnableRasterizerDiscard, kEnableSampleAlphaToCoverage, kEnableScissorTest,
    kEnableStencilTest, kEnableTextureCubeMapSeamless, kEnableProgramPointSize, kEnableDepthClamp,
    kEnableBitCount
};

enum FramebufferTargetGLES
{
    kFramebufferDraw,
    kFramebufferRead
};

// The stencil state as applied: byte fields in this order (compare and op indices).
struct StencilStateGLES
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    uint8_t frontCompare, frontPass, frontFail, frontDepthFail;
    uint8_t backCompare, backPass, backFail, backDepthFail;
};

struct ApiGLESCaches
{
    static constexpr int kTextureUnits = 32;
    static constexpr int kUniformBindings = 64;
    static constexpr int kTransformFeedbackBindings = 4;
    static constexpr int kShaderStorageBindings = 24;
    static constexpr int kAtomicCounterBindings = 8;
    static constexpr int kVertexAttributes = 15;

    struct UniformBinding
    {
        uint32_t buffer;
        int64_t offset;
        int64_t size;
    };
    struct VertexAttribute
    {
        uint32_t buffer;
        uint16_t format;
        uint16_t dimension;
        uint32_t stride;
        uint64_t offset;
        bool operator==(const VertexAttribute&) const = default;
    };
    // The stride is one no real layout uses, so even a request with all other fields zero differs
    // from an unset entry and is applied.
    static constexpr VertexAttribute kUnsetAttribute = {0, 0, 0, 0xFFFFFFFFu, 0};

    uint32_t program = 0;
    bool programHasTessellation = false;
    GLObjectRef framebuffers[2] = {{0, kAnyGLContext}, {0, kAnyGLContext}};
    GLObjectRef probeFramebuffer = {kDeletedGLName, uintptr_t(0xDEADDEADDEADDEADull)};
    uint32_t buffers[kBufferTargetSingleCount] = {};
    UniformBinding uniformBuffers[kUniformBindings] = {};
    uint32_t transformFeedbackBuffers[kTransformFeedbackBindings] = {};
    uint32_t shaderStorageBuffers[kShaderStorageBindings] = {};
    uint32_t atomicCounterBuffers[kAtomicCounterBindings] = {};
    GLObjectRef vertexArray = {0, kAnyGLContext};
    // One initialiser per attribute: if kVertexAttributes grows alone, the extra entries become
    // all zero instead of kUnsetAttribute.
    VertexAttribute attributes[kVertexAttributes] = {
        kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute,
        kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute,
        kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute, kUnsetAttribute};
    GLObjectRef defaultVertexArray = {0, kAnyGLContext};
    uint32_t enabledAttributes = 0;
    CullMode cullMode = CullMode::Off;
    int patchVertices = 0;
    // Kept as a pointer, not a copy, so the state it points to has to outlive this entry.
    const StencilStateGLES* stencilState = nullptr;
    int stencilReference = 0;
    uint32_t enableBits = 0;
    bool wireframe = false;
    uint32_t clipDistances = 0;
    int activeUnit = 0;
    uint32_t textures[kTextureUnits] = {};
    // Runs parallel to textures: a GL unit has a separate binding for each target, so the name
    // alone does not say what is bound.
    uint32_t textureTargets[kTextureUnits] = {};
    uint32_t samplers[kTextureUnits] = {};
};
