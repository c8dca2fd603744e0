// The operations of ApiGLES that create, fill, use and delete GL objects.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/ApiGLESObjects.cpp"

namespace
{
    constexpr GLenum kGLCoverageBuffersNV = 0x8ED3;
    constexpr GLenum kGLCoverageSamplesNV = 0x8ED4;

    // Levels a texture of this size can store: none for an empty size, and one for a texture
    // smaller than one block.
    int StorableMipCount(int width, int height, int depth, uint32_t format)
    {
        if (width <= 0 || height <= 0 || depth <= 0)
            return 0;
        return std::max(1, ComputeMipCount(width, height, depth, format));
    }
}

// A missing entry point reads as 0, the same as a zero answer from GL. Blit, for example, then
// treats the source as having no samples.
GLint ApiGLES::GetInteger(GLenum name) const
{
    GLint value = 0;
    if (glGetIntegerv != nullptr)
        glGetIntegerv(name, &value);
    return value;
}

// GL answers these queries for the framebuffer bound at the moment, so the caller binds the one it
// wants to know about first. Sample fields stay 0 when the matching capability is missing.
FramebufferBitsGLES ApiGLES::GetFramebufferBits() const
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    FramebufferBitsGLES bits = {};
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMultisampleRenderbuffer || caps.hasMultisampledRenderToTexture)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.hasNVCoverageSample)
    {
        bits.coverageSamples = GetInteger(kGLCoverageSamplesNV);
        bits.coverageBuffers = GetInteger(kGLCoverageBuffersNV);
    }
    return bits;
}

// GL lists the supported sample counts from high to low, so asking for a single value gives the
// maximum. The result is 0 if the query is missing or the format has no GL internal format.
int ApiGLES::GetMaxSamples(GLenum target, GLenum internalFormat) const
{
    GLint samples = 0;
    if (glGetInternalformativ != nullptr && internalFormat != 0)
        glGetInternalformativ(target, internalFormat, GL_SAMPLES, 1, &samples);
    return samples;
}

namespace
{
    // Indexed by the stage number given to CreateShader, so the order is part of that method's
    // contract: 0 is vertex, 4 is fragment and 5 is compute.
    const GLenum kShaderStages[6] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER,
        GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
    // Four-corner primitives have no GL mode; the table holds 0 there.
    const GLenum kTopologies[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    // Indexed by Blit's maskKind: colour, depth, stencil, then colour with depth.
    const GLbitfield kBlitMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    // The last mode needs an extension; WrapMode replaces it when the capability is missing.
    const GLenum kWrapModes[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRROR_CLAMP_TO_EDGE_EXT};
    // The first four entries pick a channel, and the last two give the constants zero and one.
    const GLenum kSwizzleSources[6] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};

    constexpr GLenum kGLScaledResolveFastest = 0x90BB;
    constexpr GLenum kGLTextureLodBias = 0x8501;
    constexpr GLenum kGLTextureSparse = 0x91A6;
    constexpr GLenum kGLNumSparseLevels = 0x91AA;
    constexpr GLenum kGLVirtualPageSizeX = 0x9195;
    constexpr GLenum kGLVirtualPageSizeY = 0x9196;
    constexpr GLenum kGLProgramBinaryRetrievableHint = 0x8257;

    // Values outside the table draw as triangles instead of reading past its end.
    GLenum TopologyMode(int topology)
    {
        return topology >= 0 && topology < 6 ? kTopologies[topology] : GL_TRIANGLES;
    }

    // Turns a read buffer index into a GL enum. Framebuffer 0 has no colour attachments, so it
    // reads from the back buffer whatever the index. For others, 3 to 10 mean colour attachments 0
    // to 7, so 5 gives attachment 2. Index 1 means keep the current read buffer, and Blit handles
    // it before calling here.
    GLenum ReadBuffer(int index, GLuint framebuffer)
    {
        if (framebuffer == 0)
            return GL_BACK;
        if (index == 0)
            return GL_NONE;
        if (index == 2)
            return GL_BACK;
        return index >= 3 && index <= 10 ? GL_COLOR_ATTACHMENT0 + GLenum(index - 3) : GL_NONE;
    }

    bool IsArrayTarget(GLenum target)
    {
        return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    }

    // 3-D textures need ES 3 or OES_texture_3D, array textures ES 3: refused, logged, before any
    // GL call (at ES 2 the 3-D entry points may be missing, or stubs of another context kind).
    bool IsVolumeTargetSupported(GLenum target)
    {
        const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        const bool is3D = target == GL_TEXTURE_3D;
        // Each half of the test can refuse its own kind of target alone, so 2-D and cube targets
        // pass whatever the caps say.
        if ((!is3D || caps.has3DTextures) && (!IsArrayTarget(target) || caps.hasArrayTextures))
            return true;
        TRELM_ERROR("OpenGL ES: %s textures are not supported at this context level",
            is3D ? "3D" : "array");
        return false;
    }

    void MemoryClear(void* bytes, GLsizeiptr size)
    {
        std::memset(bytes, 0, size_t(size));
    }
}

// Starts compilation without reading the result; CheckShader does that later. A stage outside 0 to
// 5 returns 0 without a GL call. The source must end in a null character, since no length is
// passed.
GLuint ApiGLES::CreateShader(int stage, const char* source)
{
    if (stage < 0 || stage > 5)
        return 0;
    const GLuint shader = glCreateShader(kShaderStages[stage]);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Takes the name by reference because failure deletes the shader and overwrites the caller's copy
// with kDeletedGLName. The log has to be fetched before that deletion.
bool ApiGLES::CheckShader(GLuint& shader)
{
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        // The extra zero byte keeps the text terminated even if the driver writes no terminator or
        // nothing at all.
        std::vector<char> log(size_t(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        printf_console("%s\n", log.data());
    }
    else
        TRELM_ERROR("GLSL compilation failed, no infolog provided");
    DeleteShader(shader);
    return false;
}

// Skips 0 and names already marked as deleted, so a second call on the same variable does nothing.
// The other delete methods here follow the same rule.
void ApiGLES::DeleteShader(GLuint& shader)
{
    if (shader == 0 || shader == kDeletedGLName)
        return;
    glDeleteShader(shader);
    shader = kDeletedGLName;
}

// A stage that is not used is passed as 0. The program comes back unlinked: call LinkProgram next,
// then CheckProgram.
GLuint ApiGLES::CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment)
{
    const GLuint program = glCreateProgram();
    // GL applies this hint at the next link, so it has to be set before LinkProgram runs.
    if (GetGraphicsCaps().gles.useRetrievableProgramBinary && glProgramParameteri != nullptr)
        glProgramParameteri(program, kGLProgramBinaryRetrievableHint, GL_TRUE);
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glAttachShader(program, shader);
    return program;
}

// Unlike CreateProgram this also links, since there is a single stage. The link result is not read
// here, so the caller still needs CheckProgram.
GLuint ApiGLES::CreateComputeProgram(GLuint compute)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void ApiGLES::LinkProgram(GLuint program)
{
    glLinkProgram(program);
}

// Mirrors CheckShader: on failure it logs what the driver reported, deletes the program and leaves
// kDeletedGLName in the caller's variable. If the program was current, program 0 is made current
// as part of the deletion.
bool ApiGLES::CheckProgram(GLuint& program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        std::vector<char> log(size_t(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        TRELM_ERROR("-------- GLSL link error: %s\n\n", log.data());
    }
    else
        TRELM_ERROR("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

// GL keeps a deleted shader alive while it is attached, so detaching is what lets its memory go.
// Stages given as 0 are skipped but kDeletedGLName is not, so detach while the variables still
// hold the real names.
void ApiGLES::DetachShaders(GLuint program, GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment)
{
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glDetachShader(program, shader);
}

void ApiGLES::DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances)
{
    // GL accepts no mode other than patches while a tessellation program is in use, so the
    // topology argument is ignored then. The flag comes from the cache and describes the program
    // last set through UseProgram.
    const GLenum mode = m_Caches.programHasTessellation ? GL_PATCHES : TopologyMode(topology);
    // Zero or one instance, or caps without this bit, takes the plain call, which draws the
    // geometry once.
    if (instances > 1 && (GetGraphicsCaps().shaderCaps & 0x800u) != 0)
        glDrawArraysInstanced(mode, first, count, instances);
    else
        glDrawArrays(mode, first, count);
}

// Settles the mode, index type and instancing first, then picks one of four GL calls from base
// vertex and instancing. The index buffer must already be bound, as nothing here binds it.
void ApiGLES::DrawElements(int topology, uintptr_t indexOffset, GLsizei count, GLint baseVertex, GLsizei instances, int indexSize)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Checked before any GL call, so a refused draw leaves GL state as it was.
    if (indexSize == 4 && !caps.has32BitIndexBuffer)
    {
        TRELM_WARNING("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum mode = m_Caches.programHasTessellation ? GL_PATCHES : TopologyMode(topology);
    // Sizes other than 4 are read as 16-bit indices.
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an index buffer bound, GL takes this pointer argument as a byte offset into the buffer,
    // not as an address.
    const void* offset = reinterpret_cast<const void*>(indexOffset);
    const bool instanced = instances > 1 && (caps.shaderCaps & 0x800u) != 0;
    // A base vertex of 0 changes nothing, so it uses the plain calls, which do not depend on the
    // capability.
    if (baseVertex != 0 && caps.gles.hasDrawBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, count, type, offset, instances, baseVertex);
        else
            glDrawElementsBaseVertex(mode, count, type, offset, baseVertex);
    }
    else if (instanced)
        glDrawElementsInstanced(mode, count, type, offset, instances);
    else
        glDrawElements(mode, count, type, offset);
}

// The draw arguments are read from the buffer bound to the indirect target, so the bind must come
// first and the offset counts bytes from that buffer's start. The mode follows the topology even
// when the program has tessellation.
void ApiGLES::DrawArraysIndirect(int topology, GLuint buffer, uintptr_t offset)
{
    BindBuffer(buffer, kBufferTargetDrawIndirect);
    glDrawArraysIndirect(TopologyMode(topology), reinterpret_cast<const void*>(offset));
}

// Binds the arguments buffer in the same way; the index buffer must have been bound by the caller.
void ApiGLES::DrawElementsIndirect(int topology, GLuint buffer, uintptr_t offset, int indexSize)
{
    BindBuffer(buffer, kBufferTargetDrawIndirect);
    glDrawElementsIndirect(TopologyMode(topology), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
}

void ApiGLES::Dispatch(GLuint x, GLuint y, GLuint z)
{
    glDispatchCompute(x, y, z);
}

// The group counts come from the buffer at this byte offset, so it has to be bound before the
// dispatch.
void ApiGLES::DispatchIndirect(GLuint buffer, GLintptr offset)
{
    BindBuffer(buffer, kBufferTargetDispatchIndirect);
    glDispatchComputeIndirect(offset);
}

// Sends clear values just for the bits in the mask. With alphaOnly the colour write mask limits
// the clear to alpha, because glClear obeys it. Afterwards all four channels are writable,
// whatever the mask was before the call.
void ApiGLES::Clear(GLbitfield mask, const float color[4], bool alphaOnly, float depth, GLint stencil)
{
    // Returns before the colour mask is changed, so an empty clear makes no GL call.
    if (mask == 0)
        return;
    if (alphaOnly)
        glColorMask(0, 0, 0, 1);
    if ((mask & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(color[0], color[1], color[2], color[3]);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // ES has just the float version of this call. Desktop GL uses the double version when it
        // is loaded.
        if (GetGraphicsCaps().gles.isESLevel || glClearDepth == nullptr)
            glClearDepthf(depth);
        else
            glClearDepth(depth);
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0)
        glClearStencil(stencil);
    glClear(mask);
    if (alphaOnly)
        glColorMask(1, 1, 1, 1);
}

// Copies a rectangle between framebuffers, with scaling and multisample resolve where needed. Both
// framebuffer bindings are saved from the cache at the start and put back at the end. The
// intermediate framebuffer is used solely when a multisampled source must be scaled without the
// scaled-resolve capability. It must then cover srcRect at the same coordinates, because the
// resolve writes there.
void ApiGLES::Blit(GLObjectRef src, int readBufferIndex, GLObjectRef dst, GLObjectRef intermediate, RectGLES srcRect, RectGLES dstRect, int maskKind)
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const GLObjectRef previousDraw = m_Caches.framebuffers[kFramebufferDraw];
    const GLObjectRef previousRead = m_Caches.framebuffers[kFramebufferRead];
    // GL reports the sample count of the draw framebuffer, so the source is bound there for a
    // moment to be measured.
    BindFramebuffer(kFramebufferDraw, src.name, src.context);
    const GLint samples = GetInteger(GL_SAMPLES);

    const bool sameSize = srcRect.width == dstRect.width && srcRect.height == dstRect.height;
    // Equal sizes need no filtering. A scaled copy uses linear filtering if the source has no
    // samples, and otherwise the scaled-resolve filter, which is valid just with its extension;
    // the two-step path below does not use this value.
    const GLenum filter = sameSize ? GL_NEAREST : samples == 0 ? GL_LINEAR : kGLScaledResolveFastest;
    // An unknown kind falls back to colour.
    const GLbitfield mask = kBlitMasks[maskKind >= 0 && maskKind < 4 ? maskKind : 0];

    bool restoreSRGB = false;
    // Conversion on write is switched off for the blit, and remembered so that it comes back on at
    // the end only if it was on before.
    if (caps.hasSRGBTextures && caps.srgbWriteOnlyToDisplay && (maskKind == 1 || maskKind == 3) && IsEnabled(kEnableFramebufferSRGB))
    {
        Disable(kEnableFramebufferSRGB);
        restoreSRGB = true;
    }

    const GLint previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(kFramebufferRead, src.name, src.context);
    // Index 1 leaves the read buffer as it is, and then there is nothing to restore later either.
    const bool changeReadBuffer = readBufferIndex != 1 && glReadBuffer != nullptr;
    if (changeReadBuffer)
        glReadBuffer(ReadBuffer(readBufferIndex, src.name));

    // GL takes two corners, not a corner and a size: a rectangle at 10, 20 of 100 by 50 becomes
    // 10, 20, 110, 70.
    auto blit = [&](RectGLES from, RectGLES to, GLenum blitFilter) {
        glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width, to.y + to.height, mask, blitFilter);
    };
    // GL does not allow a plain blit to resolve samples and change size at once. For 100x100 to
    // 50x50 with 4 samples, the first blit resolves at 100x100 and the second scales to 50x50.
    if (!sameSize && samples > 0 && !caps.hasMultisampleBlitScaled)
    {
        // Resolve at the source size first, then scale the resolved copy.
        BindFramebuffer(kFramebufferDraw, intermediate.name, intermediate.context);
        blit(srcRect, srcRect, GL_NEAREST);
        BindFramebuffer(kFramebufferRead, intermediate.name, intermediate.context);
        BindFramebuffer(kFramebufferDraw, dst.name, dst.context);
        blit(srcRect, dstRect, GL_LINEAR);
    }
    else
    {
        BindFramebuffer(kFramebufferDraw, dst.name, dst.context);
        blit(srcRect, dstRect, filter);
    }

    // Goes back to the bindings saved before the source was measured, so callers see no change in
    // either one.
    BindFramebuffer(kFramebufferRead, previousRead.name, previousRead.context);
    if (changeReadBuffer)
        glReadBuffer(GLenum(previousReadBuffer));
    BindFramebuffer(kFramebufferDraw, previousDraw.name, previousDraw.context);
    if (restoreSRGB)
        Enable(kEnableFramebufferSRGB);
}

// Copies without scaling. Source and target use the same rectangle, so Blit cannot reach its
// two-step path and the empty intermediate reference is not used.
void ApiGLES::BlitFramebuffer(GLObjectRef src, int readBufferIndex, GLObjectRef dst, GLint width, GLint height, int maskKind)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    const RectGLES rect = {0, 0, width, height};
    Blit(src, readBufferIndex, dst, GLObjectRef{0, kAnyGLContext}, rect, rect, maskKind);
}

void ApiGLES::DrawBuffers(GLsizei count, const GLenum* buffers)
{
    // ES has no single-buffer call, so it takes the list version even for one buffer. The other
    // branch reads buffers[0], so the array must hold at least one entry.
    if (count > 1 || IsESLevel(GetGraphicsCaps().gles.level) || glDrawBuffer == nullptr)
    {
        if (glDrawBuffers != nullptr)
            glDrawBuffers(count, buffers);
    }
    else
        glDrawBuffer(buffers[0]);
}

// Binds the framebuffer as the draw framebuffer for the queries and then restores the earlier one.
// This works because GL treats GL_FRAMEBUFFER as the draw binding in these queries.
ApiGLES::AttachmentGLES ApiGLES::GetAttachment(GLObjectRef framebuffer, GLenum attachment)
{
    const GLObjectRef previous = m_Caches.framebuffers[kFramebufferDraw];
    BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
    AttachmentGLES result = {GL_FRAMEBUFFER, 0, 0};
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &result.type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &result.name);
    BindFramebuffer(kFramebufferDraw, previous.name, previous.context);
    return result;
}

// Allocates storage right after creating the name and leaves renderbuffer 0 bound, not the one
// bound before. A format past the translation table gives internal format 0.
GLuint ApiGLES::CreateRenderbuffer(int samples, uint32_t format, GLsizei width, GLsizei height)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const GLenum internalFormat = m_Translation->GetFormatRow(format).internalFormat;
    // Needs more than one sample, the capability and the entry point together; if one is absent,
    // the storage is single-sampled.
    if (samples > 1 && GetGraphicsCaps().gles.hasMultisampleRenderbuffer && glRenderbufferStorageMultisample != nullptr)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void ApiGLES::DeleteRenderbuffer(GLuint& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kDeletedGLName)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = kDeletedGLName;
}

// Reserves a name and nothing more. The texture gets its type at its first bind and its storage in
// CreateTexture.
GLuint ApiGLES::GenTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void ApiGLES::DeleteTexture(GLuint& texture)
{
    if (texture == 0 || texture == kDeletedGLName)
        return;
    // The texture leaves all units before its name goes, so the binding cache holds no deleted
    // name. GL may hand out the same name again, and a stale entry would then look like a binding
    // of the new texture.
    UnbindTextureEverywhere(texture);
    glDeleteTextures(1, &texture);
    texture = kDeletedGLName;
}

namespace
{
    // Binds a texture on the active unit and puts the unit's previous texture back at the end.
    class ScopedTextureBind
    {
    public:
        ScopedTextureBind(ApiGLES& api, GLuint texture, GLenum target)
            : m_Api(api)
        {
            const ApiGLESCaches& caches = api.GetCaches();
            // An active unit outside the cached range falls back to entry 0, so the arrays are not
            // read out of bounds.
            const int unit = caches.activeUnit >= 0 && caches.activeUnit < ApiGLESCaches::kTextureUnits ? caches.activeUnit : 0;
            m_Texture = caches.textures[unit];
            // A recorded target of 0 means there is none to restore, so the destructor gets
            // GL_TEXTURE_2D as a valid target.
            m_Target = caches.textureTargets[unit] != 0 ? caches.textureTargets[unit] : GL_TEXTURE_2D;
            // Comes last, because binding changes the cached unit state that the lines above have
            // just saved.
            api.BindTextureOnActiveUnit(texture, target);
        }
        // Runs on each way out of the enclosing scope, so methods with early returns still restore
        // the unit.
        ~ScopedTextureBind() { m_Api.BindTextureOnActiveUnit(m_Texture, m_Target); }
        // A copy would restore the old texture a second time, perhaps after something else was
        // bound.
        ScopedTextureBind(const ScopedTextureBind&) = delete;
        ScopedTextureBind& operator=(const ScopedTextureBind&) = delete;

    private:
        ApiGLES& m_Api;
        GLuint m_Texture;
        GLenum m_Target;
    };
}

// Allocates storage without contents and returns the number of levels the texture really has,
// which can be less than asked. It prefers immutable storage when the format row is flagged for
// it, and otherwise defines level 0 and lets GL create the rest. The texture name must already
// exist.
int ApiGLES::CreateTexture(GLuint texture, GLenum target, uint32_t format, int mipCount, int samples, GLsizei width, GLsizei height, GLsizei depth)
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const uint32_t dimension = DimensionFromTarget(target);
    const FormatRowGLES& row = m_Translation->GetFormatRow(format);
    // Requests below 2 pass unchanged; larger ones are limited by size. Five levels for a 4x4
    // texture become 3, for sizes 4, 2 and 1.
    const int effective = mipCount < 2 ? mipCount : std::min(mipCount, StorableMipCount(width, height, depth, format));
    // With this cap the storage call gets the unclamped request, while the method still returns
    // the clamped count.
    const int storageCount = caps.storageKeepsRequestedMipCount ? mipCount : effective;

    ScopedTextureBind bind(*this, texture, target);
    const bool multisample = (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY) && caps.hasMultisampleTextures;
    if (caps.hasTextureStorage)
    {
        // Immutable storage cannot be allocated twice, so a texture that already has it is left as
        // it is.
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return effective;
    }
    // Multisample textures have no filter state, and setting it would raise a GL error.
    if (!multisample)
    {
        // GL's default minification filter expects mipmaps, which would leave a one-level texture
        // incomplete and unusable for sampling.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (caps.hasMipMaxLevel)
        {
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
            // The maximum level is an index, so 3 levels give 2. It keeps GL from expecting levels
            // that do not exist.
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, effective - 1);
        }
    }
    // These dimensions are allocated through the entry points that take a depth or layer count.
    const bool volume = dimension == 3 || dimension == 5 || dimension == 6;
    if ((row.flags & kFormatUseStorage) != 0 && (!multisample || caps.hasMultisampleTextures))
    {
        if (volume)
        {
            if (multisample && glTexStorage3DMultisample != nullptr)
                glTexStorage3DMultisample(target, samples, row.internalFormat, width, height, depth, GL_FALSE);
            else if (!multisample && glTexStorage3D != nullptr)
                glTexStorage3D(target, storageCount, row.internalFormat, width, height, depth);
        }
        else if (multisample && glTexStorage2DMultisample != nullptr)
            glTexStorage2DMultisample(target, samples, row.internalFormat, width, height, GL_TRUE);
        else if (!multisample && glTexStorage2D != nullptr)
            glTexStorage2D(target, storageCount, row.internalFormat, width, height);
        return effective;
    }

    const bool compressed = IsCompressedFormat(format);
    // ES 2 wants the internal format to equal the pixel format, so the unsized value is used
    // there.
    GLenum internalFormat = caps.level == kContextLevelES20 ? row.format : row.internalFormat;
    // This cap brings back the sized format for float textures, even at ES 2.
    if (caps.useInternalFormatForFloat && IsFloatFormat(format))
        internalFormat = row.internalFormat;
    if (compressed)
    {
        if (dimension == 2)
            glCompressedTexImage2D(target, 0, row.internalFormat, width, height, 0, 0, nullptr);
        else if (dimension == 4)
            for (GLenum face = 0; face < 6; ++face)
                glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, row.internalFormat, width, height, 0, 0, nullptr);
        else if (volume && glCompressedTexImage3D != nullptr)
            glCompressedTexImage3D(target, 0, row.internalFormat, width, height, depth, 0, 0, nullptr);
    }
    else if (dimension == 2)
    {
        if (multisample && glTexImage2DMultisample != nullptr)
            glTexImage2DMultisample(target, samples, internalFormat, width, height, GL_TRUE);
        else if (!multisample)
            glTexImage2D(target, 0, GLint(internalFormat), width, height, 0, row.format, row.type, nullptr);
    }
    else if (dimension == 4)
    {
        // A cube map has no call for all faces at once here. The six face targets are consecutive
        // enum values, so adding the index walks through them.
        for (GLenum face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(internalFormat), width, height, 0, row.format, row.type, nullptr);
    }
    else if (volume && glTexImage3D != nullptr)
        glTexImage3D(target, 0, GLint(internalFormat), width, height, depth, 0, row.format, row.type, nullptr);
    // Level 0 alone has been defined at this point, and this call creates the remaining levels.
    // External textures have no mipmaps to generate.
    if (target != GL_TEXTURE_EXTERNAL_OES && mipCount > 1)
        glGenerateMipmap(target);
    return effective;
}

// Works on the texture already bound to the target, since it takes no name. It reads the tile
// size, checks that width and height are whole multiples of it, allocates sparse storage and
// commits the smallest levels. The tile size is written out even on failure; each output pointer
// may be null.
bool ApiGLES::CreateSparseTexture(GLenum target, int mipCount, uint32_t format, GLsizei width, GLsizei height, int* tileWidthOut,
    int* tileHeightOut, int* sparseLevelsOut)
{
    const GLenum internalFormat = m_Translation->GetFormatRow(format).internalFormat;
    GLint tileWidth = 0;
    GLint tileHeight = 0;
    if (glGetInternalformativ != nullptr)
    {
        glGetInternalformativ(target, internalFormat, kGLVirtualPageSizeX, 1, &tileWidth);
        glGetInternalformativ(target, internalFormat, kGLVirtualPageSizeY, 1, &tileHeight);
    }
    if (tileWidthOut != nullptr)
        *tileWidthOut = tileWidth;
    if (tileHeightOut != nullptr)
        *tileHeightOut = tileHeight;
    // A tile size of 0, meaning no answer from GL, fails before the remainder is taken, so there
    // is no division by zero. A value equal to kDeletedGLName is accepted without looking at the
    // size.
    auto fits = [](GLint tile, GLsizei size) { return GLuint(tile) == kDeletedGLName || (tile > 0 && size % tile == 0); };
    // Nothing on the texture has changed yet, so a caller can go on to use it in another way after
    // a refusal.
    TRELM_ERROR_FAIL_COND_V(!fits(tileWidth, width) || !fits(tileHeight, height) || glTexPageCommitment == nullptr || glTexStorage2D == nullptr, false, "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create texture of size %ix%i",
        tileWidth, tileHeight, width, height);
    // Sparseness is fixed when storage is allocated, so this must come before glTexStorage2D.
    glTexParameteri(target, kGLTextureSparse, GL_TRUE);
    glTexStorage2D(target, mipCount, internalFormat, width, height);
    GLint levels = 0;
    glGetTexParameteriv(target, kGLNumSparseLevels, &levels);
    if (sparseLevelsOut != nullptr)
        *sparseLevelsOut = levels;
    // Levels from this index on are smaller than a tile and share the mip tail, which is committed
    // as one unit. With 256x256, 9 levels and 2 sparse ones, the call names level 2 at 64x64. The
    // larger levels stay uncommitted until TexPageCommitment is called for them.
    if (levels < mipCount)
        glTexPageCommitment(target, levels, 0, 0, 0, std::max(width >> levels, 1), std::max(height >> levels, 1), 1, GL_TRUE);
    return true;
}

// Fills one whole level, or one layer of an array. Support for the target is checked before the
// bind, so a refused upload makes no GL call. The call is then chosen by target, by whether the
// format uses immutable storage, and by compression.
void ApiGLES::UploadTextureLevel(GLuint texture, GLenum target, int faceOrLayer, uint32_t format, int level, GLsizei width, GLsizei height,
    GLsizei depth, GLsizei imageSize, const void* data)
{
    if (!IsVolumeTargetSupported(target))
        return;
    ScopedTextureBind bind(*this, texture, target);
    const FormatRowGLES& row = m_Translation->GetFormatRow(format);
    // For cube maps the upload names a single face, such as 2 for positive Y, while the bind above
    // still uses the cube target. The index must be 0 to 5.
    const GLenum callTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(faceOrLayer) : target;
    const bool compressed = IsCompressedFormat(format);
    const bool array = IsArrayTarget(target);
    // The layer is passed as the z offset. These are sub-image calls, so the array must already
    // have storage for this level.
    if (array)
    {
        if (compressed && glCompressedTexSubImage3D != nullptr)
            glCompressedTexSubImage3D(callTarget, level, 0, 0, faceOrLayer, width, height, depth, row.internalFormat, imageSize, data);
        else if (!compressed && glTexSubImage3D != nullptr)
            glTexSubImage3D(callTarget, level, 0, 0, faceOrLayer, width, height, depth, row.format, row.type, data);
        return;
    }
    // Immutable storage can be filled but not defined again, so this path uses the sub-image
    // calls.
    if ((row.flags & kFormatUseStorage) != 0)
    {
        if (compressed)
            glCompressedTexSubImage2D(callTarget, level, 0, 0, width, height, row.internalFormat, imageSize, data);
        else if (target == GL_TEXTURE_3D)
        {
            if (glTexSubImage3D != nullptr)
                glTexSubImage3D(callTarget, level, 0, 0, 0, width, height, depth, row.format, row.type, data);
        }
        else
            glTexSubImage2D(callTarget, level, 0, 0, width, height, row.format, row.type, data);
        return;
    }
    // The same ES 2 rule as in CreateTexture: the internal format must match the pixel format.
    const GLint internalFormat = GLint(GetGraphicsCaps().gles.level == kContextLevelES20 ? row.format : row.internalFormat);
    if (compressed)
        glCompressedTexImage2D(callTarget, level, row.internalFormat, width, height, 0, imageSize, data);
    else if (target == GL_TEXTURE_3D)
    {
        if (glTexImage3D != nullptr)
            glTexImage3D(callTarget, level, internalFormat, width, height, depth, 0, row.format, row.type, data);
    }
    else
        glTexImage2D(callTarget, level, internalFormat, width, height, 0, row.format, row.type, data);
}

// Replaces part of a level that already has storage; it does not allocate. The offsets are in
// texels. Unsupported volume targets are refused before the bind, as in UploadTextureLevel.
void ApiGLES::UploadTextureRegion(GLuint texture, GLenum target, uint32_t format, int level, GLint x, GLint y, GLint z, GLsizei width,
    GLsizei height, GLsizei depth, GLsizei imageSize, const void* data)
{
    if (!IsVolumeTargetSupported(target))
        return;
    ScopedTextureBind bind(*this, texture, target);
    const FormatRowGLES& row = m_Translation->GetFormatRow(format);
    if (IsCompressedFormat(format))
        glCompressedTexSubImage2D(target, level, x, y, width, height, row.internalFormat, imageSize, data);
    else if (target == GL_TEXTURE_3D)
    {
        if (glTexSubImage3D != nullptr)
            glTexSubImage3D(target, level, x, y, z, width, height, depth, row.format, row.type, data);
    }
    else
        glTexSubImage2D(target, level, x, y, width, height, row.format, row.type, data);
}

// Copies on the GPU without framebuffers or binds. Layers are consecutive z positions counted from
// each side's start, and mips count up from each side's own first level. Without support it
// returns silently, so callers needing the copy must check the cap first.
void ApiGLES::CopyTextureImage(const TextureCopyGLES& src, const TextureCopyGLES& dst, GLsizei width, GLsizei height, GLsizei depth,
    int layerCount, int mipCount)
{
    if (GetGraphicsCaps().copyTextureSupport == 0 || glCopyImageSubData == nullptr)
        return;
    for (int layer = 0; layer < layerCount; ++layer)
    {
        for (int mip = 0; mip < mipCount; ++mip)
        {
            // Depth shrinks per level for 3-D textures alone; array layers keep their count at
            // each level. Width and height stop at 1, so a width of 4 goes 4, 2, 1, 1.
            const GLsizei mipDepth = dst.target == GL_TEXTURE_3D ? std::max(depth >> mip, 1) : depth;
            glCopyImageSubData(src.name, src.target, src.mip + mip, src.x, src.y, src.z + layer, dst.name, dst.target, dst.mip + mip, dst.x, dst.y,
                dst.z + layer, std::max(width >> mip, 1), std::max(height >> mip, 1), mipDepth);
        }
    }
}

// Level 0 must have its contents before this call, as the other levels are computed from it.
void ApiGLES::GenerateMipmaps(GLuint texture, GLenum target)
{
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return;
    ScopedTextureBind bind(*this, texture, target);
    glGenerateMipmap(target);
}

// The texture becomes a view of the buffer's data and holds no copy, so later writes to the buffer
// show up in it.
void ApiGLES::TextureBuffer(GLuint texture, uint32_t format, GLuint buffer)
{
    if (glTexBuffer == nullptr)
        return;
    ScopedTextureBind bind(*this, texture, GL_TEXTURE_BUFFER);
    glTexBuffer(GL_TEXTURE_BUFFER, m_Translation->GetFormatRow(format).internalFormat, buffer);
}

// Acts on the texture bound to the target on the active unit, and does nothing when the extension
// is missing.
void ApiGLES::TexPageCommitment(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height, GLsizei depth, bool commit)
{
    if (glTexPageCommitment != nullptr)
        glTexPageCommitment(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

// Acts on the bound texture. A source outside 0 to 5 reads as red. The channels are set one at a
// time because ES lacks the call that sets all four.
void ApiGLES::SetTextureSwizzle(GLenum target, int r, int g, int b, int a)
{
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    const int sources[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        glTexParameteri(target, names[i], GLint(kSwizzleSources[sources[i] >= 0 && sources[i] < 6 ? sources[i] : 0]));
}

namespace
{
    // Mirror-once becomes mirrored repeat when the hardware lacks it, and unknown modes become
    // plain repeat.
    GLenum WrapMode(int mode, bool mirrorOnce)
    {
        if (mode == 3 && !mirrorOnce)
            mode = 2;
        return kWrapModes[mode >= 0 && mode < 4 ? mode : 0];
    }

    // Magnification has no mipmap variants, so each non-zero filter value means linear.
    GLenum MagFilter(int filter)
    {
        return filter == 0 ? GL_NEAREST : GL_LINEAR;
    }
}

// Writes the sampler settings into the texture bound to the target, so the caller binds it first.
// Multisample textures have no such state and are skipped.
void ApiGLES::ApplySamplerToTexture(uint32_t format, GLenum target, const SamplerSettingsGLES& settings, int srgbDecode)
{
    if (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool external = target == GL_TEXTURE_EXTERNAL_OES;
    // GL accepts clamp to edge as the single wrap mode for external textures, so the requested
    // modes are ignored for them.
    const GLenum wrapS = external ? GL_CLAMP_TO_EDGE : WrapMode(settings.wrapS, caps.gles.hasMirrorOnce);
    const GLenum wrapT = external ? GL_CLAMP_TO_EDGE : WrapMode(settings.wrapT, caps.gles.hasMirrorOnce);
    const GLenum wrapR = external ? GL_CLAMP_TO_EDGE : WrapMode(settings.wrapR, caps.gles.hasMirrorOnce);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(wrapS));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(wrapT));
    // The R coordinate exists just where 3-D textures do; elsewhere the parameter would be an
    // error.
    if (caps.gles.has3DTextures)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GLint(wrapR));

    int filter = settings.filter;
    // Linear filtering on a float format that cannot be filtered makes the texture incomplete, so
    // it drops to nearest.
    if (IsFloatFormat(format) && !caps.IsFormatSupported(format, kFormatUsageLinear))
        filter = 0;
    const GLenum mag = MagFilter(filter);
    GLenum min = mag;
    // The mipmap variants are used just when a chain exists, since they would make a one-level
    // texture incomplete. Filter 1 blends within the nearest level, and 2 also blends between two
    // levels.
    if (!external && settings.hasMipmaps)
        min = filter == 0 ? GL_NEAREST_MIPMAP_NEAREST : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(mag));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(min));

    // An anisotropy of 0 leaves the parameter alone; larger values are cut to the device's limit.
    if (settings.anisotropy > 0 && caps.hasAnisotropicFilter)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(settings.anisotropy, caps.maxAnisotropy));
    // Only desktop GL has a per-texture level-of-detail bias.
    if (caps.gles.isDesktopLevel && glTexParameterf != nullptr)
        glTexParameterf(target, kGLTextureLodBias, settings.mipBias);
    // Plain ES 2 has no compare mode, so it needs the shadow sampler extension there.
    if (caps.gles.isNotES2 || caps.gles.hasShadowSamplers)
    {
        // 1 turns comparison off and 0 turns it on with less-or-equal. Other values keep what the
        // texture already had.
        if (settings.compareMode == 1)
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        else if (settings.compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    // Values besides 0 and 1 leave the texture's decode setting as it is.
    if (caps.gles.hasSRGBDecode && (srgbDecode == 0 || srgbDecode == 1))
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, srgbDecode == 1 ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

// Builds a sampler object, whose settings replace the texture's own while it is bound to a unit.
// It follows the same wrap and anisotropy rules as ApplySamplerToTexture. A return of 0 means
// sampler objects are unavailable.
GLuint ApiGLES::CreateSampler(GLenum target, int filter, int wrapS, int wrapT, int wrapR, int anisotropy, bool keepDecode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    if (glGenSamplers == nullptr || glSamplerParameteri == nullptr)
        return 0;
    glGenSamplers(1, &sampler);
    const bool external = target == GL_TEXTURE_EXTERNAL_OES;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(external ? GL_CLAMP_TO_EDGE : WrapMode(wrapS, caps.gles.hasMirrorOnce)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(external ? GL_CLAMP_TO_EDGE : WrapMode(wrapT, caps.gles.hasMirrorOnce)));
    if (caps.gles.has3DTextures)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(external ? GL_CLAMP_TO_EDGE : WrapMode(wrapR, caps.gles.hasMirrorOnce)));
    const GLenum mag = MagFilter(filter);
    GLenum min = mag;
    if (!external && filter == 3)
        min = GL_NEAREST_MIPMAP_NEAREST;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(mag));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(min));
    if (anisotropy > 0 && caps.hasAnisotropicFilter)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
    // Decoding is GL's default, so keeping it needs no call. Otherwise shaders read the stored
    // sRGB values unconverted.
    if (!keepDecode && caps.gles.hasSRGBDecode)
        glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return sampler;
}

void ApiGLES::DeleteSampler(GLuint& sampler)
{
    if (sampler == 0 || sampler == kDeletedGLName)
        return;
    if (glDeleteSamplers != nullptr)
        glDeleteSamplers(1, &sampler);
    // The caller's variable is marked even when the delete entry point is missing, so the name is
    // not used again.
    sampler = kDeletedGLName;
}

GLenum ApiGLES::QueryTextureTarget(int dimension, GLuint)
{
    // A dimension lists no targets besides its standard one, so there is nothing to probe:
    // the standard target is the answer.
    if (dimension < kFirstTextureDimension || dimension > kLastTextureDimension || CandidateCount(dimension) < 1)
        return 0;
    return Candidate(dimension, 0);
}

// Without the entry point the answer is true, so only false is a firm result. GL also answers
// false for a name that was generated but not yet bound.
bool ApiGLES::IsTexture(GLuint texture) const
{
    return glIsTexture == nullptr || glIsTexture(texture) == GL_TRUE;
}

// BindBuffer returns the GL enum for the target, which the upload then uses. The new buffer stays
// bound there. Null data reserves the size with undefined contents.
GLuint ApiGLES::CreateBuffer(BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    const GLenum glTarget = BindBuffer(buffer, target);
    glBufferData(glTarget, size, data, usage);
    return buffer;
}

// Replaces the buffer's whole store, so its size and usage may change and the old contents are
// lost.
void ApiGLES::BufferData(GLuint buffer, BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage)
{
    glBufferData(BindBuffer(buffer, target), size, data, usage);
}

// Writes into the existing store, so offset plus size must stay within the size last given to
// BufferData or CreateBuffer.
void ApiGLES::BufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size, const void* data)
{
    glBufferSubData(BindBuffer(buffer, target), offset, size, data);
}

// Returns null when mapping is unavailable or GL refuses the range, so callers must test the
// pointer. Each successful map needs an UnmapBuffer before GL may use the buffer normally again.
void* ApiGLES::MapBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    const GLenum glTarget = BindBuffer(buffer, target);
    return glMapBufferRange != nullptr ? glMapBufferRange(glTarget, offset, length, access) : nullptr;
}

// GL_FALSE can mean that the entry point is missing or that GL lost the contents while mapped; in
// the second case the data must be written again.
GLboolean ApiGLES::UnmapBuffer(GLuint buffer, BufferTargetGLES target)
{
    const GLenum glTarget = BindBuffer(buffer, target);
    return glUnmapBuffer != nullptr ? glUnmapBuffer(glTarget) : GL_FALSE;
}

// The offset counts from the start of the mapped range, not of the buffer. The range must have
// been mapped with the explicit flush bit.
void ApiGLES::FlushMappedBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length)
{
    const GLenum glTarget = BindBuffer(buffer, target);
    if (glFlushMappedBufferRange != nullptr)
        glFlushMappedBufferRange(glTarget, offset, length);
}

// Uses the two copy targets, so bindings such as the vertex or index buffer are left alone. If
// both names are the same buffer, the ranges must not overlap.
void ApiGLES::CopyBufferSubData(GLuint src, GLuint dst, GLintptr srcOffset, GLintptr dstOffset, GLsizeiptr size)
{
    BindBuffer(dst, kBufferTargetCopyWrite);
    BindBuffer(src, kBufferTargetCopyRead);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, srcOffset, dstOffset, size);
}

void ApiGLES::ClearBuffer(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size)
{
    // The old bytes are invalidated because the whole range is overwritten, which spares GL from
    // keeping them. If mapping fails, the buffer is left unchanged and nothing is reported.
    if (void* bytes = MapBufferRange(buffer, target, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT))
    {
        MemoryClear(bytes, size);
        UnmapBuffer(buffer, target);
    }
}
