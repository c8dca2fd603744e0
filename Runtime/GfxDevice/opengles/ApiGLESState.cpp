// The bindings and switches ApiGLES mirrors, and the reset that makes GL and the mirror agree.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <algorithm>

namespace
{
    // Wraps GL binding and switch calls so that a call which would change nothing can be skipped.
    // A typical setter compares its arguments with m_Caches, returns on a match, and otherwise
    // records the new value and calls GL. This holds only while m_Caches describes the current
    // context, so ResetState clears m_CachesEnabled, puts GL into a known state largely through
    // the same setters, and sets the flag again at the end. The delete methods first take the
    // object out of the mirrored slots they check. Framebuffers and vertex arrays are recorded
    // with their context as well as their name.
    constexpr GLenum kGLMultisample = 0x809D;
    constexpr GLenum kGLLineSmooth = 0x0B20;
    constexpr GLenum kGLPolygonOffsetLine = 0x2A02;
    constexpr GLenum kGLProgramPointSize = 0x8642;
    constexpr GLenum kGLDepthClamp = 0x864F;
    constexpr GLenum kGLFramebufferSRGB = 0x8DB9;
    constexpr GLenum kGLTextureCubeMapSeamless = 0x884F;
    constexpr GLenum kGLLine = 0x1B01;
    constexpr GLenum kGLFill = 0x1B02;
    constexpr GLenum kGLClipDistance0 = 0x3000;

    // Indexed by EnableBitGLES, so the order here must follow that enum. The same index is the bit
    // position in m_Caches.enableBits.
    const GLenum kEnableCapabilities[kEnableBitCount] = {
        GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER, kGLFramebufferSRGB,
        kGLLineSmooth, kGLMultisample, GL_POLYGON_OFFSET_FILL, kGLPolygonOffsetLine, GL_RASTERIZER_DISCARD,
        GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST, kGLTextureCubeMapSeamless, kGLProgramPointSize,
        kGLDepthClamp,
    };

    // Indexed by BufferTargetGLES, as is m_Caches.buffers. An entry out of order would make the
    // mirror slot and the GL target disagree.
    const GLenum kBufferTargets[kBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER, GL_DISPATCH_INDIRECT_BUFFER,
        GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER,
        GL_ATOMIC_COUNTER_BUFFER,
    };

    GLenum CompareFunction(uint8_t index) { return GLCompareFunction(index); }
    GLenum StencilOp(uint8_t index) { return GLStencilOp(index); }

    // Put into framebuffer and vertex array slots to make the next bind miss, and into framebuffer
    // handles once their object is deleted.
    constexpr GLObjectRef kDeletedObject = {kDeletedGLName, kNoGLContext};
}

// Framebuffers and vertex arrays are not shared between GL contexts, so name 5 from another
// context could hit an unrelated object 5 here. Such a name becomes kDeletedGLName. Name 0 passes
// through for any context, since it means the default object in each.
GLuint ApiGLES::NameForCurrentContext(GLuint name, GLContextHandle context) const
{
    return name != 0 && context != m_Context ? kDeletedGLName : name;
}

void ApiGLES::UseProgram(GLuint program, bool hasTessellation)
{
    // A hit leaves programHasTessellation alone, so callers must pass the same flag each time for
    // the same program.
    if (m_CachesEnabled && m_Caches.program == program)
        return;
    m_Caches.program = program;
    m_Caches.programHasTessellation = hasTessellation;
    glUseProgram(program);
}

void ApiGLES::DeleteProgram(GLuint& program)
{
    if (program == 0 || program == kDeletedGLName)
        return;
    // GL keeps a program alive while it is in use, so it is unbound before the delete. The mirror
    // is cleared too, because GL may hand out the same name again and UseProgram would then skip
    // the bind.
    if (m_Caches.program == program)
    {
        m_Caches.program = 0;
        m_Caches.programHasTessellation = false;
        glUseProgram(0);
    }
    glDeleteProgram(program);
    // Overwrites the caller's variable, so a second delete through it returns at the guard above.
    program = kDeletedGLName;
}

GLObjectRef ApiGLES::GenFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return {name, m_Context};
}

void ApiGLES::BindFramebuffer(FramebufferTargetGLES target, GLuint name, GLContextHandle context)
{
    GLObjectRef& cached = m_Caches.framebuffers[target];
    // This test does not look at m_CachesEnabled. To force a bind, the slot must first hold a
    // value that cannot match, as ResetState arranges. Name 0 matches name 0 whatever the contexts
    // are.
    if ((name == 0 && cached.name == 0) || (cached.name == name && cached.context == context))
        return;
    const GLenum glTarget = m_Translation->GetFramebufferTarget(target);
    // GL_FRAMEBUFFER sets the draw and read bindings in one call, so both slots must be recorded
    // or the other one would go stale.
    if (glTarget == GL_FRAMEBUFFER)
        m_Caches.framebuffers[kFramebufferDraw] = m_Caches.framebuffers[kFramebufferRead] = {name, context};
    else
        cached = {name, context};
    glBindFramebuffer(glTarget, NameForCurrentContext(name, context));
}

void ApiGLES::DeleteFramebuffer(GLObjectRef& framebuffer, GLuint fallbackName, GLContextHandle fallbackContext)
{
    if (framebuffer.name == 0 || framebuffer == kDeletedObject)
        return;
    // The fallback takes over the draw or read binding that held the deleted framebuffer. When the
    // fallback is the very object being deleted, name 0 in the current context is used instead.
    const bool isFallback = framebuffer.name == fallbackName && framebuffer.context == fallbackContext;
    const GLuint rebindName = isFallback ? 0 : fallbackName;
    const GLContextHandle rebindContext = isFallback ? m_Context : fallbackContext;
    if (m_Caches.framebuffers[kFramebufferDraw] == framebuffer)
        BindFramebuffer(kFramebufferDraw, rebindName, rebindContext);
    if (m_Caches.framebuffers[kFramebufferRead] == framebuffer)
        BindFramebuffer(kFramebufferRead, rebindName, rebindContext);
    // A handle from another context turns into kDeletedGLName here, so the delete cannot hit an
    // object of this context that has the same number.
    const GLuint name = NameForCurrentContext(framebuffer.name, framebuffer.context);
    glDeleteFramebuffers(1, &name);
    framebuffer = kDeletedObject;
}

void ApiGLES::SetEnableBit(EnableBitGLES bit, bool on)
{
    const uint32_t mask = 1u << bit;
    // With the mirror disabled the GL call is made regardless, and enableBits is still updated, so
    // the bits are right once skipping starts again.
    if (m_CachesEnabled && ((m_Caches.enableBits & mask) != 0) == on)
        return;
    if (on)
    {
        m_Caches.enableBits |= mask;
        glEnable(kEnableCapabilities[bit]);
    }
    else
    {
        m_Caches.enableBits &= ~mask;
        glDisable(kEnableCapabilities[bit]);
    }
}

void ApiGLES::Enable(EnableBitGLES bit) { SetEnableBit(bit, true); }
void ApiGLES::Disable(EnableBitGLES bit) { SetEnableBit(bit, false); }

GLenum ApiGLES::BindBuffer(GLuint buffer, BufferTargetGLES target)
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    // Redirects the bind to a single target when the capabilities ask for it. This comes before
    // the slot lookup so that the mirror records the target GL really uses. Callers must pass the
    // returned target, not the one they asked for, to later GL buffer calls.
    if (caps.bindBuffersToOneTarget && caps.bufferTargetIndex >= 0 && caps.bufferTargetIndex < kBufferTargetSingleCount)
        target = BufferTargetGLES(caps.bufferTargetIndex);
    const GLenum glTarget = kBufferTargets[target];
    if (m_CachesEnabled && m_Caches.buffers[target] == buffer)
        return glTarget;
    m_Caches.buffers[target] = buffer;
    glBindBuffer(glTarget, buffer);
    // Reached only when a bind was issued; a cache hit has returned by now and leaves the flag as
    // it was.
    if (target == kBufferTargetElementArray)
        m_VertexInputChanged = true;
    return glTarget;
}

void ApiGLES::BindElementArrayBuffer(GLuint buffer)
{
    BindBuffer(buffer, kBufferTargetElementArray);
}

// Reading clears the flag, so a change is reported once: a second call with no element array bind
// in between returns false. A caller that ignores the result loses the notice.
bool ApiGLES::TakeVertexInputChanged()
{
    const bool changed = m_VertexInputChanged;
    m_VertexInputChanged = false;
    return changed;
}

// index is used unchecked as an array index; keep it within 0 to kUniformBindings - 1, the range
// DeleteBuffer scans.
void ApiGLES::BindUniformBuffer(int index, GLuint buffer)
{
    ApiGLESCaches::UniformBinding& binding = m_Caches.uniformBuffers[index];
    // Offset 0 with size 0 records a whole buffer bound by glBindBufferBase. If the slot holds the
    // same buffer as a range, say offset 256 and size 128, the test fails and the range is
    // replaced.
    if (m_CachesEnabled && binding.buffer == buffer && binding.offset == 0 && binding.size == 0)
        return;
    binding = {buffer, 0, 0};
    glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(index), buffer);
}

void ApiGLES::BindUniformBufferRange(int index, GLuint buffer, GLintptr offset, GLsizeiptr size)
{
    ApiGLESCaches::UniformBinding& binding = m_Caches.uniformBuffers[index];
    if (m_CachesEnabled && binding.buffer == buffer && binding.offset == offset && binding.size == size)
        return;
    binding = {buffer, offset, size};
    glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(index), buffer, offset, size);
}

void ApiGLES::BindShaderStorageBuffer(int index, GLuint buffer)
{
    if (m_CachesEnabled && m_Caches.shaderStorageBuffers[index] == buffer)
        return;
    m_Caches.shaderStorageBuffers[index] = buffer;
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(index), buffer);
}

void ApiGLES::BindAtomicCounterBuffer(int index, GLuint buffer)
{
    if (m_CachesEnabled && m_Caches.atomicCounterBuffers[index] == buffer)
        return;
    m_Caches.atomicCounterBuffers[index] = buffer;
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, GLuint(index), buffer);
}

// A freed name can come back from a later glGenBuffers. If a slot still held it, binding the new
// buffer would look like a hit and be skipped, so the slots tested below are zeroed in the mirror
// and in GL before the delete.
void ApiGLES::DeleteBuffer(GLuint& buffer)
{
    if (buffer == 0 || buffer == kDeletedGLName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t* single = m_Caches.buffers;
    // Calls glBindBuffer directly, because the redirect in BindBuffer could send the unbind to
    // another target.
    auto unbind = [&](BufferTargetGLES target) {
        single[target] = 0;
        glBindBuffer(kBufferTargets[target], 0);
    };
    if (single[kBufferTargetArray] == buffer)
        unbind(kBufferTargetArray);
    if (single[kBufferTargetElementArray] == buffer)
    {
        unbind(kBufferTargetElementArray);
        // The direct unbind bypasses BindBuffer, so the flag has to be raised here.
        m_VertexInputChanged = true;
    }
    // The remaining single targets are touched only where the capabilities report them; GL raises
    // an error for a target it does not know.
    if (caps.gles.hasCopyBuffer)
    {
        if (single[kBufferTargetCopyRead] == buffer)
            unbind(kBufferTargetCopyRead);
        if (single[kBufferTargetCopyWrite] == buffer)
            unbind(kBufferTargetCopyWrite);
    }
    if ((caps.shaderCaps & 0x4000u) != 0 && single[kBufferTargetDispatchIndirect] == buffer)
        unbind(kBufferTargetDispatchIndirect);
    if (caps.gles.hasIndirectDraw && single[kBufferTargetDrawIndirect] == buffer)
        unbind(kBufferTargetDrawIndirect);
    for (int i = 0; i < ApiGLESCaches::kUniformBindings; ++i)
        if (m_Caches.uniformBuffers[i].buffer == buffer)
            BindUniformBuffer(i, 0);
    auto unbindIndexed = [&](uint32_t* slots, int count, GLenum target) {
        for (int i = 0; i < count; ++i)
        {
            if (slots[i] == buffer)
            {
                slots[i] = 0;
                glBindBufferBase(target, GLuint(i), 0);
            }
        }
    };
    unbindIndexed(m_Caches.transformFeedbackBuffers, ApiGLESCaches::kTransformFeedbackBindings, GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindIndexed(m_Caches.shaderStorageBuffers, ApiGLESCaches::kShaderStorageBindings, GL_SHADER_STORAGE_BUFFER);
    unbindIndexed(m_Caches.atomicCounterBuffers, ApiGLESCaches::kAtomicCounterBindings, GL_ATOMIC_COUNTER_BUFFER);
    glDeleteBuffers(1, &buffer);
    buffer = kDeletedGLName;
}

GLObjectRef ApiGLES::GenVertexArray()
{
    GLuint name = 0;
    // Without vertex array support the result has name 0, which BindVertexArray treats as the
    // default array.
    if (glGenVertexArrays != nullptr)
        glGenVertexArrays(1, &name);
    return {name, m_Context};
}

void ApiGLES::BindVertexArray(GLuint name, GLContextHandle context)
{
    GLObjectRef& cached = m_Caches.vertexArray;
    if (m_CachesEnabled && ((name == 0 && cached.name == 0) || (cached.name == name && cached.context == context)))
        return;
    cached = {name, context};
    // The slot is recorded even when the entry point is absent, so later calls still compare
    // against the last request.
    if (glBindVertexArray != nullptr)
        glBindVertexArray(NameForCurrentContext(name, context));
}

bool ApiGLES::IsVertexArray(GLuint name, GLContextHandle context) const
{
    // GL also answers false for a name that was generated but never bound.
    return glIsVertexArray != nullptr && glIsVertexArray(NameForCurrentContext(name, context)) == GL_TRUE;
}

// stride selects the mode. Non-zero reads the channel from buffer, with offset as the byte
// position. Zero turns the array off and feeds one constant to all vertices, with format and
// offset choosing which constant.
void ApiGLES::SetVertexAttrib(int index, GLuint buffer, int format, int dimension, uint32_t stride, uint64_t offset)
{
    const uint32_t bit = 1u << index;
    if (stride != 0)
    {
        if (!m_CachesEnabled || (m_Caches.enabledAttributes & bit) == 0)
        {
            m_Caches.enabledAttributes |= bit;
            glEnableVertexAttribArray(GLuint(index));
        }
    }
    else
        DisableVertexAttrib(index);

    // Compared after the array has been switched on or off. DisableVertexAttrib wipes the record
    // when it turns an array off, so a channel changing from buffer data to a constant misses here
    // and has its value set.
    const ApiGLESCaches::VertexAttribute record = {buffer, uint16_t(format), uint16_t(dimension), stride, offset};
    ApiGLESCaches::VertexAttribute& cached = m_Caches.attributes[index];
    if (m_CachesEnabled && cached == record)
        return;
    cached = record;
    const VertexFormatGLES& type = m_Translation->GetVertexFormat(format);
    // glVertexAttribPointer captures whatever buffer is bound to GL_ARRAY_BUFFER at the time of
    // the call, so this bind must come first.
    BindBuffer(buffer, kBufferTargetArray);
    if (stride != 0)
    {
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
        if (type.integer)
            glVertexAttribIPointer(GLuint(index), dimension, type.type, GLsizei(stride), pointer);
        else
            glVertexAttribPointer(GLuint(index), dimension, type.type, type.normalized ? GL_TRUE : GL_FALSE, GLsizei(stride), pointer);
        return;
    }
    // Constant values for a channel without data, by the channel's format and offset.
    GLfloat value[4] = {0, 0, 0, 0};
    // For format 0, offset 0 gives (0, 0, -1, 0) and any other offset gives (1, 0, 0, -1).
    if (format == 0)
    {
        const GLfloat normal[4] = {0, 0, -1, 0};
        const GLfloat tangent[4] = {1, 0, 0, -1};
        std::copy(offset == 0 ? normal : tangent, (offset == 0 ? normal : tangent) + 4, value);
    }
    else
    {
        // Offset 4 gives (1, 1, 1, 1) and offset 12 gives (1, 0, 0, 1). An unlisted offset, such
        // as 0, keeps all four components at zero.
        switch (offset)
        {
            case 4: value[0] = value[1] = value[2] = value[3] = 1; break;
            case 8: value[2] = 1; break;
            case 12: value[0] = 1; value[3] = 1; break;
            case 16: value[0] = 1; break;
            default: break;
        }
    }
    glVertexAttrib4fv(GLuint(index), value);
}

void ApiGLES::DisableVertexAttrib(int index)
{
    const uint32_t bit = 1u << index;
    if (m_CachesEnabled && (m_Caches.enabledAttributes & bit) == 0)
        return;
    m_Caches.enabledAttributes &= ~bit;
    // Forgetting the record makes the next SetVertexAttrib for this index specify its data again,
    // even with the same arguments.
    m_Caches.attributes[index] = ApiGLESCaches::kUnsetAttribute;
    glDisableVertexAttribArray(GLuint(index));
}

void ApiGLES::SetPatchVertices(int count)
{
    if (m_CachesEnabled && m_Caches.patchVertices == count)
        return;
    m_Caches.patchVertices = count;
    if (glPatchParameteri != nullptr)
        glPatchParameteri(GL_PATCH_VERTICES, count);
}

void ApiGLES::SetStencilState(const StencilStateGLES* state, int reference)
{
    // States are compared by address, so editing a StencilStateGLES in place goes unnoticed while
    // the reference stays the same. A null state is ignored and leaves GL as it is.
    if (state == nullptr || (m_Caches.stencilState == state && m_Caches.stencilReference == reference))
        return;
    m_Caches.stencilState = state;
    m_Caches.stencilReference = reference;
    SetEnableBit(kEnableStencilTest, state->enabled != 0);
    glStencilFuncSeparate(GL_FRONT, CompareFunction(state->frontCompare), reference, state->readMask);
    glStencilOpSeparate(GL_FRONT, StencilOp(state->frontFail), StencilOp(state->frontDepthFail), StencilOp(state->frontPass));
    glStencilFuncSeparate(GL_BACK, CompareFunction(state->backCompare), reference, state->readMask);
    glStencilOpSeparate(GL_BACK, StencilOp(state->backFail), StencilOp(state->backDepthFail), StencilOp(state->backPass));
    glStencilMask(state->writeMask);
}

void ApiGLES::SetCullMode(CullMode mode)
{
    if (m_CachesEnabled && m_Caches.cullMode == mode)
        return;
    m_Caches.cullMode = mode;
    // GL keeps the culled face apart from the switch. Off only flips the switch, while Front and
    // Back choose the face before enabling it.
    if (mode == CullMode::Off)
        Disable(kEnableCullFace);
    else if (mode == CullMode::Front || mode == CullMode::Back)
    {
        glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
        Enable(kEnableCullFace);
    }
}

void ApiGLES::SetWireframe(bool on)
{
    // Returns before the mirror is touched, so m_Caches.wireframe does not change where polygon
    // mode cannot be set.
    if (!GetGraphicsCaps().gles.isDesktopLevel || glPolygonMode == nullptr)
        return;
    if (m_CachesEnabled && m_Caches.wireframe == on)
        return;
    m_Caches.wireframe = on;
    // GL has separate offset switches for filled and line polygons, so the line one follows the
    // mode.
    SetEnableBit(kEnablePolygonOffsetLine, on);
    glPolygonMode(GL_FRONT_AND_BACK, on ? kGLLine : kGLFill);
}

void ApiGLES::SetClipDistances(uint32_t mask)
{
    if (!GetGraphicsCaps().gles.hasClipDistance)
        return;
    const uint32_t old = m_Caches.clipDistances;
    if (m_CachesEnabled && old == mask)
        return;
    // Normally only differing bits are visited: old 0101 and mask 0011 give 0110, so distance 1 is
    // enabled and distance 2 disabled. With the mirror disabled the union 0111 is used, which also
    // enables distance 0 again.
    const uint32_t changed = m_CachesEnabled ? old ^ mask : old | mask;
    // i < 32 is tested first because shifting a 32-bit value by 32 is undefined. The second test
    // stops the loop once no higher bit is left.
    for (int i = 0; i < 32 && (changed >> i) != 0; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((changed & bit) == 0)
            continue;
        if ((mask & bit) != 0)
            glEnable(kGLClipDistance0 + GLenum(i));
        else
            glDisable(kGLClipDistance0 + GLenum(i));
    }
    m_Caches.clipDistances = mask;
}

void ApiGLES::ActiveTexture(int unit)
{
    if (m_CachesEnabled && m_Caches.activeUnit == unit)
        return;
    m_Caches.activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
}

void ApiGLES::BindTexture(int unit, GLuint name, GLenum target)
{
    // The unit must be active before the bind, since glBindTexture acts on the active unit only.
    if (!m_CachesEnabled || m_Caches.activeUnit != unit)
    {
        m_Caches.activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    }
    BindTextureOnActiveUnit(name, target);
}

void ApiGLES::BindTextureOnActiveUnit(GLuint name, GLenum target)
{
    const int unit = m_Caches.activeUnit;
    // Without a mirror slot for the active unit the bind is dropped, and no GL call is made.
    if (unit < 0 || unit >= ApiGLESCaches::kTextureUnits)
        return;
    // The target is not compared, because GL ties a texture name to the target of its first bind.
    // It is recorded below so that UnbindTextureEverywhere can unbind from the same target.
    if (m_CachesEnabled && m_Caches.textures[unit] == name)
        return;
    m_Caches.textures[unit] = name;
    m_Caches.textureTargets[unit] = target;
    glBindTexture(target, name);
}

void ApiGLES::UnbindTextureEverywhere(GLuint name)
{
    // BindTexture moves the active unit, so the old one is kept and restored after the loop,
    // provided it was a mirrored unit.
    const int previous = m_Caches.activeUnit;
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, int(ApiGLESCaches::kTextureUnits));
    for (int unit = 0; unit < units; ++unit)
        if (m_Caches.textures[unit] == name)
            BindTexture(unit, 0, m_Caches.textureTargets[unit]);
    if (previous >= 0 && previous < ApiGLESCaches::kTextureUnits)
        ActiveTexture(previous);
}

void ApiGLES::BindSampler(int unit, GLuint sampler)
{
    if (m_CachesEnabled && m_Caches.samplers[unit] == sampler)
        return;
    m_Caches.samplers[unit] = sampler;
    if (glBindSampler != nullptr)
        glBindSampler(GLuint(unit), sampler);
}

// Call with the target context current: its handle is read first, and the names bound below are
// resolved against it.
void ApiGLES::ResetState(ContextMapGLES* contextMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;

    // 1-3.
    m_Context = GetCurrentGLContext();
    m_OwningThread = std::this_thread::get_id();
    // While this is false, the setters that test it call GL whatever the mirror holds. That is
    // needed because the mirror may describe another context or outdated state.
    m_CachesEnabled = false;
    m_Caches.enableBits = 0;
    glDisable(GL_DEPTH_TEST);
    Disable(kEnableBlend);
    Disable(kEnableSampleAlphaToCoverage);
    Disable(kEnableStencilTest);
    Disable(kEnablePolygonOffsetFill);
    Disable(kEnableScissorTest);
    if (gles.hasSRGBWriteControl)
        Disable(kEnableFramebufferSRGB);
    Enable(kEnableDither);
    if (IsDesktopLevel(gles.level) && gles.hasMultisampleRenderbuffer)
        Enable(kEnableMultisample);
    if (gles.hasSeamlessCubeMap)
        Enable(kEnableTextureCubeMapSeamless);
    if (gles.useProgramPointSize)
        Enable(kEnableProgramPointSize);

    // 4-5.
    glDepthMask(GL_FALSE);
    Enable(kEnableDepthTest);
    glDepthFunc(GL_ALWAYS);
    glColorMask(1, 1, 1, 1);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    // SetStencilState does not test m_CachesEnabled and rejects null, so with null stored here the
    // next real state is sure to be applied in full.
    m_Caches.stencilState = nullptr;

    // 6.
    SetCullMode(CullMode::Back);
    glFrontFace(GL_CW);
    SetWireframe(false);
    // With the mirror disabled this visits the old mask, so distances recorded as on are disabled
    // in GL.
    SetClipDistances(0);

    // 7.
    const int units = std::min(caps.maxTextureUnits, int(ApiGLESCaches::kTextureUnits));
    // Marks the slots first; those bound in the loop below then record 0. Slots left with the
    // marker make a later BindSampler miss.
    for (uint32_t& sampler : m_Caches.samplers)
        sampler = kDeletedGLName;
    if (gles.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
            BindSampler(unit, 0);

    // 8-9.
    ForgetRebindArrayBuffer();
    // The slots keep the marker although GL is set to 0 below, so the first BindBuffer on a target
    // goes through, even for buffer 0. The indexed slots further down work the same way.
    for (uint32_t& buffer : m_Caches.buffers)
        buffer = kDeletedGLName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasIndirectDraw)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }

    // 10-11.
    if (gles.hasUniformBuffers)
    {
        const int bindings = std::min(gles.maxUniformBufferBindings, int(ApiGLESCaches::kUniformBindings));
        for (int i = 0; i < bindings; ++i)
        {
            m_Caches.uniformBuffers[i] = {kDeletedGLName, 0, 0};
            glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(i), 0);
        }
    }
    m_Caches.patchVertices = int(kDeletedGLName);
    auto resetIndexed = [&](uint32_t* slots, int count, int capacity, GLenum target) {
        for (int i = 0; i < std::min(count, capacity); ++i)
        {
            slots[i] = kDeletedGLName;
            glBindBufferBase(target, GLuint(i), 0);
        }
    };
    if (gles.maxTransformFeedbackBuffers > 0)
        resetIndexed(m_Caches.transformFeedbackBuffers, gles.maxTransformFeedbackBuffers, ApiGLESCaches::kTransformFeedbackBindings,
            GL_TRANSFORM_FEEDBACK_BUFFER);
    if ((caps.shaderCaps & 0x4000u) != 0)
    {
        resetIndexed(m_Caches.shaderStorageBuffers, gles.maxShaderStorageBufferBindings, ApiGLESCaches::kShaderStorageBindings,
            GL_SHADER_STORAGE_BUFFER);
        resetIndexed(m_Caches.atomicCounterBuffers, gles.maxAtomicCounterBufferBindings, ApiGLESCaches::kAtomicCounterBindings,
            GL_ATOMIC_COUNTER_BUFFER);
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    // 12-13.
    m_Caches.program = 0;
    m_Caches.programHasTessellation = false;
    glUseProgram(0);
    m_Caches.activeUnit = int(kDeletedGLName);
    // Counts down so that unit 0 is the active one when the loop ends.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_Caches.textures[unit] = 0;
        BindTexture(unit, 0, GL_TEXTURE_2D);
    }

    // 14.
    if (gles.level >= kContextLevelES30)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means tightly packed rows: three RGB8 pixels take 9 bytes, where GL's default
    // alignment of 4 would step 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // 15.
    m_Caches.framebuffers[kFramebufferDraw] = kDeletedObject;
    m_Caches.framebuffers[kFramebufferRead] = kDeletedObject;
    const GLObjectRef defaultFramebuffer = contextMap != nullptr ? contextMap->GetDefaultFramebuffer(m_Context) : GLObjectRef{0, m_Context};
    BindFramebuffer(kFramebufferDraw, defaultFramebuffer.name, defaultFramebuffer.context);
    BindFramebuffer(kFramebufferRead, 0, m_Context);

    // 16-18.
    const GLObjectRef vertexArray = contextMap != nullptr ? contextMap->GetDefaultVertexArray(*this, m_Context) : GLObjectRef{0, m_Context};
    m_Caches.defaultVertexArray = vertexArray;
    if (glBindVertexArray != nullptr)
    {
        m_Caches.vertexArray = kDeletedObject;
        BindVertexArray(vertexArray.name, vertexArray.context);
    }
    // Attribute enables belong to the bound vertex array, so this must follow the bind above to
    // clear the default one.
    for (int i = 0; i < std::min(gles.maxVertexAttributes, int(ApiGLESCaches::kVertexAttributes)); ++i)
        DisableVertexAttrib(i);
    // Set last, once GL and the mirror agree or the slots hold markers that force the next bind.
    m_CachesEnabled = true;
}
