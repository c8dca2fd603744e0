/*
 * Maps the engine's formats, texture dimensions and render states to GL enums and, for some, back
 * again. Init fills the member tables once from the caps and the context level, and the const
 * lookups then read them without testing the caps again. The free functions at the end use
 * constant tables and do not need Init. Inside Init the order matters: some rows overwrite or copy
 * earlier ones, and the storage flags are given out when all rows are final.
 */
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <algorithm>

namespace
{
    // Enums the ES headers do not name.
    constexpr uint32_t kGLLuminance = 0x1909;
    constexpr uint32_t kGLAlpha = 0x1906;
    constexpr uint32_t kGLSRGBExt = 0x8C40;
    constexpr uint32_t kGLSRGBAlphaExt = 0x8C42;
    constexpr uint32_t kGLETC1 = 0x8D64;
    constexpr uint32_t kGLRGBA16Ext = 0x805B;
    constexpr uint32_t kGLTextureCubeMapArray = 0x9009;
    constexpr uint32_t kGLTextureBuffer = 0x8C2A;

    // Four formats that share a component type. The index into internalFormat is the channel count
    // minus one, and integer selects the GL_*_INTEGER pixel formats, which GL requires for
    // unnormalized integer textures.
    struct Sized
    {
        uint32_t internalFormat[4];
        uint32_t type;
        bool integer;
    };

    // Rows 1-52 in groups of four (R, RG, RGB, RGBA).
    const Sized kSizedGroups[13] = {
        {{GL_SR8_EXT, GL_SRG8_EXT, GL_SRGB8, GL_SRGB8_ALPHA8}, GL_UNSIGNED_BYTE, false},
        {{GL_R8, GL_RG8, GL_RGB8, GL_RGBA8}, GL_UNSIGNED_BYTE, false},
        {{GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM}, GL_BYTE, false},
        {{GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI}, GL_UNSIGNED_BYTE, true},
        {{GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I}, GL_BYTE, true},
        {{GL_R16_EXT, GL_RG16_EXT, GL_RGB16_EXT, kGLRGBA16Ext}, GL_UNSIGNED_SHORT, false},
        {{GL_R16_SNORM_EXT, GL_RG16_SNORM_EXT, GL_RGB16_SNORM_EXT, GL_RGBA16_SNORM_EXT}, GL_SHORT, false},
        {{GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI}, GL_UNSIGNED_SHORT, true},
        {{GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I}, GL_SHORT, true},
        {{GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}, GL_UNSIGNED_INT, true},
        {{GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I}, GL_INT, true},
        {{GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F}, GL_HALF_FLOAT, false},
        {{GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F}, GL_FLOAT, false},
    };

    // Indexed by format number minus 96, so the order is fixed: the last entry, index 44, is
    // format 140.
    const uint32_t kCompressed[] = {
        GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
        GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
        GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
        GL_COMPRESSED_RED_RGTC1_EXT, GL_COMPRESSED_SIGNED_RED_RGTC1_EXT,
        GL_COMPRESSED_RED_GREEN_RGTC2_EXT, GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT,
        GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT,
        GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, GL_COMPRESSED_RGBA_BPTC_UNORM_EXT,
        GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
        GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
        GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
        GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
        0, // 118: ETC1 or ETC2 by level
        GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2,
        GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
        GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC,
        GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR,
    };
    // Catches an entry that was added or lost, but not two that were swapped.
    static_assert(sizeof(kCompressed) / sizeof(kCompressed[0]) == 140 - 96 + 1);

    // Rows 145 to 150. They repeat enums from kCompressed, so a reverse lookup finds the lower
    // row: 130, not 145, for ASTC 4x4.
    const uint32_t kLinearASTC[6] = {
        GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
        GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR,
    };

    // Indexed by dimension minus kFirstTextureDimension. Both directions of the target lookup use
    // it, so a new dimension is added here in order.
    const uint32_t kTargets[6] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, kGLTextureCubeMapArray, kGLTextureBuffer};

    struct SamplerDimension
    {
        uint32_t type;
        uint32_t dimension;
    };
    // Grouped by dimension for reading, not sorted by enum; Init sorts its own copy for the binary
    // search.
    const SamplerDimension kSamplerTypes[] = {
        {GL_SAMPLER_2D, 2}, {GL_SAMPLER_2D_SHADOW, 2}, {GL_SAMPLER_2D_MULTISAMPLE, 2}, {GL_INT_SAMPLER_2D, 2},
        {GL_INT_SAMPLER_2D_MULTISAMPLE, 2}, {GL_UNSIGNED_INT_SAMPLER_2D, 2}, {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
        {GL_SAMPLER_3D, 3}, {GL_INT_SAMPLER_3D, 3}, {GL_UNSIGNED_INT_SAMPLER_3D, 3},
        {GL_SAMPLER_CUBE, 4}, {GL_SAMPLER_CUBE_SHADOW, 4}, {GL_INT_SAMPLER_CUBE, 4}, {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
        {GL_SAMPLER_2D_ARRAY, 5},
        {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
        {GL_SAMPLER_BUFFER, 7}, {GL_INT_SAMPLER_BUFFER, 7}, {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
    };
}

// Each table is cleared or overwritten in full, so a second call with other caps leaves nothing
// behind from the first.
void TranslateGLES::Init(const GraphicsCaps& caps, ContextLevelGLES level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const bool es2 = level == kContextLevelES20;
    const bool storage = gles.hasTextureStorage;
    // ES 2.0 without texture storage takes unsized internal formats, which must equal the pixel
    // format; this flag selects them below.
    const bool es2NoStorage = es2 && !storage;
    const bool swizzled = gles.hasTextureSwizzle;
    // The OES extension and core GL use different enum values for half floats.
    const uint32_t halfType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;

    // Rows not set below keep an internalFormat of 0, which marks them as having no GL format.
    std::fill(std::begin(m_Formats), std::end(m_Formats), FormatRowGLES{});
    // Leaves the flags at 0; they are filled in by a pass over all rows further down.
    auto set = [&](int row, uint32_t internalFormat, uint32_t format, uint32_t type) {
        m_Formats[row] = {internalFormat, format, type, 0};
    };

    const uint32_t plain[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    const uint32_t integer[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    // The row is 1 + group * 4 + channels: group 1 (8-bit unsigned normalized) with channels 3
    // gives row 8, GL_RGBA8. Group 11 holds the half floats, whose type depends on the level.
    for (int group = 0; group < 13; ++group)
    {
        const Sized& sized = kSizedGroups[group];
        for (int channels = 0; channels < 4; ++channels)
        {
            const uint32_t type = group == 11 ? halfType : sized.type;
            set(1 + group * 4 + channels, sized.internalFormat[channels], sized.integer ? integer[channels] : plain[channels], type);
        }
    }

    // The pixel format column takes the sRGB enum just on ES 2.0 without storage and with sRGB
    // textures; otherwise plain RGB or RGBA goes with a sized sRGB internal format.
    const bool srgbFormatColumn = es2NoStorage && gles.hasSRGBTextures;
    const FormatRowGLES rgb8Srgb = {es2NoStorage ? kGLSRGBExt : GL_SRGB8, srgbFormatColumn ? kGLSRGBExt : GL_RGB, GL_UNSIGNED_BYTE, 0};
    const FormatRowGLES rgba8Srgb = {es2NoStorage ? kGLSRGBAlphaExt : GL_SRGB8_ALPHA8, srgbFormatColumn ? kGLSRGBAlphaExt : GL_RGBA, GL_UNSIGNED_BYTE, 0};
    // Replaces what the loop wrote for rows 3 and 4, so it has to come after it.
    m_Formats[3] = rgb8Srgb;
    m_Formats[4] = rgba8Srgb;
    // Without RG textures there is no red-only format, and a luminance texture takes its place.
    if (gles.hasTextureRG)
        set(5, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    else
        set(5, kGLLuminance, kGLLuminance, GL_UNSIGNED_BYTE);
    set(53, kGLLuminance, kGLLuminance, GL_UNSIGNED_BYTE);
    // With swizzles the alpha channel is stored as red; without them the GL alpha format is
    // needed.
    if (swizzled)
        set(54, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    else
        set(54, kGLAlpha, kGLAlpha, GL_UNSIGNED_BYTE);
    set(55, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT);
    m_Formats[56] = rgb8Srgb;
    // With swizzles, the bytes are uploaded as RGBA and the channel order is left to the swizzle,
    // so no BGRA extension is needed.
    const uint32_t bgraFormat = swizzled ? GL_RGBA : GL_BGRA_EXT;
    m_Formats[57] = {rgba8Srgb.internalFormat, bgraFormat, GL_UNSIGNED_BYTE, 0};
    set(58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    // Swizzle support decides first, then the desktop level, then storage. On an ES 3 device
    // without swizzles, storage needs the sized GL_BGRA8_EXT, while plain uploads use the unsized
    // GL_BGRA_EXT.
    uint32_t bgra8;
    if (swizzled)
        bgra8 = es2NoStorage ? GL_RGBA : GL_RGBA8;
    else if (IsDesktopLevel(level))
        bgra8 = GL_RGBA8;
    else
        bgra8 = storage ? GL_BGRA8_EXT : GL_BGRA_EXT;
    set(59, bgra8, bgraFormat, GL_UNSIGNED_BYTE);
    // The three- and four-channel rows of the 8-bit SNorm, unsigned and signed integer groups.
    // Copied, so the group loop must have run: row 60 becomes GL_RGB8_SNORM, row 65 GL_RGBA8I.
    const int snormIntRows[6] = {11, 12, 15, 16, 19, 20};
    for (int i = 0; i < 6; ++i)
        m_Formats[60 + i] = m_Formats[snormIntRows[i]];
    set(66, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    set(67, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    set(68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    set(69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    set(70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    set(71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    set(72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1);
    set(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    set(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    set(75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(76, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(79, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(87, rgba8Srgb.internalFormat, GL_RGBA, GL_UNSIGNED_BYTE);
    set(88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    set(89, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    set(90, gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    // Rows 91, 92 and 142 fall back step by step, each copying the row before it. With neither
    // 24-bit depth nor packed depth-stencil, all three end up as the 16-bit depth of row 90.
    if (gles.hasDepth24)
        set(91, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    else
        m_Formats[91] = m_Formats[90];
    if (gles.hasPackedDepthStencil)
        set(92, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    else
        m_Formats[92] = m_Formats[91];
    m_Formats[142] = m_Formats[92];
    set(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    set(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    set(95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE);
    set(143, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    // Compressed uploads have no pixel format or type, so both columns are 0. Row 118 is written
    // as 0 here and gets its real value from the line after the loop, which must stay behind it.
    for (int row = 96; row <= 140; ++row)
        set(row, kCompressed[row - 96], 0, 0);
    set(118, es2 ? kGLETC1 : GL_COMPRESSED_RGB8_ETC2, 0, 0);
    for (int i = 0; i < 6; ++i)
        set(145 + i, kLinearASTC[i], 0, 0);

    // Runs last because set and the row copies above leave the flags at 0. CreateAndUploadTexture
    // reads the flag to decide whether to allocate through CreateTexture.
    for (int row = 1; row < kGraphicsFormatCount; ++row)
    {
        if (m_Formats[row].internalFormat == 0)
            continue;
        bool useStorage = storage;
        // The luminance and alpha rows use storage just when swizzles are available as well.
        if (row == 53 || row == 54)
            useStorage = storage && swizzled;
        else if (row >= 96 && row <= 99)
            useStorage = storage && !gles.forbidS3TCStorage;
        m_Formats[row].flags = useStorage ? kFormatUseStorage : 0;
    }

    m_SamplerTypes.clear();
    for (const SamplerDimension& entry : kSamplerTypes)
        m_SamplerTypes.emplace_back(entry.type, entry.dimension);
    // DimensionFromSamplerType searches with lower_bound, which needs this order.
    std::sort(m_SamplerTypes.begin(), m_SamplerTypes.end());

    // ES 2.0 has no integer vertex attributes, so there rows 6 to 11 are read as floats without
    // normalization: a byte of 200 arrives as 200.0.
    const bool integerAttributes = !es2;
    m_VertexFormats[0] = {GL_FLOAT, false, false};
    m_VertexFormats[1] = {halfType, false, false};
    m_VertexFormats[2] = {GL_UNSIGNED_BYTE, false, true};
    m_VertexFormats[3] = {GL_BYTE, false, true};
    m_VertexFormats[4] = {GL_UNSIGNED_SHORT, false, true};
    m_VertexFormats[5] = {GL_SHORT, false, true};
    // Same order as rows 6 to 11 of the vertex formats.
    const uint32_t integerTypes[6] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_INT, GL_INT};
    for (int i = 0; i < 6; ++i)
        m_VertexFormats[6 + i] = {integerTypes[i], integerAttributes, false};

    const bool khr = gles.hasKHRDebug;
    // The KHR and EXT debug extensions name the first five object kinds with different enums; the
    // other five are the same for both.
    const uint32_t labels[10] = {
        khr ? uint32_t(GL_BUFFER) : uint32_t(GL_BUFFER_OBJECT_EXT), khr ? uint32_t(GL_SHADER) : uint32_t(GL_SHADER_OBJECT_EXT),
        khr ? uint32_t(GL_PROGRAM) : uint32_t(GL_PROGRAM_OBJECT_EXT), khr ? uint32_t(GL_VERTEX_ARRAY) : uint32_t(GL_VERTEX_ARRAY_OBJECT_EXT),
        khr ? uint32_t(GL_QUERY) : uint32_t(GL_QUERY_OBJECT_EXT), GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER,
    };
    std::copy(std::begin(labels), std::end(labels), m_LabelIdentifiers);

    // Without separate read and draw targets both slots hold GL_FRAMEBUFFER, so binding one
    // replaces the other.
    m_FramebufferTargets[0] = gles.hasReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = gles.hasReadDrawFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// The lowest matching row wins when several share an internal format: GL_RGBA8 gives 8, although
// row 88 has it too. An internal format of 0 gives row 0.
uint32_t TranslateGLES::FormatFromInternalFormat(uint32_t internalFormat) const
{
    for (uint32_t row = 0; row < uint32_t(kGraphicsFormatCount); ++row)
    {
        if (m_Formats[row].internalFormat == internalFormat)
            return row;
    }
    // Reached when no row holds the enum under the current caps. ETC1 maps to the ETC2 RGB row, as
    // ETC2 decoders also read ETC1 data; anything unknown is taken for row 8, RGBA8.
    switch (internalFormat)
    {
        case kGLSRGBAlphaExt: return 4;
        case kGLETC1: return 120;
        case GL_BGRA8_EXT: return 59;
        default: return 8;
    }
}

uint32_t TranslateGLES::DimensionFromSamplerType(uint32_t samplerType) const
{
    // Pairs compare by type first, and no dimension is below 0, so the search lands on the entry
    // for this type if there is one. Before Init the table is empty and the result is
    // kUnknownTextureDimension.
    auto found = std::lower_bound(m_SamplerTypes.begin(), m_SamplerTypes.end(), std::make_pair(samplerType, 0u));
    return found != m_SamplerTypes.end() && found->first == samplerType ? found->second : kUnknownTextureDimension;
}

uint32_t GLCompareFunction(uint8_t index)
{
    static const uint32_t kFunctions[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // An index of 9 or more is read as 0, so it compares as GL_ALWAYS.
    return kFunctions[index < 9 ? index : 0];
}

uint32_t GLStencilOp(uint8_t index)
{
    static const uint32_t kOperations[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // Out-of-range values become GL_KEEP, which leaves the stencil buffer unchanged.
    return kOperations[index < 8 ? index : 0];
}

uint32_t TextureTargetForDimension(int dimension)
{
    // Returns 0, which is no GL target, for a dimension outside the table.
    return dimension >= kFirstTextureDimension && dimension <= kLastTextureDimension ? kTargets[dimension - kFirstTextureDimension] : 0;
}

uint32_t DimensionFromTarget(uint32_t target)
{
    // The multisample targets are not in kTargets and fold into the plain dimensions. The way back
    // is therefore not exact: dimension 2 always gives GL_TEXTURE_2D.
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return 2;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return 5;
    for (int dimension = kFirstTextureDimension; dimension <= kLastTextureDimension; ++dimension)
    {
        if (kTargets[dimension - kFirstTextureDimension] == target)
            return uint32_t(dimension);
    }
    return kUnknownTextureDimension;
}

bool IsMultisampleSampler(uint32_t samplerType)
{
    return samplerType == GL_SAMPLER_2D_MULTISAMPLE;
}

int CandidateCount(int)
{
    return 1;
}

uint32_t Candidate(int dimension, int)
{
    // The second argument is ignored, which fits CandidateCount returning 1 for each dimension.
    return TextureTargetForDimension(dimension);
}
