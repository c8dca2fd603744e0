/*
 * Turns the driver's extension names into two bit sets and answers queries against them. An ES 2
 * style string is first cut into views by SplitExtensionString; ParseExtensionList then looks each
 * view up in one of two name tables and sets the bit at the index where it was found. That index
 * is also the enumerator's value, so a query is a range check and a bit test, with no string work.
 * The sets are shared by the whole process and have no lock, so a parse must not overlap with
 * queries. ExtensionStringHasName works on the raw string and does not touch the sets.
 */
#include "Runtime/GfxDevice/opengles/GLExtensions.h"

#include <bitset>
#include <cstring>

namespace
{
    // Row i must be the name of enumerator i, since a found row's index becomes the bit number. A
    // row too many does not compile, but a row too few does: the last element is then null, and
    // the search would build a string_view from it. Add a name here and its enumerator at the same
    // position.
    const char* const kGLExtensionNames[kGLExtensionCount] = {
        "GL_AMD_vertex_shader_layer",
        "GL_ANDROID_extension_pack_es31a",
        "GL_APPLE_color_buffer_packed_float",
        "GL_APPLE_framebuffer_multisample",
        "GL_APPLE_texture_format_BGRA8888",
        "GL_APPLE_texture_max_level",
        "GL_APPLE_texture_packed_float",
        "GL_ARB_clear_buffer_object",
        "GL_ARB_compute_shader",
        "GL_ARB_copy_buffer",
        "GL_ARB_copy_image",
        "GL_ARB_depth_clamp",
        "GL_ARB_depth_texture",
        "GL_ARB_direct_state_access",
        "GL_ARB_draw_buffers_blend",
        "GL_ARB_draw_elements_base_vertex",
        "GL_ARB_draw_indirect",
        "GL_ARB_draw_instanced",
        "GL_ARB_ES2_compatibility",
        "GL_ARB_ES3_compatibility",
        "GL_ARB_ES3_1_compatibility",
        "GL_ARB_ES3_2_compatibility",
        "GL_ARB_framebuffer_blit",
        "GL_ARB_framebuffer_object",
        "GL_ARB_framebuffer_sRGB",
        "GL_ARB_geometry_shader4",
        "GL_ARB_get_program_binary",
        "GL_ARB_internalformat_query2",
        "GL_ARB_invalidate_subdata",
        "GL_ARB_map_buffer_range",
        "GL_ARB_sampler_objects",
        "GL_ARB_separate_shader_objects",
        "GL_ARB_shader_image_load_store",
        "GL_ARB_shader_storage_buffer_object",
        "GL_ARB_shader_viewport_layer_array",
        "GL_ARB_sparse_texture",
        "GL_ARB_tessellation_shader",
        "GL_ARB_texture_compression_bptc",
        "GL_ARB_texture_compression_rgtc",
        "GL_ARB_texture_cube_map_array",
        "GL_ARB_texture_mirror_clamp_to_edge",
        "GL_ARB_texture_storage",
        "GL_ARB_texture_swizzle",
        "GL_ARB_texture_view",
        "GL_ARB_timer_query",
        "GL_ARB_transform_feedback3",
        "GL_ARB_uniform_buffer_object",
        "GL_ARB_vertex_array_object",
        "GL_ARB_vertex_buffer_object",
        "GL_ATI_meminfo",
        "GL_ATI_texture_mirror_once",
        "GL_EXT_blend_minmax",
        "GL_EXT_clip_cull_distance",
        "GL_EXT_color_buffer_float",
        "GL_EXT_color_buffer_half_float",
        "GL_EXT_copy_image",
        "GL_EXT_debug_label",
        "GL_EXT_debug_marker",
        "GL_EXT_direct_state_access",
        "GL_EXT_discard_framebuffer",
        "GL_EXT_disjoint_timer_query",
        "GL_EXT_draw_buffers",
        "GL_EXT_draw_elements_base_vertex",
        "GL_EXT_draw_instanced",
        "GL_EXT_float_blend",
        "GL_EXT_framebuffer_multisample_blit_scaled",
        "GL_EXT_geometry_shader",
        "GL_EXT_map_buffer_range",
        "GL_EXT_multisampled_render_to_texture",
        "GL_EXT_packed_depth_stencil",
        "GL_EXT_pvrtc_sRGB",
        "GL_EXT_render_snorm",
        "GL_EXT_separate_shader_objects",
        "GL_EXT_shader_texture_lod",
        "GL_EXT_shadow_samplers",
        "GL_EXT_sparse_texture",
        "GL_EXT_sRGB",
        "GL_EXT_sRGB_write_control",
        "GL_EXT_tessellation_shader",
        "GL_EXT_texture_buffer",
        "GL_EXT_texture_compression_rgtc",
        "GL_EXT_texture_compression_s3tc",
        "GL_EXT_texture_cube_map_array",
        "GL_EXT_texture_filter_anisotropic",
        "GL_EXT_texture_format_BGRA8888",
        "GL_EXT_texture_mirror_clamp",
        "GL_EXT_texture_mirror_clamp_to_edge",
        "GL_EXT_texture_norm16",
        "GL_EXT_texture_rg",
        "GL_EXT_texture_sRGB_decode",
        "GL_EXT_texture_sRGB_R8",
        "GL_EXT_texture_sRGB_RG8",
        "GL_EXT_texture_storage",
        "GL_EXT_texture_swizzle",
        "GL_EXT_texture_type_2_10_10_10_REV",
        "GL_EXT_texture_view",
        "GL_GOOGLE_depth_texture",
        "GL_IMG_multisampled_render_to_texture",
        "GL_IMG_texture_compression_pvrtc",
        "GL_IMG_texture_format_BGRA8888",
        "GL_KHR_blend_equation_advanced",
        "GL_KHR_blend_equation_advanced_coherent",
        "GL_KHR_debug",
        "GL_KHR_texture_compression_astc_ldr",
        "GL_KHR_texture_compression_astc_hdr",
        "GLX_MESA_query_renderer",
        "GL_NV_blend_equation_advanced",
        "GL_NV_blend_equation_advanced_coherent",
        "GL_NV_coverage_sample",
        "GL_NV_depth_nonlinear",
        "GL_NV_draw_buffers",
        "GL_NV_draw_instanced",
        "GL_NV_fbo_color_attachments",
        "GL_NV_framebuffer_blit",
        "GL_NV_framebuffer_multisample",
        "GL_NV_packed_float",
        "GL_NV_read_buffer",
        "GL_NV_sRGB_formats",
        "GL_NV_timer_query",
        "GL_NV_viewport_array2",
        "GL_NVX_gpu_memory_info",
        "GL_OES_compressed_ETC1_RGB8_texture",
        "GL_OES_copy_image",
        "GL_OES_depth24",
        "GL_OES_depth_texture",
        "GL_OES_depth_texture_cube_map",
        "GL_OES_draw_elements_base_vertex",
        "GL_OES_EGL_image",
        "GL_OES_element_index_uint",
        "GL_OES_fbo_render_mipmap",
        "GL_OES_geometry_shader",
        "GL_OES_get_program_binary",
        "GL_OES_mapbuffer",
        "GL_OES_packed_depth_stencil",
        "GL_OES_tessellation_shader",
        "GL_OES_texture_3D",
        "GL_OES_texture_cube_map_array",
        "GL_OES_texture_float",
        "GL_OES_texture_float_linear",
        "GL_OES_texture_half_float",
        "GL_OES_texture_half_float_linear",
        "GL_OES_texture_npot",
        "GL_OES_texture_view",
        "GL_OES_vertex_array_object",
        "GL_OES_vertex_half_float",
        "GL_OVR_multiview",
        "GL_OVR_multiview_multisampled_render_to_texture",
        "GL_WEBGL_depth_texture",
    };

    // Same order rule as the table above, against WebGLExtension. Names here lack the "GL_" start,
    // so "WEBGL_depth_texture" is found in this table while "GL_WEBGL_depth_texture" is found in
    // the other one.
    const char* const kWebGLExtensionNames[kWebGLExtensionCount] = {
        "ANGLE_instanced_arrays",
        "EXT_texture_filter_anisotropic",
        "EXT_sRGB",
        "WEBGL_color_buffer_float",
        "WEBGL_compressed_texture_astc_ldr",
        "WEBGL_compressed_texture_es3",
        "WEBGL_compressed_texture_etc1",
        "WEBGL_compressed_texture_pvrtc",
        "WEBGL_compressed_texture_s3tc",
        "WEBGL_compressed_texture_s3tc_srgb",
        "WEBGL_depth_texture",
        "WEBGL_draw_buffers",
        "WEBKIT_EXT_texture_filter_anisotropic",
        "WEBKIT_WEBGL_compressed_texture_s3tc",
    };

    // Static storage starts with every bit clear, so a query made before the first parse answers
    // false.
    std::bitset<kGLExtensionCount> s_GLExtensions;
    std::bitset<kWebGLExtensionCount> s_WebGLExtensions;

    bool StartsWith(std::string_view text, std::string_view prefix)
    {
        // substr cuts its count to the text's length, so a text shorter than the prefix, such as
        // "GL" against "GL_", compares unequal and does not throw.
        return text.substr(0, prefix.size()) == prefix;
    }

    // N is deduced from the table, which keeps the loop within its rows. The search is linear and
    // compares whole names. An unknown name leaves the bits as they were, and a name listed twice
    // sets the same bit again.
    template<size_t N, typename Bits>
    void SetKnownName(std::string_view name, const char* const (&names)[N], Bits& bits)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (name == names[i])
            {
                bits.set(i);
                return;
            }
        }
    }

    bool IsBlankOrEnd(char c)
    {
        // The terminator counts as a boundary too, so the last name of a string needs no blank
        // after it.
        return c == ' ' || c == '\0';
    }
}

void ParseExtensionList(const GLExtensionList& list)
{
    // Without this, a second parse would add to the first, and extensions of an earlier context
    // would still be reported.
    ClearExtensions();
    for (std::string_view name : list)
    {
        // "GLX_" needs its own test because its third character is 'X', so it does not start with
        // "GL_". Without it, "GLX_MESA_query_renderer" would be looked up among the WebGL names
        // and missed.
        if (StartsWith(name, "GL_") || StartsWith(name, "GLX_"))
            SetKnownName(name, kGLExtensionNames, s_GLExtensions);
        else
            SetKnownName(name, kWebGLExtensionNames, s_WebGLExtensions);
    }
}

void ClearExtensions()
{
    s_GLExtensions.reset();
    s_WebGLExtensions.reset();
}

bool HasExtension(GLExtension extension)
{
    // The range is tested first because bitset::test throws on an index past the end. The count
    // enumerator is out of range as well and gives false.
    return extension >= 0 && extension < kGLExtensionCount && s_GLExtensions.test(extension);
}

bool HasWebGLExtension(WebGLExtension extension)
{
    return extension >= 0 && extension < kWebGLExtensionCount && s_WebGLExtensions.test(extension);
}

const char* GetExtensionName(GLExtension extension)
{
    // Out-of-range values give an empty string and not null, so the result can be printed as it
    // is. The text is static and need not be freed.
    return extension >= 0 && extension < kGLExtensionCount ? kGLExtensionNames[extension] : "";
}

// The blank goes in front of each name, so the names "A" and "B" give " A B", four characters: the
// sum of the name lengths plus one per name.
std::string JoinExtensionNames(const GLExtensionList& list)
{
    std::string joined;
    for (std::string_view name : list)
    {
        joined += ' ';
        joined += name;
    }
    return joined;
}

// Names are appended, and what the list already held stays. The views point into the given string,
// so that string must outlive the list's use.
void SplitExtensionString(const char* extensions, GLExtensionList& list)
{
    if (extensions == nullptr)
        return;
    const char* at = extensions;
    while (*at != '\0')
    {
        // For "  A B " this skips two blanks and takes "A", then one blank and takes "B". After
        // the last blank it stops on the terminator with nothing between start and at, which is
        // why the length is tested before appending.
        while (*at == ' ')
            ++at;
        const char* start = at;
        while (!IsBlankOrEnd(*at))
            ++at;
        if (at != start)
            list.emplace_back(start, size_t(at - start));
    }
}

bool ExtensionStringHasName(const char* extensions, const char* name)
{
    // An empty name is refused here, since strstr finds it at every position and the search below
    // would have no real name to bound.
    if (extensions == nullptr || name == nullptr || *name == '\0')
        return false;
    const size_t length = std::strlen(name);
    // The search goes on one character after a rejected hit. With "GL_EXT_sRGB_write_control
    // GL_EXT_sRGB" and the name "GL_EXT_sRGB", the first hit is followed by '_' and rejected, and
    // the second ends at the terminator and counts.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        // The test for the string's start comes first, so at[-1] is not read before the first
        // character. Reading at[length] stays inside the string as well: strstr matched that many
        // characters, so it is at most the terminator.
        const bool startsName = at == extensions || at[-1] == ' ';
        if (startsName && IsBlankOrEnd(at[length]))
            return true;
    }
    return false;
}
