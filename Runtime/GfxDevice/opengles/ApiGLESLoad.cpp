// Entry-point loading: the program's own symbols for core names, the platform's lookup for a
// suffixed name whose extension the driver lists.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace
{
    // One past the last real extension, so it must be tested for before a value is handed to
    // HasExtension.
    constexpr GLExtension kNoExtension = kGLExtensionCount;

    void* OpenProgramSymbols()
    {
        // A null path gives a handle to the running program and the libraries loaded with it, not
        // to a particular GL library. The static is initialised once, even with several threads,
        // and the handle is kept for the life of the process.
        static void* handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
        return handle;
    }

    // A suffixed name is taken from the platform only when its extension is listed: the
    // platform's lookup answers every name, invented ones included.
    void* LookupExtensionFunction(const char* name, GLExtension extension)
    {
        // The program's symbols come first and need no listed extension, so a filled slot does not
        // by itself prove that the driver lists the extension. Callers that depend on the
        // extension have to ask HasExtension.
        if (void* address = GetGLProcAddress(name))
            return address;
        // The order of the two tests matters: kNoExtension stops here and never reaches
        // HasExtension. Without an extension, a name can only come from the program's symbols.
        if (extension == kNoExtension || !HasExtension(extension))
            return nullptr;
        const GfxDevicePlatformHooks& calls = GetGfxDevicePlatformHooks();
        // The platform may supply no lookup hook, in which case the name counts as not found.
        return calls.glProcAddress != nullptr ? calls.glProcAddress(name) : nullptr;
    }

    // Writes the slot whatever it held, so a name that is not found leaves it null. Fill relies on
    // this: null means that a fallback may still be tried.
    template<typename Slot>
    void Load(Slot& slot, const char* name)
    {
        slot = reinterpret_cast<Slot>(GetGLProcAddress(name));
    }

    // Only into an empty slot, and a name not found leaves it as it is.
    template<typename Slot>
    void Fill(Slot& slot, const char* name, GLExtension extension = kNoExtension)
    {
        // The first name found wins, so the order of Fill calls for one slot is their order of
        // preference.
        if (slot != nullptr)
            return;
        if (void* address = LookupExtensionFunction(name, extension))
            slot = reinterpret_cast<Slot>(address);
    }

    // Over whatever the slot holds, when the name is found.
    template<typename Slot>
    void Replace(Slot& slot, const char* name, GLExtension extension)
    {
        // Unlike Load, a miss here keeps the function already in the slot.
        if (void* address = LookupExtensionFunction(name, extension))
            slot = reinterpret_cast<Slot>(address);
    }
}

// Tells a caller which null slots are acceptable on an ES driver. The match is on the whole name:
// glDrawBuffer is in the list, but glDrawBuffers is not and stays required.
bool IsDesktopOnlyGLEntryPoint(const char* name)
{
    static const char* const kNames[] = {"glFramebufferTexture3D", "glTexImage2DMultisample", "glGetQueryObjectui64v", "glDrawBuffer",
        "glPolygonMode", "glClearDepth", "glGetTextureParameteriv", "glGetTextureLevelParameteriv"};
    for (const char* desktop : kNames)
        if (std::strcmp(desktop, name) == 0)
            return true;
    return false;
}

void* GetGLProcAddress(const char* name)
{
    void* handle = OpenProgramSymbols();
    // A null name gives null instead of reaching dlsym, so callers need to test only the result.
    return handle != nullptr && name != nullptr ? dlsym(handle, name) : nullptr;
}

// Rows are found by position, so they must stay in the order of ContextLevelGLES, and a level
// inserted in the enum needs its row at the same place. The reference is to static data and stays
// valid.
const ContextLevelDescriptor& GetLevelDescriptor(ContextLevelGLES level)
{
    static const ContextLevelDescriptor kLevels[kContextLevelCount] = {
        {2, 0, 0x000E3u}, // no level: read as level 1
        {2, 0, 0x000E3u},
        {3, 0, 0x00EEBu},
        {3, 1, 0x10CEEBu},
        {3, 1, 0x10CEEBu},
        {3, 2, 0x10CEEBu},
        {3, 2, 0x01EFFu},
        {3, 3, 0x01EFFu},
        {4, 0, 0x01EFFu},
        {4, 1, 0x133EFFu},
        {4, 2, 0x133EFFu},
        {4, 3, 0x13FEFFu},
        {4, 4, 0x13FEFFu},
        {4, 5, 0x13FEFFu},
    };
    // A value at or past kContextLevelCount falls back to row 0, which has the same contents as
    // row 1, so a bad level reads as version 2.0 and never indexes outside the table.
    return kLevels[level < kContextLevelCount ? level : kContextLevelNone];
}

// These three are enough to read the version and extension strings, which have to be known before
// Load can choose between names. The :: is needed because the member Load hides the file's
// template of the same name.
void ApiGLES::LoadQueryEntryPoints()
{
    ::Load(glGetString, "glGetString");
    ::Load(glGetIntegerv, "glGetIntegerv");
    ::Load(glGetStringi, "glGetStringi");
}

// Works in two passes: core names overwrite their slots first, then extension names fill those
// still empty. Reversing them would let a core name that is not found wipe out a working extension
// function. HasExtension must already give valid answers when this runs.
void ApiGLES::Load(ContextLevelGLES level)
{
// The slot and the symbol share one spelling, so an entry in the list cannot be loaded under the
// wrong name.
#define GLES_ENTRY(name) ::Load(name, #name);
#define GLES_ENTRY_TYPED(name, type) ::Load(name, #name);
#define GLES_UNCONDITIONAL_ONLY
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_UNCONDITIONAL_ONLY
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED

    // Done before the KHR and NV variants further down, which then find the slot taken and leave
    // the core function in place.
    if (level == kContextLevelES32)
        ::Load(glBlendBarrier, "glBlendBarrier");
    if (HasExtension(kGL_ARB_draw_buffers_blend))
    {
        // The slot carries the core name whichever function fills it, so callers use one slot and
        // need not know about the suffix.
        Fill(glBlendFuncSeparatei, "glBlendFuncSeparateiARB", kGL_ARB_draw_buffers_blend);
        Fill(glBlendEquationi, "glBlendEquationiARB", kGL_ARB_draw_buffers_blend);
        Fill(glBlendEquationSeparatei, "glBlendEquationSeparateiARB", kGL_ARB_draw_buffers_blend);
    }
    // Over the core function, but only when the extension is listed: a lookup may answer a
    // stub for a name the driver does not implement.
    if (HasExtension(kGL_EXT_multisampled_render_to_texture))
        Replace(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT", kGL_EXT_multisampled_render_to_texture);
    // When both extensions are listed, EXT is kept, because the IMG line finds the slot filled.
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT", kGL_EXT_multisampled_render_to_texture);
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG", kGL_IMG_multisampled_render_to_texture);
    // This and the two lines below matter only if neither the core function nor the EXT one was
    // found. They are tried in the order IMG, APPLE, NV.
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG", kGL_IMG_multisampled_render_to_texture);
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE", kGL_APPLE_framebuffer_multisample);
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV", kGL_NV_framebuffer_multisample);
    Fill(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE", kGL_APPLE_framebuffer_multisample);

    // The range runs from ES 3.2 through the desktop levels, where these functions have no suffix.
    // No extension is passed, so only the program's symbols are searched and a slot may stay null.
    if (IsLevelBetween(level, kContextLevelES32, kContextLevelGL45))
    {
        Fill(glDebugMessageControl, "glDebugMessageControl");
        Fill(glDebugMessageCallback, "glDebugMessageCallback");
        Fill(glDebugMessageInsert, "glDebugMessageInsert");
        Fill(glObjectLabel, "glObjectLabel");
        Fill(glGetObjectLabel, "glGetObjectLabel");
        Fill(glPushDebugGroup, "glPushDebugGroup");
        Fill(glPopDebugGroup, "glPopDebugGroup");
    }
    else
    {
        // Below ES 3.2 the same functions carry the KHR suffix. At ES 3.0, for example, an empty
        // glObjectLabel slot receives glObjectLabelKHR, and callers still go through
        // glObjectLabel.
        Fill(glDebugMessageControl, "glDebugMessageControlKHR", kGL_KHR_debug);
        Fill(glDebugMessageCallback, "glDebugMessageCallbackKHR", kGL_KHR_debug);
        Fill(glDebugMessageInsert, "glDebugMessageInsertKHR", kGL_KHR_debug);
        Fill(glObjectLabel, "glObjectLabelKHR", kGL_KHR_debug);
        Fill(glGetObjectLabel, "glGetObjectLabelKHR", kGL_KHR_debug);
        Fill(glPushDebugGroup, "glPushDebugGroupKHR", kGL_KHR_debug);
        Fill(glPopDebugGroup, "glPopDebugGroupKHR", kGL_KHR_debug);
    }
    Fill(glPushGroupMarkerEXT, "glPushGroupMarkerEXT", kGL_EXT_debug_marker);
    Fill(glPopGroupMarkerEXT, "glPopGroupMarkerEXT", kGL_EXT_debug_marker);
    Fill(glLabelObjectEXT, "glLabelObjectEXT", kGL_EXT_debug_label);
    Fill(glGetObjectLabelEXT, "glGetObjectLabelEXT", kGL_EXT_debug_label);
    // Query functions that the core pass found are kept, so the EXT names count only where the
    // core ones are absent.
    Fill(glGenQueries, "glGenQueriesEXT", kGL_EXT_disjoint_timer_query);
    Fill(glDeleteQueries, "glDeleteQueriesEXT", kGL_EXT_disjoint_timer_query);
    Fill(glBeginQuery, "glBeginQueryEXT", kGL_EXT_disjoint_timer_query);
    Fill(glEndQuery, "glEndQueryEXT", kGL_EXT_disjoint_timer_query);
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT", kGL_EXT_disjoint_timer_query);
    // Second choice for the 64-bit result, used when the EXT name gave nothing.
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vNV", kGL_NV_timer_query);

    if (level == kContextLevelES32 || IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45))
        Fill(glTexBuffer, "glTexBuffer");
    // ES 3.1 has buffer textures only as an extension, hence the suffixed name. At ES 3.0 neither
    // branch runs and the slot keeps what it had.
    if (level == kContextLevelES31 || level == kContextLevelES31AEP)
        Fill(glTexBuffer, "glTexBufferEXT", kGL_EXT_texture_buffer);
    // Only one branch runs. If the first listed extension yields no function, the later ones are
    // not tried, unlike a plain series of Fill calls.
    if (IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45))
        Fill(glTextureView, "glTextureView");
    else if (HasExtension(kGL_ARB_texture_view))
        Fill(glTextureView, "glTextureView", kGL_ARB_texture_view);
    else if (HasExtension(kGL_OES_texture_view))
        Fill(glTextureView, "glTextureViewOES", kGL_OES_texture_view);
    else if (HasExtension(kGL_EXT_texture_view))
        Fill(glTextureView, "glTextureViewEXT", kGL_EXT_texture_view);

    if (HasExtension(kGL_OES_texture_3D))
    {
        Fill(glTexImage3D, "glTexImage3DOES", kGL_OES_texture_3D);
        Fill(glTexSubImage3D, "glTexSubImage3DOES", kGL_OES_texture_3D);
    }
    // The outer test does more than save calls: without it, Fill could take a suffixed symbol that
    // the program exports although the driver does not list the extension.
    if (HasExtension(kGL_OES_vertex_array_object))
    {
        Fill(glBindVertexArray, "glBindVertexArrayOES", kGL_OES_vertex_array_object);
        Fill(glDeleteVertexArrays, "glDeleteVertexArraysOES", kGL_OES_vertex_array_object);
        Fill(glGenVertexArrays, "glGenVertexArraysOES", kGL_OES_vertex_array_object);
    }
    if (HasExtension(kGL_EXT_draw_buffers))
        Fill(glDrawBuffers, "glDrawBuffersEXT", kGL_EXT_draw_buffers);
    else if (HasExtension(kGL_NV_draw_buffers))
        Fill(glDrawBuffers, "glDrawBuffersNV", kGL_NV_draw_buffers);
    if (HasExtension(kGL_NV_read_buffer))
        Fill(glReadBuffer, "glReadBufferNV", kGL_NV_read_buffer);
    if (HasExtension(kGL_NV_framebuffer_blit))
        Fill(glBlitFramebuffer, "glBlitFramebufferNV", kGL_NV_framebuffer_blit);
    // The slot has a different name from the function: glDiscardFramebufferEXT takes the same
    // target, count and attachment list as glInvalidateFramebuffer, so it can be called through
    // the same pointer type.
    if (HasExtension(kGL_EXT_discard_framebuffer))
        Fill(glInvalidateFramebuffer, "glDiscardFramebufferEXT", kGL_EXT_discard_framebuffer);
    if (HasExtension(kGL_EXT_map_buffer_range))
    {
        Fill(glMapBufferRange, "glMapBufferRangeEXT", kGL_EXT_map_buffer_range);
        Fill(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT", kGL_EXT_map_buffer_range);
        // The OES name goes first and needs its own extension for the platform lookup; the EXT
        // name below is used only if this left the slot empty.
        Fill(glUnmapBuffer, "glUnmapBufferOES", kGL_OES_mapbuffer);
        Fill(glUnmapBuffer, "glUnmapBufferEXT", kGL_EXT_map_buffer_range);
    }
    if (HasExtension(kGL_OES_mapbuffer))
    {
        Fill(glMapBufferOES, "glMapBufferOES", kGL_OES_mapbuffer);
        // Covers a driver that lists GL_OES_mapbuffer without GL_EXT_map_buffer_range. When both
        // are listed and the slot was filled above, this does nothing.
        Fill(glUnmapBuffer, "glUnmapBufferOES", kGL_OES_mapbuffer);
    }
    if (HasExtension(kGL_OES_get_program_binary))
    {
        Fill(glGetProgramBinary, "glGetProgramBinaryOES", kGL_OES_get_program_binary);
        Fill(glProgramBinary, "glProgramBinaryOES", kGL_OES_get_program_binary);
    }
    if (HasExtension(kGL_OES_EGL_image))
        Fill(glEGLImageTargetTexture2DOES, "glEGLImageTargetTexture2DOES", kGL_OES_EGL_image);
    // OES is preferred over EXT here, as it is for tessellation and base-vertex draws below. A
    // core function already in the slot outranks both.
    if (HasExtension(kGL_OES_copy_image))
        Fill(glCopyImageSubData, "glCopyImageSubDataOES", kGL_OES_copy_image);
    else if (HasExtension(kGL_EXT_copy_image))
        Fill(glCopyImageSubData, "glCopyImageSubDataEXT", kGL_EXT_copy_image);
    if (HasExtension(kGL_OES_tessellation_shader))
        Fill(glPatchParameteri, "glPatchParameteriOES", kGL_OES_tessellation_shader);
    else if (HasExtension(kGL_EXT_tessellation_shader))
        Fill(glPatchParameteri, "glPatchParameteriEXT", kGL_EXT_tessellation_shader);
    if (HasExtension(kGL_OES_draw_elements_base_vertex))
    {
        // Both draw functions come from the same extension, so the pair is not mixed between OES
        // and EXT.
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES", kGL_OES_draw_elements_base_vertex);
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES", kGL_OES_draw_elements_base_vertex);
    }
    else if (HasExtension(kGL_EXT_draw_elements_base_vertex))
    {
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT", kGL_EXT_draw_elements_base_vertex);
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT", kGL_EXT_draw_elements_base_vertex);
    }
    if (HasExtension(kGL_ARB_sparse_texture))
        Fill(glTexPageCommitment, "glTexPageCommitmentARB", kGL_ARB_sparse_texture);
    else if (HasExtension(kGL_EXT_sparse_texture))
        Fill(glTexPageCommitment, "glTexPageCommitmentEXT", kGL_EXT_sparse_texture);
    if (HasExtension(kGL_EXT_texture_storage))
    {
        Fill(glTexStorage2D, "glTexStorage2DEXT", kGL_EXT_texture_storage);
        Fill(glTexStorage3D, "glTexStorage3DEXT", kGL_EXT_texture_storage);
    }
    // Has no effect at ES 3.2 once the core glBlendBarrier was found above.
    if (HasExtension(kGL_KHR_blend_equation_advanced))
        Fill(glBlendBarrier, "glBlendBarrierKHR", kGL_KHR_blend_equation_advanced);
    else if (HasExtension(kGL_NV_blend_equation_advanced))
        Fill(glBlendBarrier, "glBlendBarrierNV", kGL_NV_blend_equation_advanced);
    // Limited to ES 3.0 through 3.2, so desktop levels skip it even if the extension is listed.
    // The multisampled variant needs both extensions, which is why its test is nested.
    if (IsLevelBetween(level, kContextLevelES30, kContextLevelES32) && HasExtension(kGL_OVR_multiview))
    {
        Fill(glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR", kGL_OVR_multiview);
        if (HasExtension(kGL_OVR_multiview_multisampled_render_to_texture))
            Fill(glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR",
                kGL_OVR_multiview_multisampled_render_to_texture);
    }
    // Without an extension argument these three look only among the program's symbols and never
    // ask the platform, so a null slot means the function is not exported.
    Fill(glTexImage2DMultisample, "glTexImage2DMultisample");
    Fill(glTexStorage2DMultisample, "glTexStorage2DMultisample");
    Fill(glIsTexture, "glIsTexture");
    if (HasExtension(kGL_ARB_direct_state_access))
        Fill(glGetTextureParameteriv, "glGetTextureParameteriv", kGL_ARB_direct_state_access);
}
