/*
 * Fills a GraphicsCaps record from the current OpenGL or OpenGL ES context and answers a few
 * capability questions for other code. InitGraphicsCapsGLES first settles the context level, then
 * runs the readers in a fixed order, because later ones use the strings, GPU family flags and
 * limits that earlier ones stored. A CapsInput carries the entry points, the level and the clamp
 * through these steps. Features come from the level or from extensions, and the clamp switches off
 * many of the extension clauses. At the end, flags whose entry points are null are cleared before
 * the format table is built.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsSetupGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Utilities/Argv.h"
#include "Platform/DeviceInfo/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Set by InitGraphicsCapsGLES and not owned, so the GraphicsCaps passed there must outlive
    // later calls of GetGraphicsCapsGLES.
    GraphicsCapsGLES* s_CapsGLES = nullptr;

    // Desktop-only limits the ES headers do not name.
    constexpr GLenum kGLStereo = 0x0C33;
    // Queried in place of GL_MAX_SAMPLES when the IMG multisampling extension is in use.
    constexpr GLenum kGLMaxSamplesIMG = 0x9135;
    // Queried only from GL40 up or with the ARB_transform_feedback3 extension; elsewhere the count
    // is fixed without asking the driver.
    constexpr GLenum kGLMaxTransformFeedbackBuffers = 0x8E70;

    // Case-sensitive substring test, so a short part matches more than one name: "Adreno (TM) 2"
    // is found in every renderer string that continues after the 2.
    bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // What one capability run reads: the level, the clamp and the extension tests.
    struct CapsInput
    {
        ApiGLES& api;
        ContextLevelGLES level;
        // True under the force-clamped argument. The level's own features stay, while clauses
        // written with Unclamped or UnclampedWeb count as absent.
        bool clamped;

        // Ignores the clamp. It suits clauses that should count even when clamped, or places where
        // the clamp has already been tested.
        bool Ext(GLExtension e) const { return HasExtension(e); }
        bool Web(WebGLExtension e) const { return HasWebGLExtension(e); }
        // An extension clause that the clamp switches off.
        bool Unclamped(GLExtension e) const { return !clamped && HasExtension(e); }
        bool UnclampedWeb(WebGLExtension e) const { return !clamped && HasWebGLExtension(e); }
        bool ES() const { return IsESLevel(level); }
        bool Desktop() const { return IsDesktopLevel(level); }
        bool ES3Plus() const { return IsLevelBetween(level, kContextLevelES30, kContextLevelES32); }

        // Gives 0 when the entry point is missing. A query the driver rejects leaves the value
        // untouched, so that gives 0 as well, and callers can read 0 as "not available".
        int GetInt(GLenum name) const
        {
            GLint value = 0;
            if (api.glGetIntegerv != nullptr)
                api.glGetIntegerv(name, &value);
            return value;
        }
    };

    // Limits the engine's fixed tables hold.
    constexpr int kMaxVertexAttributes = 15;
    constexpr int kMaxTextureUnits = 32;
    // The shaderCaps bits for render targets test for more than 3 and more than 7, so lowering
    // this limit below 8 would keep the second bit from ever being set.
    constexpr int kMaxRenderTargets = 8;
    constexpr int kMaxUniformBufferBindings = 64;
    constexpr int kMaxShaderStorageBindings = 24;
    constexpr int kMaxAtomicCounterBindings = 8;
    constexpr int kMaxTransformFeedbackBuffers = 4;

    // Parts of renderer strings, not full names. They are compared only at level ES20, so the same
    // GPU at a higher level is not marked as legacy.
    const char* const kLegacyES2Gpus[] = {
        "Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470", "PowerVR SGX", "Adreno (TM) 2",
        "Tegra 3", "Tegra 4", "Vivante GC1000", "GC1000 core", "VideoCore IV", "Bluestacks",
    };

    // Gives the highest level the context's version allows, for use in a std::min with the
    // requested one. Versions it does not single out return GL45, the top of the range, which
    // leaves the request as it is; a failed query that gave 0.0 ends there too. An ES request on a
    // 3.1 context is bounded to ES31, and on a 3.2 context it is not lowered.
    ContextLevelGLES HighestLevel(ContextLevelGLES requested, int major, int minor)
    {
        if (IsESLevel(requested))
        {
            if (major == 3)
                return minor == 0 ? kContextLevelES30 : minor == 1 ? kContextLevelES31 : kContextLevelGL45;
            return major == 2 ? kContextLevelES20 : kContextLevelGL45;
        }
        // Adds the minor version to GL40, so the enum must list GL40 to GL45 without gaps. 4.3
        // gives GL43, and a minor above 5 is held at GL45.
        if (major == 4)
            return ContextLevelGLES(std::min(int(kContextLevelGL40) + minor, int(kContextLevelGL45)));
        if (major == 3)
            return minor > 2 ? kContextLevelGL33 : kContextLevelGL32;
        return kContextLevelGL45;
    }

    // Turns a null driver string into an empty one, because constructing std::string from null is
    // undefined.
    std::string DriverString(const ApiGLES& api, int n)
    {
        const char* text = api.GetString(n);
        return text != nullptr ? std::string(text) : std::string();
    }

    // At most four blank-separated parts; the last keeps the rest of the text.
    int SplitVersion(const std::string& version, std::string parts[4])
    {
        int count = 0;
        size_t at = 0;
        while (count < 4)
        {
            // After the last word, at is npos. Searching from there finds nothing, which ends the
            // loop for texts with fewer than four parts.
            at = version.find_first_not_of(' ', at);
            if (at == std::string::npos)
                break;
            // "OpenGL ES 3.0 Driver build 7" splits into "OpenGL", "ES", "3.0" and "Driver build
            // 7": the fourth part keeps its blanks.
            if (count == 3)
            {
                parts[count++] = version.substr(at);
                break;
            }
            const size_t end = version.find(' ', at);
            parts[count++] = version.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end;
        }
        return count;
    }

    // Stores the driver's strings and takes the ES major version from the version text.
    // HasTextureStorage reads that number later, and the GPU family tests read the renderer and
    // vendor strings, so this has to run first.
    void ReadStrings(const CapsInput& in, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        caps.vendorString = DriverString(in.api, 0);
        caps.rendererString = DriverString(in.api, 1);
        caps.versionString = DriverString(in.api, 2);
        caps.driverVersionString = "n/a";
        // Stays 0 for a version string that does not begin with "OpenGL ES", as on a desktop
        // context.
        gles.esMajorVersion = 0;
        std::string parts[4];
        const int count = SplitVersion(caps.versionString, parts);
        if (count >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
        {
            // atoi stops at the dot, so "3.2" gives 3.
            gles.esMajorVersion = std::atoi(parts[2].c_str());
            if (count == 4)
                caps.driverVersionString = parts[3];
        }
        // Desktop drivers begin with the bare number, so "4.5 Driver" becomes "OpenGL 4.5 Driver".
        // A text that already starts with "OpenGL" is kept.
        caps.fixedVersionString = count > 0 && parts[0] == "OpenGL" ? caps.versionString : "OpenGL " + caps.versionString;
    }

    // Derives the GPU flags from the renderer string, apart from Vivante, which is looked up in
    // the vendor string. The readers that follow use these flags to withhold features, so it must
    // run before them.
    void ReadGpuFamily(const CapsInput& in, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        const std::string& renderer = caps.rendererString;
        std::string lower = renderer;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which plain char can hold. The lowered copy serves only the "vega" test.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        gles.isVideoCore = Contains(renderer, "VideoCore");
        gles.isPowerVR = Contains(renderer, "PowerVR");
        gles.isMali = Contains(renderer, "Mali");
        gles.isAdreno = Contains(renderer, "Adreno");
        gles.isTegra = Contains(renderer, "Tegra");
        gles.isIntel = Contains(renderer, "Intel");
        gles.isNVIDIA = Contains(renderer, "NVIDIA");
        gles.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
        gles.isAmdVega = Contains(lower, "vega");
        gles.isVivante = Contains(caps.vendorString, "Vivante");
        gles.isLegacyES2Gpu = false;
        if (in.level == kContextLevelES20)
            for (const char* gpu : kLegacyES2Gpus)
                gles.isLegacyES2Gpu = gles.isLegacyES2Gpu || Contains(renderer, gpu);

        // Every GPU counts as a tiled one with hidden-surface removal (the opaque sort order
        // and the load actions rely on it).
        gles.hasTiledGpu = true;
        gles.hasHiddenSurfaceRemovalGpu = true;
        gles.isPowerVR = true;
        // False only at level ES20 on a Vivante or Tegra GPU; from ES30 up the GPU does not
        // matter.
        gles.hasDynamicIndexES2 = in.level != kContextLevelES20 || !(gles.isVivante || gles.isTegra);
    }

    void PrintDriverLines(const GraphicsCaps& caps, const GLExtensionList& extensions)
    {
        printf_console("Renderer: %s\n", caps.rendererString.c_str());
        printf_console("Vendor:   %s\n", caps.vendorString.c_str());
        printf_console("Version:  %s\n", caps.versionString.c_str());
        printf_console("GLES:     %d\n", caps.gles.esMajorVersion);
        if (extensions.empty())
        {
            printf_console("glGetString(GL_EXTENSIONS) - failure");
            return;
        }
        // Printing starts at the second character of the joined text, so that text must not be
        // empty. An empty extension list has already returned above.
        const std::string joined = JoinExtensionNames(extensions);
        PrintConsoleLines(joined.c_str() + 1, 1023);
    }

    // These are defined in the second unnamed namespace below, which is the same namespace within
    // this translation unit. They are listed in the order in which InitGraphicsCapsGLES calls
    // them.
    void ReadEarlyScalars(const CapsInput& in, GraphicsCaps& caps);
    void ReadMultisampling(const CapsInput& in, GraphicsCaps& caps);
    void ReadLateScalars(const CapsInput& in, GraphicsCaps& caps);
    void ClearFlagsOfMissingEntryPoints(const ApiGLES& api, GraphicsCaps& caps);
}

// Before the first InitGraphicsCapsGLES this falls back to the global caps, so callers get a valid
// reference at any time, though possibly to a record that is not filled yet.
GraphicsCapsGLES& GetGraphicsCapsGLES()
{
    return s_CapsGLES != nullptr ? *s_CapsGLES : GetGraphicsCaps().gles;
}

// Core from ES30 to ES32 whatever the clamp says, and refused on desktop levels. At ES20 either
// extension is enough, but only without the clamp.
bool HasInvalidateFramebuffer(ContextLevelGLES level, bool clamped)
{
    if (IsDesktopLevel(level))
        return false;
    if (IsLevelBetween(level, kContextLevelES30, kContextLevelES32))
        return true;
    return level == kContextLevelES20 && !clamped
        && (HasExtension(kGL_ARB_invalidate_subdata) || HasExtension(kGL_EXT_discard_framebuffer));
}

// The level decides first, so the clamp affects only the extension clauses below. The caps must
// already hold esMajorVersion.
bool HasTextureStorage(const GraphicsCapsGLES& caps, ContextLevelGLES level, bool clamped)
{
    if (IsLevelBetween(level, kContextLevelGL42, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES30, kContextLevelES32))
        return true;
    if (clamped)
        return false;
    if (HasExtension(kGL_ARB_texture_storage))
        return true;
    if (!HasExtension(kGL_EXT_texture_storage))
        return false;
    // At ES20 the EXT extension alone is not enough: it also takes the maximum mip level extension
    // or a driver that is really newer. An ES20 level on a driver whose string says "OpenGL ES
    // 3.0" passes, since 3 > 2.
    return IsDesktopLevel(level)
        || (level == kContextLevelES20 && (HasExtension(kGL_APPLE_texture_max_level) || caps.esMajorVersion > 2));
}

bool HasDrawBuffers(ContextLevelGLES level)
{
    if (IsLevelBetween(level, kContextLevelES30, kContextLevelGL45))
        return true;
    // The NV route needs both extensions, one for the draw call and one for attachments beyond the
    // first. The WebGL extension suffices alone.
    return level == kContextLevelES20
        && (HasWebGLExtension(kWEBGL_draw_buffers) || (HasExtension(kGL_NV_draw_buffers) && HasExtension(kGL_NV_fbo_color_attachments)));
}

// Depends on the flags of ReadGpuFamily: on NVIDIA, Tegra and Adreno the extension is ignored even
// when the driver lists it.
bool HasDisjointTimerQuery(const GraphicsCapsGLES& caps, bool clamped)
{
    if (caps.isNVIDIA || caps.isTegra || caps.isAdreno || clamped)
        return false;
    return HasExtension(kGL_EXT_disjoint_timer_query);
}

// Lowers inOutLevel to what the context can do and writes everything else to caps. The context
// must be current and the entry points and extension tests ready, since the readers query both
// straight away.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, ContextLevelGLES& inOutLevel, const GLExtensionList& extensions)
{
    GraphicsCapsGLES& gles = caps.gles;
    s_CapsGLES = &gles;

    // 1-2. The version the context gives bounds the level; the level asked for is what the
    // player requires.
    ContextLevelGLES level = inOutLevel;
    // Taken before the level is lowered, so it keeps the level that was asked for. Desktop
    // requests store 0.
    caps.requiredGLESLevel = IsESLevel(level) ? int32_t(level) : 0;
    // Serves the version queries alone, with the level still as requested; the readers get a
    // second CapsInput with the final one.
    CapsInput probe{api, level, false};
    if (level == kContextLevelES20)
    {
        // OpenGL ES 2.0 has no GL_MAJOR_VERSION query, so the numbers are filled in without
        // asking.
        gles.glMajor = 2;
        gles.glMinor = 0;
    }
    else
    {
        gles.glMajor = probe.GetInt(GL_MAJOR_VERSION);
        gles.glMinor = probe.GetInt(GL_MINOR_VERSION);
    }
    // The context can only lower the level: a GL45 request on a 4.1 context becomes GL41, while a
    // GL33 request on it stays GL33.
    level = std::min(level, HighestLevel(level, gles.glMajor, gles.glMinor));
    inOutLevel = level;
    gles.level = level;
    gles.isESLevel = IsESLevel(level);
    // The level's mask is the starting point. The readers then set and clear single bits of it, so
    // assigning it after them would undo their work.
    caps.shaderCaps = GetLevelDescriptor(level).featureMask;

    // 3-6.
    gles.forceClamped = HasArgument("force-clamped");
    const CapsInput in{api, level, gles.forceClamped};
    ReadStrings(in, caps);
    ReadGpuFamily(in, caps);
    gles.hasInvalidateFramebuffer = HasInvalidateFramebuffer(level, in.clamped);
    gles.useFullClearForLoad = true;
    gles.useInvalidateFramebuffer = false;

    // 7-10.
    ReadEarlyScalars(in, caps);
    PrintDriverLines(caps, extensions);
    ReadMultisampling(in, caps);
    ReadLateScalars(in, caps);
    ClearFlagsOfMissingEntryPoints(api, caps);

    // 11.
    InitFormatCapsGLES(api, caps);
    // Reads the format table, so it has to follow InitFormatCapsGLES.
    caps.hasB5G6R5ReadPixels = (caps.formatCaps[kFormatB5G6R5_UNorm] & kFormatUsageReadPixels) != 0;

    // What the start-up check reads; "-force-reported-gl-version <major>.<minor>" lets a test
    // stand in for an older driver there (the context itself is unchanged).
    caps.hasLinearRendering = gles.hasSRGBTextures;
    caps.apiVersionMajor = gles.glMajor;
    caps.apiVersionMinor = gles.glMinor;
    int forcedMajor = 0;
    int forcedMinor = 0;
    // Both numbers must parse: "3.1" replaces the reported version, while "3" alone yields one
    // match and leaves the context's numbers. Only the reported version changes, as gles.level is
    // already settled.
    if (sscanf(GetFirstArgumentValue("force-reported-gl-version"), "%d.%d", &forcedMajor, &forcedMinor) == 2)
    {
        caps.apiVersionMajor = forcedMajor;
        caps.apiVersionMinor = forcedMinor;
    }
    // Streamed textures change their top mip through the upload pipeline.
    caps.hasMipStreaming = true;
}

namespace
{
    void ReadEarlyScalars(const CapsInput& in, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        const ContextLevelGLES level = in.level;
        const bool es2 = level == kContextLevelES20;

        // From ES30 up, rendering to any mip level is core; only ES20 has to ask for the
        // extension.
        gles.hasRenderToMipLevel = es2 ? in.Ext(kGL_OES_fbo_render_mipmap) : true;
        const int memory = IPhoneGetPhysicalMemoryMB();
        float power = 1.0f;
        // Rounds the memory up to a power of two and takes a quarter of it: 3000 MB gives 4096,
        // and so 1024 MB of video memory. With 0 or less the loop does not run and the result is
        // 0.
        while (power < float(memory))
            power *= 2.0f;
        caps.videoMemoryMB = memory > 0 ? power / 4.0f : 0.0f;
        gles.hasStereo = in.Desktop() && in.GetInt(kGLStereo) == 1;
        gles.hasDebugLabel = in.Ext(kGL_EXT_debug_label);
        gles.hasKHRDebug = IsLevelBetween(level, kContextLevelES32, kContextLevelGL45) || in.Ext(kGL_KHR_debug);
        gles.hasNVDepthNonlinear = in.Unclamped(kGL_NV_depth_nonlinear);
        gles.hasNVCoverageSample = in.Unclamped(kGL_NV_coverage_sample);

        // The extension route needs all three: compute shaders, image access and storage buffers.
        // Any one alone would leave compute kernels without a way to write their results.
        const bool compute = IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31, kContextLevelES32)
            || (in.Unclamped(kGL_ARB_compute_shader) && in.Unclamped(kGL_ARB_shader_image_load_store)
                && in.Unclamped(kGL_ARB_shader_storage_buffer_object));
        // Both bits are cleared first, so the level's mask cannot keep them when the tests below
        // fail.
        caps.shaderCaps &= ~(0x4000u | 0x8000u);
        gles.maxShaderStorageBufferBindings = 0;
        gles.maxAtomicCounterBufferBindings = 0;
        caps.maxRandomWriteTargets = 0;
        if (compute)
        {
            caps.shaderCaps |= 0x4000u;
            gles.maxShaderStorageBufferBindings = std::min(in.GetInt(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), kMaxShaderStorageBindings);
            gles.maxAtomicCounterBufferBindings = std::min(in.GetInt(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), kMaxAtomicCounterBindings);
            // A random-write target may need a storage binding or an image unit, so the smaller
            // limit counts. With 96 storage bindings and 8 image units the first is capped at 24
            // and the result is 8.
            caps.maxRandomWriteTargets = std::min(gles.maxShaderStorageBufferBindings, in.GetInt(GL_MAX_IMAGE_UNITS));
            if (caps.maxRandomWriteTargets >= 1)
                caps.shaderCaps |= 0x8000u;
        }
        caps.hasRandomWrite = caps.maxRandomWriteTargets >= 1;
        gles.hasIndirectDraw = IsLevelBetween(level, kContextLevelGL40, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31, kContextLevelES32)
            || in.Unclamped(kGL_ARB_draw_indirect);
        gles.hasDrawBaseVertex = in.Desktop() || level == kContextLevelES32 || in.Unclamped(kGL_EXT_draw_elements_base_vertex)
            || in.Unclamped(kGL_OES_draw_elements_base_vertex) || in.Unclamped(kGL_ARB_draw_elements_base_vertex);
        // The same condition gives hasCopyBuffer in ReadLateScalars, so a change to one belongs in
        // the other as well.
        gles.bufferCopyMode = (in.Desktop() || in.ES3Plus() || (es2 && in.Unclamped(kGL_ARB_copy_buffer))) ? 2 : 1;
    }

    // Settles the two multisampling flags and the sample count together. On return maxAASamples is
    // at least 1, so callers can treat 1 as "no multisampling".
    void ReadMultisampling(const CapsInput& in, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        const bool img = in.Unclamped(kGL_IMG_multisampled_render_to_texture);
        gles.hasMultisampledRenderToTexture = in.Unclamped(kGL_EXT_multisampled_render_to_texture) || img;
        bool renderbuffer = in.Desktop() || in.ES3Plus();
        // At ES20 multisampled renderbuffers come only from extensions, and the NV pair counts
        // only when complete, because samples that cannot be blitted could not be resolved.
        if (in.level == kContextLevelES20 && !in.clamped)
        {
            renderbuffer = in.Ext(kGL_EXT_multisampled_render_to_texture) || in.Ext(kGL_IMG_multisampled_render_to_texture)
                || in.Ext(kGL_ARB_framebuffer_object) || in.Ext(kGL_APPLE_framebuffer_multisample)
                || (in.Ext(kGL_NV_framebuffer_multisample) && in.Ext(kGL_NV_framebuffer_blit));
        }
        gles.hasMultisampleRenderbuffer = renderbuffer;
        if (!gles.hasMultisampleRenderbuffer && !gles.hasMultisampledRenderToTexture)
        {
            gles.maxAASamples = 1;
            return;
        }
        // The IMG extension has its own enum for the limit, so the query follows the extension
        // that was found.
        gles.maxAASamples = in.GetInt(img ? kGLMaxSamplesIMG : GL_MAX_SAMPLES);
        // A driver that lists the feature but reports no samples counts as having none, and both
        // flags are withdrawn to match the count of 1.
        if (gles.maxAASamples <= 0)
        {
            gles.hasMultisampleRenderbuffer = false;
            gles.hasMultisampledRenderToTexture = false;
            gles.maxAASamples = 1;
        }
    }

    // Reads the remaining limits and flags. Many lines use results stored further up in the same
    // function, such as has3DTextures, the array texture bit of shaderCaps or
    // hasReadDrawFramebuffers, so moving a line can make it read a stale value.
    void ReadLateScalars(const CapsInput& in, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        const ContextLevelGLES level = in.level;
        const bool es2 = level == kContextLevelES20;
        const bool desktop = in.Desktop();
        const bool es3 = in.ES3Plus();
        const bool unclamped = !in.clamped;

        gles.hasSRGBDecode = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32) || in.Unclamped(kGL_EXT_texture_sRGB_decode);
        // At ES20 both extensions are required, so that PVRTC textures can be sRGB along with the
        // uncompressed ones.
        gles.hasSRGBTextures = !es2 || (unclamped && in.Ext(kGL_EXT_sRGB) && in.Ext(kGL_EXT_pvrtc_sRGB));
        gles.hasTextureView = IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || in.Unclamped(kGL_ARB_texture_view)
            || in.Unclamped(kGL_OES_texture_view) || in.Unclamped(kGL_EXT_texture_view);
        gles.isDesktopLevel = desktop;
        gles.hasMipMaxLevel = !es2 || in.Unclamped(kGL_APPLE_texture_max_level);
        gles.isNotES2 = !es2;
        // OpenGL ES 2.0 itself allows textures of other than power-of-two sizes only with clamped
        // wrapping and no mipmaps. VideoCore stays restricted even if it lists the extension.
        if (!es2)
            caps.npotSupport = NPOTSupport::kFull;
        else if (in.clamped || gles.isVideoCore)
            caps.npotSupport = NPOTSupport::kRestricted;
        else
            caps.npotSupport = in.Ext(kGL_OES_texture_npot) ? NPOTSupport::kFull : NPOTSupport::kRestricted;
        gles.hasMirrorOnce = IsLevelBetween(level, kContextLevelGL44, kContextLevelGL45) || in.Unclamped(kGL_EXT_texture_mirror_clamp_to_edge)
            || in.Unclamped(kGL_ARB_texture_mirror_clamp_to_edge) || in.Unclamped(kGL_EXT_texture_mirror_clamp)
            || in.Unclamped(kGL_ATI_texture_mirror_once);
        gles.hasTextureStorage = HasTextureStorage(gles, level, in.clamped);
        caps.sparseTextureSupport = in.clamped ? 0 : (in.Ext(kGL_ARB_sparse_texture) || in.Ext(kGL_EXT_sparse_texture)) ? 1 : 0;
        gles.hasTextureBuffer = IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32)
            || (level == kContextLevelES31 && in.Unclamped(kGL_EXT_texture_buffer));
        gles.hasTextureStorageES2 = es2 && HasTextureStorage(gles, kContextLevelES20, in.clamped);
        const std::string& renderer = caps.rendererString;
        // These parts match whole series, for example "Radeon HD 4850". The test comes first, so
        // swizzling is off there even at levels where it is core.
        if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
            gles.hasTextureSwizzle = false;
        else
            gles.hasTextureSwizzle = IsLevelBetween(level, kContextLevelGL33, kContextLevelGL45) || es3
                || in.Unclamped(kGL_ARB_texture_swizzle) || in.Unclamped(kGL_EXT_texture_swizzle);
        gles.hasTextureRG = es3 || desktop || (es2 && in.Unclamped(kGL_EXT_texture_rg));
        gles.has3DTextures = es2 ? in.Ext(kGL_OES_texture_3D) : true;
        gles.hasArrayTextures = !es2;
        // Cleared and raised again only when the tests pass, so a Vivante GPU loses the bit even
        // if the level's mask had it.
        caps.shaderCaps &= ~0x400u;
        if (!es2 && !gles.isVivante)
            caps.shaderCaps |= 0x400u;
        // The extensions count only at GL32 and GL33; at other levels outside the two core ranges
        // a listed cube array extension has no effect.
        const bool cubeArrays = IsLevelBetween(level, kContextLevelGL40, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32)
            || (IsLevelBetween(level, kContextLevelGL32, kContextLevelGL33)
                && (in.Unclamped(kGL_ARB_texture_cube_map_array) || in.Unclamped(kGL_OES_texture_cube_map_array)
                    || in.Unclamped(kGL_EXT_texture_cube_map_array)));
        caps.shaderCaps = cubeArrays ? caps.shaderCaps | 0x2000u : caps.shaderCaps & ~0x2000u;
        gles.hasDirectStateAccess = level == kContextLevelGL45 || in.Unclamped(kGL_EXT_direct_state_access)
            || in.Unclamped(kGL_ARB_direct_state_access);
        const bool copyImage = IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32)
            || in.Unclamped(kGL_ARB_copy_image) || in.Unclamped(kGL_OES_copy_image) || in.Unclamped(kGL_EXT_copy_image);
        caps.copyTextureSupport = copyImage ? 31 : 0;
        // Can be true at an ES level through the force-desktop-glcontext argument, unlike
        // isDesktopLevel, which follows the level alone.
        gles.isDesktopContext = desktop || HasArgument("force-desktop-glcontext");
        gles.hasSamplerObjects = IsLevelBetween(level, kContextLevelGL33, kContextLevelGL45) || es3
            || ((es2 || level == kContextLevelGL32) && in.Unclamped(kGL_ARB_sampler_objects));
        gles.hasInternalFormatQuery2 = IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || in.Unclamped(kGL_ARB_internalformat_query2);
        caps.maxTextureUnits = std::min(in.GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), kMaxTextureUnits);
        gles.hasVertexTextures = in.GetInt(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
        caps.maxTextureSize = in.GetInt(GL_MAX_TEXTURE_SIZE);
        caps.maxCubeMapSize = in.GetInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
        // Needs the 0x400 bit settled above. Without array textures the limit is not queried,
        // because the enum would be invalid, and 1 slice is reported.
        caps.maxTextureArraySlices = (caps.shaderCaps & 0x400u) != 0 ? in.GetInt(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
        caps.maxAnisotropy = 1;
        // The anisotropy enum exists only with the extension; asking without it would raise a GL
        // error. The default of 1 means no anisotropic filtering.
        if (in.Unclamped(kGL_EXT_texture_filter_anisotropic) || in.UnclampedWeb(kWEBKIT_EXT_texture_filter_anisotropic))
            caps.maxAnisotropy = in.GetInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
        caps.hasAnisotropicFilter = caps.maxAnisotropy > 1;
        gles.has3DAndArrayTextures = gles.has3DTextures && (caps.shaderCaps & 0x400u) != 0;
        // Requires the ES20 level, the Adreno name and an entry of the legacy list together. It
        // then rules out depth-stencil textures below, even when depth textures and packed formats
        // are both listed.
        gles.isAdreno2xxES2 = es2 && gles.isAdreno && gles.isLegacyES2Gpu;
        gles.hasNativeDepthTexture = !es2 || in.Ext(kGL_OES_depth_texture) || in.Ext(kGL_GOOGLE_depth_texture)
            || in.Web(kWEBGL_depth_texture) || in.Ext(kGL_WEBGL_depth_texture) || in.Ext(kGL_ARB_depth_texture);
        gles.hasPackedDepthStencil = !es2 || in.Ext(kGL_OES_packed_depth_stencil) || in.Ext(kGL_EXT_packed_depth_stencil);
        gles.hasDepthStencilTexture = gles.hasNativeDepthTexture && gles.hasPackedDepthStencil && !gles.isAdreno2xxES2;
        // Four cases in order: core, clamped, the NV pair, then the ARB extension. The Apple
        // extension gives separate read and draw framebuffers without a general blit, which is why
        // the two flags can differ.
        if (desktop || es3)
        {
            gles.hasBlitFramebuffer = true;
            gles.hasReadDrawFramebuffers = true;
        }
        else if (in.clamped)
        {
            gles.hasBlitFramebuffer = false;
            gles.hasReadDrawFramebuffers = in.Ext(kGL_APPLE_framebuffer_multisample);
        }
        else if (in.Ext(kGL_NV_framebuffer_blit) && in.Ext(kGL_NV_read_buffer))
        {
            gles.hasBlitFramebuffer = true;
            gles.hasReadDrawFramebuffers = true;
        }
        else
        {
            gles.hasBlitFramebuffer = in.Ext(kGL_ARB_framebuffer_blit);
            gles.hasReadDrawFramebuffers = gles.hasBlitFramebuffer || in.Ext(kGL_APPLE_framebuffer_multisample);
        }
        gles.hasMultisampleBlitScaled = in.Unclamped(kGL_EXT_framebuffer_multisample_blit_scaled);
        gles.desktopWithoutES2Compat = desktop && (!in.Ext(kGL_ARB_ES2_compatibility) || gles.isIntel || gles.isAMD);
        gles.hasDrawBuffers = HasDrawBuffers(level);
        gles.hasDepth24 = es2 ? in.Ext(kGL_OES_depth24) : true;
        caps.maxRenderTargets = 1;
        caps.shaderCaps &= ~(0x8u | 0x10u);
        if (gles.hasDrawBuffers)
        {
            // The clamp keeps at least one target even if the query gives 0. A limit of 4 sets
            // only the first bit below, and 8 or more sets both.
            caps.maxRenderTargets = std::clamp(in.GetInt(GL_MAX_COLOR_ATTACHMENTS), 1, kMaxRenderTargets);
            if (caps.maxRenderTargets > 3)
                caps.shaderCaps |= 0x8u;
            if (caps.maxRenderTargets > 7)
                caps.shaderCaps |= 0x10u;
        }
        gles.isES2 = es2;
        // Covers GL32 to GL40 with the extension; from GL41 up ES2 compatibility is core and needs
        // no test.
        const bool es2Compat68 = IsLevelBetween(level, kContextLevelGL32, kContextLevelGL40) && in.Unclamped(kGL_ARB_ES2_compatibility);
        gles.hasES2CompatibilityNoIntel = in.ES() || ((IsLevelBetween(level, kContextLevelGL41, kContextLevelGL45) || es2Compat68) && !gles.isIntel);
        // Must follow the framebuffer branches above. GL_FRAMEBUFFER binds the read and the draw
        // framebuffer at once, while GL_DRAW_FRAMEBUFFER leaves the read binding alone.
        gles.drawFramebufferTarget = gles.hasReadDrawFramebuffers && gles.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
        gles.hasES2Compatibility = IsLevelBetween(level, kContextLevelGL41, kContextLevelGL45) || in.ES() || es2Compat68;
        caps.maxRenderbufferSize = in.GetInt(GL_MAX_RENDERBUFFER_SIZE);
        // Comparison samplers are core from OpenGL ES 3.0 (and in every desktop level here);
        // OpenGL ES 2.0 needs the extension.
        gles.hasShadowSamplers = !es2 || in.Ext(kGL_EXT_shadow_samplers);

        // Vertex formats: float, half, UNorm8, SNorm8, UNorm16, SNorm16, UInt8, SInt8, UInt16,
        // SInt16, UInt32, SInt32.
        const uint32_t half = (desktop || es3 || (es2 && in.Unclamped(kGL_OES_vertex_half_float))) ? 10u : 0u;
        const uint32_t dimensions[12] = {15, half, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
        // Copies 12 entries, so vertexFormatDimensions must have room for them, in the order named
        // above.
        std::copy(std::begin(dimensions), std::end(dimensions), caps.vertexFormatDimensions);
        caps.vertexFormatDimensionsTail = 5;

        caps.has32BitIndexBuffer = desktop || es3 || (es2 && in.Unclamped(kGL_OES_element_index_uint));
        // ES3 levels are not included, because OpenGL ES 3 has only the range form in its core;
        // the plain mapping call needs an extension there.
        gles.hasMapBuffer = desktop || in.Unclamped(kGL_OES_mapbuffer) || in.Unclamped(kGL_ARB_vertex_buffer_object);
        gles.hasMapBufferRange = desktop || es3 || (es2 && (in.Unclamped(kGL_EXT_map_buffer_range) || in.Unclamped(kGL_ARB_map_buffer_range)));
        gles.hasCopyBuffer = desktop || es3 || (es2 && in.Unclamped(kGL_ARB_copy_buffer));
        gles.hasFenceSync = (desktop || es3) && in.api.glFenceSync != nullptr && in.api.glClientWaitSync != nullptr && in.api.glDeleteSync != nullptr;
        // The device's fences are frame numbers that the frames' sync objects complete; without
        // them a frame would only be guessed done, so no fences are reported.
        caps.hasGPUFences = gles.hasFenceSync;
        gles.isES31OrAbove = IsLevelBetween(level, kContextLevelES31, kContextLevelGL45);
        // No device generation is known on this host: the first tier.
        caps.activeTier = 0;
        gles.hasES3Compatibility = desktop && in.Ext(kGL_ARB_ES3_compatibility);
        gles.hasES31Compatibility = desktop && in.Ext(kGL_ARB_ES3_1_compatibility);
        gles.hasES32Compatibility = desktop && in.Ext(kGL_ARB_ES3_2_compatibility);
        gles.hasHighPrecisionFragment = !es2;
        // ES 2.0 makes high precision optional in fragment shaders, and a driver without it
        // answers with zeros for range and precision. If the query function is missing, the flag
        // stays false.
        if (es2 && in.api.glGetShaderPrecisionFormat != nullptr)
        {
            GLint range[2] = {0, 0};
            GLint precision = 0;
            in.api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
            gles.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
        }
        gles.hasShaderTextureLod = es2 ? in.Ext(kGL_EXT_shader_texture_lod) : true;
        gles.isES3OrAbove = IsLevelBetween(level, kContextLevelES30, kContextLevelGL45);
        gles.hasVertexShaderLayer = in.Ext(kGL_NV_viewport_array2) || in.Ext(kGL_AMD_vertex_shader_layer)
            || in.Ext(kGL_ARB_shader_viewport_layer_array);
        gles.hasMultiview = es3 && in.Unclamped(kGL_OVR_multiview);
        gles.hasMultiviewMultisample = es3 && in.Unclamped(kGL_OVR_multiview_multisampled_render_to_texture);
        gles.hasLayeredMultisample = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelGL45) || gles.hasMultiviewMultisample;
        gles.adrenoLimit = gles.isAdreno ? 128 : -1;
        gles.defaultInstancingArraySize = gles.isAdreno ? 128 : 2;

        // Fills the table from the level's basic program type to its more specific ones: GL45
        // gives 6, 7, 8, ES32 gives 4, 3, 2, and ES20 only 5. The table must hold three entries.
        int count = 0;
        int32_t* types = gles.supportedProgramTypes;
        if (desktop)
        {
            types[count++] = 6;
            if (IsLevelBetween(level, kContextLevelGL41, kContextLevelGL45))
                types[count++] = 7;
            if (IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45))
                types[count++] = 8;
        }
        else if (es2)
            types[count++] = 5;
        else
        {
            types[count++] = 4;
            if (IsLevelBetween(level, kContextLevelES31, kContextLevelES32))
                types[count++] = 3;
            if (IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32))
                types[count++] = 2;
        }
        gles.supportedProgramTypeCount = count;
        // Points into gles instead of copying, so both records show the same table, which must
        // live as long as caps is used.
        caps.supportedProgramTypes = gles.supportedProgramTypes;
        caps.supportedProgramTypeCount = count;

        // From ES31 to ES32 a listed extension counts even under the clamp; at other levels below
        // the core range it counts only without it. Tessellation follows the same pattern.
        const bool geometry = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelGL45)
            || ((IsLevelBetween(level, kContextLevelES31, kContextLevelES32) || unclamped)
                && (in.Ext(kGL_ARB_geometry_shader4) || in.Ext(kGL_OES_geometry_shader) || in.Ext(kGL_EXT_geometry_shader)));
        caps.shaderCaps = geometry ? caps.shaderCaps | 0x1000u : caps.shaderCaps & ~0x1000u;
        const bool tessellation = IsLevelBetween(level, kContextLevelGL40, kContextLevelGL45) || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32)
            || ((IsLevelBetween(level, kContextLevelES31, kContextLevelES32) || unclamped)
                && (in.Ext(kGL_ARB_tessellation_shader) || in.Ext(kGL_OES_tessellation_shader) || in.Ext(kGL_EXT_tessellation_shader)));
        caps.shaderCaps = tessellation ? caps.shaderCaps | 0x30000u : caps.shaderCaps & ~0x30000u;
        if (es2)
            gles.maxTransformFeedbackBuffers = 0;
        else if (IsLevelBetween(level, kContextLevelGL40, kContextLevelGL45) || in.Unclamped(kGL_ARB_transform_feedback3))
            gles.maxTransformFeedbackBuffers = std::min(in.GetInt(kGLMaxTransformFeedbackBuffers), kMaxTransformFeedbackBuffers);
        else
            gles.maxTransformFeedbackBuffers = 1;
        gles.constantWord64 = 64;
        // ES 2.0 reports vectors of four components and later levels report components, so 128
        // vectors become 512 here.
        gles.maxVertexUniformComponents = es2 ? in.GetInt(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : in.GetInt(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

        // disableUniformBuffers is only read here, so whoever wants uniform buffers off has to set
        // it before the capabilities are read.
        gles.hasUniformBuffers = !gles.disableUniformBuffers && (desktop || es3 || (es2 && in.Unclamped(kGL_ARB_uniform_buffer_object)));
        if (gles.hasUniformBuffers)
        {
            gles.maxUniformBlockSize = in.GetInt(GL_MAX_UNIFORM_BLOCK_SIZE);
            gles.maxUniformBufferBindings = std::min(in.GetInt(GL_MAX_UNIFORM_BUFFER_BINDINGS), kMaxUniformBufferBindings);
            gles.uniformBufferOffsetAlignment = in.GetInt(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
        }
        caps.maxConstantBufferSize = gles.maxUniformBlockSize;
        caps.shaderCaps &= ~0x800u;
        const bool instancedDraws = desktop || es3
            || (es2 && unclamped && (in.Ext(kGL_NV_draw_instanced) || in.Ext(kGL_EXT_draw_instanced) || in.Ext(kGL_ARB_draw_instanced)
                || in.Web(kANGLE_instanced_arrays)));
        // Instancing keeps its per-instance data in uniform buffers, so instanced draws alone do
        // not set the bit. instancingSupport is derived from it further down.
        if (gles.hasUniformBuffers && instancedDraws)
            caps.shaderCaps |= 0x800u;
        gles.maxVertexAttributes = std::min(in.GetInt(GL_MAX_VERTEX_ATTRIBS), kMaxVertexAttributes);
        gles.hasBlendPerTarget = level == kContextLevelES32 || IsLevelBetween(level, kContextLevelGL40, kContextLevelGL45)
            || (IsLevelBetween(level, kContextLevelGL32, kContextLevelGL33) && in.Ext(kGL_ARB_draw_buffers_blend));
        gles.hasBlendMinMax = es2 ? in.Ext(kGL_EXT_blend_minmax) : true;
        gles.hasBlendAdvanced = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32) || in.Unclamped(kGL_KHR_blend_equation_advanced)
            || in.Unclamped(kGL_NV_blend_equation_advanced);
        gles.hasBlendAdvancedCoherent = in.Unclamped(kGL_KHR_blend_equation_advanced_coherent)
            || in.Unclamped(kGL_NV_blend_equation_advanced_coherent);
        gles.hasTimerQuery = IsLevelBetween(level, kContextLevelGL33, kContextLevelGL45) || in.Unclamped(kGL_ARB_timer_query)
            || in.Unclamped(kGL_NV_timer_query) || HasDisjointTimerQuery(gles, false);
        gles.hasDisjointTimerQuery = HasDisjointTimerQuery(gles, in.clamped);
        gles.hasClipDistance = desktop || in.Unclamped(kGL_EXT_clip_cull_distance);
        gles.hasDepthClamp = desktop || in.Unclamped(kGL_ARB_depth_clamp);
        gles.hasMultisampleTextures = IsLevelBetween(level, kContextLevelES31, kContextLevelGL45);
        if (gles.hasMultisampleTextures)
            caps.shaderCaps |= 0x100000u;
        gles.isES31OrGL43 = IsLevelBetween(level, kContextLevelES31, kContextLevelES32) || IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45);
        caps.hasNativeShadowMap = gles.hasShadowSamplers;
        caps.instancingSupport = (caps.shaderCaps & 0x800u) != 0 ? 1 : 0;

        // Render textures: no memoryless storage or dynamic resolution on these drivers.
        caps.maxRenderTextureSize = std::min(caps.maxTextureSize, caps.maxRenderbufferSize > 0 ? caps.maxRenderbufferSize : caps.maxTextureSize);
        caps.has3DTextures = gles.has3DTextures;
        caps.hasRenderTo3D = gles.has3DTextures && !es2;
        // These two mirror shaderCaps bits, so they must come after the array and cube array
        // tests.
        caps.has2DArrayTextures = (caps.shaderCaps & 0x400u) != 0;
        caps.hasCubeArrayTextures = (caps.shaderCaps & 0x2000u) != 0;
        caps.hasRenderToDepthTexture = gles.hasNativeDepthTexture;
        caps.hasRenderToDepthCube = gles.hasNativeDepthTexture && !es2;
        caps.hasMultisample2DArray = gles.hasMultiviewMultisample || gles.hasMultisampleTextures;
        caps.hasSampleableMultisample2D = false;
        caps.hasSampleableMultisample2DArray = false;
        caps.usesOpenGLTextureCoords = true;
        caps.hasScissoredClear = true;
        caps.renderTargetsByGraphicsFormat = true;
    }

    // A flag a listed extension raised means nothing when its entry points stayed null: a call
    // through a null slot would crash. Such flags are cleared, each logged once.
    void ClearFlagsOfMissingEntryPoints(const ApiGLES& api, GraphicsCaps& caps)
    {
        GraphicsCapsGLES& gles = caps.gles;
        struct Row
        {
            bool* flag;
            bool loaded;
            const char* what;
        };
        // Cleared first and without a log line, so that the label test below falls back to the EXT
        // entry points when the KHR one is missing.
        gles.hasKHRDebug = gles.hasKHRDebug && api.glObjectLabel != nullptr;
        const bool labels = gles.hasKHRDebug ? api.glObjectLabel != nullptr && api.glGetObjectLabel != nullptr
                                             : api.glLabelObjectEXT != nullptr && api.glGetObjectLabelEXT != nullptr;
        // Each row joins a flag with the entry points its feature cannot do without. A new
        // extension-based flag whose function may be null needs a row here.
        const Row rows[] = {
            {&gles.hasDebugLabel, labels, "debug labels"},
            {&gles.hasMultisampledRenderToTexture, api.glFramebufferTexture2DMultisample != nullptr, "multisampled render to texture"},
            {&gles.hasMultisampleRenderbuffer, api.glRenderbufferStorageMultisample != nullptr, "multisampled renderbuffers"},
            {&gles.hasBlitFramebuffer, api.glBlitFramebuffer != nullptr, "framebuffer blits"},
            {&gles.hasTextureView, api.glTextureView != nullptr, "texture views"},
            {&gles.hasTextureBuffer, api.glTexBuffer != nullptr, "texture buffers"},
            {&gles.hasDrawBaseVertex, api.glDrawElementsBaseVertex != nullptr, "base-vertex draws"},
            {&gles.hasMapBufferRange, api.glMapBufferRange != nullptr, "buffer range mapping"},
            {&gles.hasInvalidateFramebuffer, api.glInvalidateFramebuffer != nullptr, "framebuffer invalidation"},
            {&gles.hasBlendAdvanced, api.glBlendBarrier != nullptr, "advanced blending"},
            {&gles.hasMultiview, api.glFramebufferTextureMultiviewOVR != nullptr, "multiview"},
            {&gles.hasDirectStateAccess, api.glGetTextureParameteriv != nullptr, "direct state access"},
            {&gles.hasTimerQuery, api.glGetQueryObjectui64v != nullptr, "timer queries"},
            {&gles.hasDisjointTimerQuery, api.glGetQueryObjectui64v != nullptr, "disjoint timer queries"},
            {&gles.hasSamplerObjects, api.glGenSamplers != nullptr && api.glBindSampler != nullptr, "sampler objects"},
            {&gles.hasTextureStorage, api.glTexStorage2D != nullptr, "texture storage"},
            {&gles.hasCopyBuffer, api.glCopyBufferSubData != nullptr, "buffer copies"},
            {&gles.hasIndirectDraw, api.glDrawArraysIndirect != nullptr, "indirect draws"},
        };
        for (const Row& row : rows)
        {
            // Flags that are already off are passed over, so the log names only features the
            // driver claimed to have.
            if (*row.flag && !row.loaded)
            {
                *row.flag = false;
                printf_console("GLES: %s turned off: the driver lists them without their entry points\n", row.what);
            }
        }
        // The last three features are a number or shaderCaps bits rather than a bool, so they do
        // not fit the table and are tested one by one.
        if (caps.copyTextureSupport != 0 && api.glCopyImageSubData == nullptr)
        {
            caps.copyTextureSupport = 0;
            printf_console("GLES: %s turned off: the driver lists them without their entry points\n", "texture copies");
        }
        if (caps.sparseTextureSupport != 0 && api.glTexPageCommitment == nullptr)
        {
            caps.sparseTextureSupport = 0;
            printf_console("GLES: %s turned off: the driver lists them without their entry points\n", "sparse textures");
        }
        if ((caps.shaderCaps & 0x30000u) != 0 && api.glPatchParameteri == nullptr)
        {
            // Clears both tessellation bits together, as ReadLateScalars sets them together.
            caps.shaderCaps &= ~0x30000u;
            printf_console("GLES: %s turned off: the driver lists them without their entry points\n", "tessellation");
        }
    }
}
