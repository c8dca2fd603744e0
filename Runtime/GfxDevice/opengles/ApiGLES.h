#pragma once
// The OpenGL ES back end's one way to call GL: a table of entry points looked up by name for
// the context level in use, the bindings it mirrors, and the operations on GL objects. One per
// device, used only on the thread that drives its context; a process-wide pointer names the
// current one for code without a device at hand.
//
// Sections: entry points and start-up (ApiGLES.cpp, ApiGLESLoad.cpp); state caches
// (ApiGLESState.cpp); object operations (ApiGLESObjects.cpp).

// The extension prototypes give the slots their types; nothing here links a GL function.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/opengles/ApiGLESCaches.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"

#include <cstdint>
#include <thread>
#include <type_traits>

class TranslateGLES;
struct GraphicsCaps;
class ApiGLES;

// An opaque context handle; kNoGLContext marks none.
using GLContextHandle = uintptr_t;
constexpr GLContextHandle kNoGLContext = GLContextHandle(0xDEADDEADDEADDEADull);

// The platform's current context of the calling thread, or kNoGLContext.
GLContextHandle GetCurrentGLContext();

// The driver's extension names (views into driver text) through the three query functions of
// the current context: the indexed list when indexed (ES 3 and desktop), else the one string
// split; empty with "-no-extensions". For callers before any ApiGLES exists too.
void ReadGLExtensionList(decltype(&::glGetString) getString, decltype(&::glGetIntegerv) getIntegerv,
    decltype(&::glGetStringi) getStringi, bool indexed, GLExtensionList& list);
bool GLExtensionListHasName(const GLExtensionList& list, const char* name);

// Slots of the unconditional list that only desktop GL has (an ES context leaves them null).
bool IsDesktopOnlyGLEntryPoint(const char* name);

// The address of a GL function by its exact name in the program's own symbols, or null. Safe
// from any thread.
void* GetGLProcAddress(const char* name);

// The per-context objects the default-state reset binds: the context's default framebuffer and
// its own vertex array object (made again when it is gone). Kept by the framebuffer code.
class ContextMapGLES
{
public:
    virtual ~ContextMapGLES() = default;
    virtual GLObjectRef GetDefaultFramebuffer(GLContextHandle context) = 0;
    virtual GLObjectRef GetDefaultVertexArray(ApiGLES& api, GLContextHandle context) = 0;
};

// What DebugMessage is handed: the device keeps a pointer to it.
struct DebugMessageRelayGLES
{
    ApiGLES* api;
};
void DebugMessage(const DebugMessageRelayGLES* relay, const char* text);

// Debug-label object kinds.
enum LabelObjectGLES
{
    kLabelBuffer, kLabelShader, kLabelProgram, kLabelVertexArray, kLabelQuery,
    kLabelTransformFeedback, kLabelSampler, kLabelTexture, kLabelRenderbuffer, kLabelFramebuffer,
    kLabelObjectCount
};

// The bound framebuffer's bit counts; the multisample and coverage fields are 0 without them.
struct FramebufferBitsGLES
{
    int red, green, blue, alpha, depth, stencil;
    int samples, sampleBuffers;
    int coverageSamples, coverageBuffers;
};

// The GL entry points: every slot null until loaded, and null when the driver lacks it.
struct GLFunctionTable
{
#define GLES_ENTRY(name) decltype(&::name) name = nullptr;
#define GLES_ENTRY_TYPED(name, type) std::type_identity_t<type>* name = nullptr;
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED
};

class ApiGLES : public GLFunctionTable
{
public:
    ApiGLES();
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // --- Entry points and start-up ---
    // Render thread, context current: loads the table for the level, reads the extensions,
    // fills the capability record (level clamped there) and the translation tables, becomes
    // the current ApiGLES.
    void Init(ContextLevelGLES level);
    // glGetString, glGetIntegerv and glGetStringi only.
    void LoadQueryEntryPoints();
    void Load(ContextLevelGLES level);
    // The driver's extension names for the level (views into driver text); empty with
    // "-no-extensions".
    void GetExtensionList(GLExtensionList& list) const;
    // True when the driver lists exactly name (false with "-no-extensions").
    bool QueryExtension(const char* name) const;
    // glGetString(GL_VENDOR + n): 0 vendor, 1 renderer, 2 version, 3 extensions.
    const char* GetString(int n) const;
    // 0 glFlush, 1 glFinish, others nothing.
    void Submit(int kind) const;

    GLContextHandle GetContext() const { return m_Context; }
    // False (nothing stored) for kNoGLContext.
    bool SetContext(GLContextHandle context);
    std::thread::id GetOwningThread() const { return m_OwningThread; }

    // Through the KHR or the EXT label entry points; nothing without debug labels.
    void ObjectLabel(LabelObjectGLES type, GLuint name, const char* text) const;
    void GetObjectLabel(LabelObjectGLES type, GLuint name, GLsizei bufferSize, GLsizei* lengthOut, char* textOut) const;
    const DebugMessageRelayGLES* GetDebugMessageRelay() const { return &m_DebugRelay; }

    // True when no GL error was pending; else each pending error (at most 11) is logged as
    // an assert record at file and line, with message in front when not null.
    bool CheckErrors(const char* message, const char* file, int line) const;

    const TranslateGLES& GetTranslation() const { return *m_Translation; }
    // The translation tables for a capability record and level (Init does it).
    void InitTranslation(const GraphicsCaps& caps, ContextLevelGLES level);

    // --- State caches (ApiGLESState.cpp) ---
    // A call whose effect the cache already shows is skipped while the cache switch is on
    // (framebuffer and stencil bindings are always filtered).
    void SetCachesEnabled(bool enabled) { m_CachesEnabled = enabled; }
    bool AreCachesEnabled() const { return m_CachesEnabled; }
    const ApiGLESCaches& GetCaches() const { return m_Caches; }

    void UseProgram(GLuint program, bool hasTessellation);
    // Names 0 and kDeletedGLName are ignored; the name becomes kDeletedGLName.
    void DeleteProgram(GLuint& program);

    GLObjectRef GenFramebuffer();
    void BindFramebuffer(FramebufferTargetGLES target, GLuint name, GLContextHandle context);
    GLObjectRef GetFramebufferBinding(FramebufferTargetGLES target) const { return m_Caches.framebuffers[target]; }
    // A bound framebuffer is replaced by the fallback first (by 0 when it is the fallback).
    void DeleteFramebuffer(GLObjectRef& framebuffer, GLuint fallbackName, GLContextHandle fallbackContext);

    void Enable(EnableBitGLES bit);
    void Disable(EnableBitGLES bit);
    bool IsEnabled(EnableBitGLES bit) const { return (m_Caches.enableBits & (1u << bit)) != 0; }

    // Returns the GL target used (the capability record may bind every buffer to one target).
    GLenum BindBuffer(GLuint buffer, BufferTargetGLES target);
    void BindElementArrayBuffer(GLuint buffer);
    void BindUniformBuffer(int index, GLuint buffer);
    void BindUniformBufferRange(int index, GLuint buffer, GLintptr offset, GLsizeiptr size);
    void BindShaderStorageBuffer(int index, GLuint buffer);
    void BindAtomicCounterBuffer(int index, GLuint buffer);
    // Unbinds the buffer from every cached binding first.
    void DeleteBuffer(GLuint& buffer);
    // True once after the element array binding (vertex array state) changed; clears the mark.
    bool TakeVertexInputChanged();

    GLObjectRef GenVertexArray();
    void BindVertexArray(GLuint name, GLContextHandle context);
    bool IsVertexArray(GLuint name, GLContextHandle context) const;
    // stride 0: the array is off and a constant value is sent instead (by format and offset).
    void SetVertexAttrib(int index, GLuint buffer, int format, int dimension, uint32_t stride, uint64_t offset);
    void DisableVertexAttrib(int index);
    void SetPatchVertices(int count);
    // The record is compared by identity: state records are made once and shared.
    void SetStencilState(const StencilStateGLES* state, int reference);
    // 0 off, 1 front faces, 2 back faces.
    void SetCullMode(CullMode mode);
    void SetWireframe(bool on);
    void SetClipDistances(uint32_t mask);

    void ActiveTexture(int unit);
    void BindTexture(int unit, GLuint name, GLenum target);
    void BindTextureOnActiveUnit(GLuint name, GLenum target);
    // Before a texture is deleted; the active unit is made active again afterwards.
    void UnbindTextureEverywhere(GLuint name);
    void BindSampler(int unit, GLuint sampler);

    // GL and the caches into one known state (start-up, context switch, invalidated state).
    // contextMap may be null: no default framebuffer or vertex array object.
    void ResetState(ContextMapGLES* contextMap);

    // --- Object operations (ApiGLESObjects.cpp) ---
    // Shader stages: 0 vertex, 1 tessellation control, 2 tessellation evaluation, 3 geometry,
    // 4 fragment, 5 compute.
    GLuint CreateShader(int stage, const char* source);
    // False when compilation failed: the log is printed, the shader deleted (kDeletedGLName).
    bool CheckShader(GLuint& shader);
    void DeleteShader(GLuint& shader);
    GLuint CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment);
    GLuint CreateComputeProgram(GLuint compute);
    void LinkProgram(GLuint program);
    // False when linking failed: the log is logged, the program deleted.
    bool CheckProgram(GLuint& program);
    void DetachShaders(GLuint program, GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment);

    // Topologies: 0 triangles, 1 strip, 2 quads (none), 3 lines, 4 line strip, 5 points. Every
    // draw but the indirect ones uses patches while a tessellation program is in use.
    void DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances);
    // indexSize 4: 32-bit indices, else 16-bit; indexOffset in bytes.
    void DrawElements(int topology, uintptr_t indexOffset, GLsizei count, GLint baseVertex, GLsizei instances, int indexSize);
    void DrawArraysIndirect(int topology, GLuint buffer, uintptr_t offset);
    void DrawElementsIndirect(int topology, GLuint buffer, uintptr_t offset, int indexSize);
    void Dispatch(GLuint x, GLuint y, GLuint z);
    void DispatchIndirect(GLuint buffer, GLintptr offset);

    // mask: GL clear bits; nothing for 0.
    void Clear(GLbitfield mask, const float color[4], bool alphaOnly, float depth, GLint stencil);

    struct RectGLES
    {
        GLint x, y, width, height;
    };
    // Mask kinds: 0 colour, 1 depth, 2 stencil, 3 colour and depth. Read buffer index: 0 none,
    // 1 leave alone, 2 back, 3-10 colour attachments 0-7. Bindings are restored afterwards.
    void Blit(GLObjectRef src, int readBufferIndex, GLObjectRef dst, GLObjectRef intermediate, RectGLES srcRect, RectGLES dstRect, int maskKind);
    void BlitFramebuffer(GLObjectRef src, int readBufferIndex, GLObjectRef dst, GLint width, GLint height, int maskKind);
    void DrawBuffers(GLsizei count, const GLenum* buffers);
    struct AttachmentGLES
    {
        GLenum target;
        GLint type;
        GLint name;
    };
    AttachmentGLES GetAttachment(GLObjectRef framebuffer, GLenum attachment);
    GLuint CreateRenderbuffer(int samples, uint32_t format, GLsizei width, GLsizei height);
    void DeleteRenderbuffer(GLuint& renderbuffer);

    GLuint GenTexture();
    void DeleteTexture(GLuint& texture);
    // Allocates the levels of a bound-and-restored texture; returns the mip count used.
    int CreateTexture(GLuint texture, GLenum target, uint32_t format, int mipCount, int samples, GLsizei width, GLsizei height, GLsizei depth);
    // False (nothing made, error logged) when the size is not a multiple of the format's tiles.
    bool CreateSparseTexture(GLenum target, int mipCount, uint32_t format, GLsizei width, GLsizei height, int* tileWidthOut,
        int* tileHeightOut, int* sparseLevelsOut);
    void UploadTextureLevel(GLuint texture, GLenum target, int faceOrLayer, uint32_t format, int level, GLsizei width, GLsizei height,
        GLsizei depth, GLsizei imageSize, const void* data);
    void UploadTextureRegion(GLuint texture, GLenum target, uint32_t format, int level, GLint x, GLint y, GLint z, GLsizei width,
        GLsizei height, GLsizei depth, GLsizei imageSize, const void* data);
    struct TextureCopyGLES
    {
        GLuint name;
        GLenum target;
        int mip;
        GLint x, y, z;
    };
    // Every layer and mip of the region, halving per mip; nothing without image copies.
    void CopyTextureImage(const TextureCopyGLES& src, const TextureCopyGLES& dst, GLsizei width, GLsizei height, GLsizei depth,
        int layerCount, int mipCount);
    void GenerateMipmaps(GLuint texture, GLenum target);
    void TextureBuffer(GLuint texture, uint32_t format, GLuint buffer);
    void TexPageCommitment(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height, GLsizei depth, bool commit);
    // Sources: 0 red, 1 green, 2 blue, 3 alpha, 4 zero, 5 one.
    void SetTextureSwizzle(GLenum target, int r, int g, int b, int a);
    struct SamplerSettingsGLES
    {
        int filter; // 0 point, 1 bilinear, 2 trilinear
        int wrapS, wrapT, wrapR; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
        int anisotropy;
        float mipBias;
        bool hasMipmaps;
        int compareMode; // 0 against the reference, 1 none, others leave GL alone
    };
    // On the texture bound at target; format chooses point filtering for unfilterable floats.
    void ApplySamplerToTexture(uint32_t format, GLenum target, const SamplerSettingsGLES& settings, int srgbDecode);
    GLuint CreateSampler(GLenum target, int filter, int wrapS, int wrapT, int wrapR, int anisotropy, bool keepDecode);
    void DeleteSampler(GLuint& sampler);
    // The GL target of a texture name made outside the engine, for a dimension of 2-7.
    GLenum QueryTextureTarget(int dimension, GLuint texture);
    // Whether the name is a texture of this context's share group (true without the entry point:
    // nothing to ask).
    bool IsTexture(GLuint texture) const;

    // Buffers bind through BindBuffer, which may change the target.
    GLuint CreateBuffer(BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage);
    void BufferData(GLuint buffer, BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage);
    void BufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size, const void* data);
    void* MapBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length, GLbitfield access);
    GLboolean UnmapBuffer(GLuint buffer, BufferTargetGLES target);
    void FlushMappedBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length);
    void CopyBufferSubData(GLuint src, GLuint dst, GLintptr srcOffset, GLintptr dstOffset, GLsizeiptr size);
    // Zero bytes over the range (through a mapping).
    void ClearBuffer(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size);
    FramebufferBitsGLES GetFramebufferBits() const;
    // glGetInternalformativ(target, internalFormat, GL_SAMPLES); 0 without the query.
    int GetMaxSamples(GLenum target, GLenum internalFormat) const;
    // One glGetIntegerv value (0 without the entry point).
    GLint GetInteger(GLenum name) const;

private:
    void InstallArrayBufferRebind();
    // The rebinding workaround's remembered array buffer back to 0 (when installed).
    void ForgetRebindArrayBuffer();

    TranslateGLES* m_Translation;
    DebugMessageRelayGLES m_DebugRelay;
    GLContextHandle m_Context = kNoGLContext;
    std::thread::id m_OwningThread;
    // glBindFramebuffer / glBindVertexArray argument: another context's object is refused.
    GLuint NameForCurrentContext(GLuint name, GLContextHandle context) const;
    void SetEnableBit(EnableBitGLES bit, bool on);

    ApiGLESCaches m_Caches;
    bool m_CachesEnabled = false;
    bool m_VertexInputChanged = false;
};

// The ApiGLES that Init made current last (null before).
ApiGLES* GetCurrentApiGLES();
void SetCurrentApiGLES(ApiGLES* api);
