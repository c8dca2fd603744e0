#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <algorithm>

namespace
{
    constexpr uint32_t S = kFormatUsageSample;
    constexpr uint32_t L = kFormatUsageLinear;
    constexpr uint32_t SP = kFormatUsageSparse;
    constexpr uint32_t R = kFormatUsageRender;
    constexpr uint32_t B = kFormatUsageBlend;
    constexpr uint32_t RW = kFormatUsageLoadStore;

    // Graphics-format numbers named below.
    enum
    {
        kR8sRGB = 1, kRG8sRGB, kRGB8sRGB, kRGBA8sRGB,
        kR8UNorm, kRG8UNorm, kRGB8UNorm, kRGBA8UNorm,
        kR8SNorm, kRG8SNorm, kRGB8SNorm, kRGBA8SNorm,
        kR8UInt = 13, kR8SInt = 17,
        kR16UNorm = 21, kRG16UNorm, kRGB16UNorm, kRGBA16UNorm,
        kR16SNorm, kRG16SNorm, kRGB16SNorm, kRGBA16SNorm,
        kR16UInt = 29, kR16SInt = 33, kR32UInt = 37, kR32SInt = 41,
        kR16SFloat = 45, kRG16SFloat, kRGB16SFloat, kRGBA16SFloat,
        kR32SFloat, kRG32SFloat, kRGB32SFloat, kRGBA32SFloat,
        kLuminance8, kAlpha8, kAlpha16,
        kBGR8sRGB, kBGRA8sRGB, kBGR8UNorm, kBGRA8UNorm, kBGR8SNorm, kBGRA8SNorm,
        kBGR8UInt, kBGRA8UInt, kBGR8SInt, kBGRA8SInt,
        kRGBA4, kBGRA4, kR5G6B5, kB5G6B5, kRGB5A1, kBGR5A1, kA1RGB5,
        kRGB9E5, kRG11B10, kRGB10A2UNorm, kRGB10A2UInt, kRGB10A2SInt,
        kBGR10A2UNorm, kBGR10A2UInt, kBGR10A2SInt,
        kARGB8sRGB = 87, kARGB8UNorm, kARGB32SFloat,
        kD16, kD24, kD24S8, kD32, kD32S8, kS8,
        kFirstCompressed = 96, kLastClassicCompressed = 140,
        kYUV141 = 141, kFormat142, kFormat143, kYUV144,
        kFirstASTCHDR = 145, kLastASTCHDR = 150,
    };

    bool IsCompressed(int format)
    {
        return (format >= kFirstCompressed && format <= kLastClassicCompressed) || (format >= kFirstASTCHDR && format <= kLastASTCHDR);
    }
}

void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const ContextLevelGLES level = gles.level;
    const bool clamped = gles.forceClamped;
    auto E = [&](GLExtension e) { return !clamped && HasExtension(e); };
    auto W = [&](WebGLExtension e) { return !clamped && HasWebGLExtension(e); };
    // The clauses that test their extensions even when clamped.
    auto Any = [](GLExtension e) { return HasExtension(e); };

    const bool es2 = level == kContextLevelES20;
    const bool es = IsESLevel(level);
    const bool D = IsDesktopLevel(level);
    const bool es3 = IsLevelBetween(level, kContextLevelES30, kContextLevelES32);
    const bool Sr = D || es3;
    const bool RG = gles.hasTextureRG;
    const bool N2 = !es2;
    const bool C = (caps.shaderCaps & 0x4000u) != 0;
    const bool DC = D && C;
    const bool SPc = caps.sparseTextureSupport != 0;
    const bool K = D || Any(kGL_EXT_render_snorm);
    const bool T16 = D || (es3 && Any(kGL_EXT_texture_norm16));
    const bool R16 = D || Any(kGL_EXT_texture_norm16);
    const bool H = es2 ? E(kGL_OES_texture_half_float) : true;
    const uint32_t HL = (es2 ? Any(kGL_OES_texture_half_float_linear) : (D || es3)) ? L : 0;
    const bool F = es2 ? E(kGL_OES_texture_float) : true;
    const uint32_t FL = ((es && Any(kGL_OES_texture_float_linear)) || D) ? L : 0;
    bool RH = D || level == kContextLevelES32;
    if (!RH && !clamped)
    {
        if (HasExtension(kGL_EXT_color_buffer_float))
            RH = !(es && gles.isAdreno && caps.rendererString.find("Adreno (TM) 3") != std::string::npos);
        else if (HasExtension(kGL_EXT_color_buffer_half_float))
            RH = es3 || (es2 && HasExtension(kGL_EXT_texture_rg) && HasExtension(kGL_OES_texture_half_float));
    }
    const bool RHA = D || level == kContextLevelES32 || E(kGL_EXT_color_buffer_float) || E(kGL_EXT_color_buffer_half_float);
    const bool RF = D || level == kContextLevelES32 || E(kGL_EXT_color_buffer_float);
    const bool RFW = RF || W(kWEBGL_color_buffer_float);
    const bool FB = Any(kGL_EXT_float_blend);
    const bool PF = es2 ? (E(kGL_APPLE_texture_packed_float) || E(kGL_NV_packed_float)) : true;
    bool RPA = false;
    if (!clamped)
        RPA = es3 ? HasExtension(kGL_APPLE_color_buffer_packed_float)
                  : HasExtension(kGL_APPLE_color_buffer_packed_float) && HasExtension(kGL_APPLE_texture_packed_float);
    bool RP = D || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32);
    if (IsLevelBetween(level, kContextLevelES30, kContextLevelES31))
        RP = E(kGL_EXT_color_buffer_float) || E(kGL_APPLE_color_buffer_packed_float);
    else if (es2)
        RP = (E(kGL_APPLE_color_buffer_packed_float) && E(kGL_APPLE_texture_packed_float)) || E(kGL_NV_packed_float);
    const bool R10 = es2 ? Any(kGL_EXT_texture_type_2_10_10_10_REV) : true;
    const bool SW = gles.hasTextureSwizzle;
    uint32_t BGRA = 2;
    if (D || SW || Any(kGL_APPLE_texture_format_BGRA8888) || Any(kGL_EXT_texture_format_BGRA8888))
        BGRA = 3;
    else if (Any(kGL_IMG_texture_format_BGRA8888))
        BGRA = 3;
    const bool DXT = D || E(kGL_EXT_texture_compression_s3tc) || W(kWEBGL_compressed_texture_s3tc) || W(kWEBKIT_WEBGL_compressed_texture_s3tc);
    const bool DXTS = D || E(kGL_EXT_sRGB) || E(kGL_NV_sRGB_formats) || (!clamped && gles.isIntel) || W(kWEBGL_compressed_texture_s3tc_srgb);
    uint32_t BC45 = 2;
    if (D || E(kGL_ARB_texture_compression_rgtc) || E(kGL_EXT_texture_compression_rgtc))
        BC45 = 3;
    const bool BPTC = IsLevelBetween(level, kContextLevelGL42, kContextLevelGL45) || E(kGL_ARB_texture_compression_bptc);
    const bool PV = E(kGL_IMG_texture_compression_pvrtc) || W(kWEBGL_compressed_texture_pvrtc);
    const bool PVS = E(kGL_EXT_pvrtc_sRGB);
    const bool E2 = !gles.isAMD
        && (IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || es3 || E(kGL_ARB_ES3_compatibility) || W(kWEBGL_compressed_texture_es3));
    const bool E1 = E2 || E(kGL_OES_compressed_ETC1_RGB8_texture) || W(kWEBGL_compressed_texture_etc1);
    const bool AL = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32) || E(kGL_KHR_texture_compression_astc_ldr)
        || W(kWEBGL_compressed_texture_astc_ldr);
    const bool AH = E(kGL_KHR_texture_compression_astc_hdr);

    auto when = [](bool condition, uint32_t bits) { return condition ? bits : 0u; };
    auto group = [&](bool X, bool Y, bool randomWrite, uint32_t linear = L) {
        return when(X, S) | when(Y, R | B) | linear | when((X || Y) && SPc, SP) | when(randomWrite, RW);
    };

    uint32_t* words = caps.formatCaps;
    std::fill(words, words + kGraphicsFormatCount, 0u);
    words[kR8sRGB] = L | when(Any(kGL_EXT_texture_sRGB_R8), S);
    words[kRG8sRGB] = L | when(Any(kGL_EXT_texture_sRGB_RG8), S);
    words[kRGB8sRGB] = when(Sr, S) | L | when(D, R | B);
    words[kRGBA8sRGB] = L | when(Sr, S | R | B);
    words[kR8UNorm] = when(es || RG, S) | L | when(RG, R | B) | when((es || RG) && SPc, SP) | when(DC, RW);
    words[kRG8UNorm] = group(RG, RG, DC);
    words[kRGB8UNorm] = 0x33;
    words[kRGBA8UNorm] = 0x33 | when(SPc, SP) | when(C, RW);
    words[kR8SNorm] = group(N2, K, DC);
    words[kRG8SNorm] = group(N2, K, DC);
    words[kRGBA8SNorm] = group(N2, K, C);
    words[kRGB8SNorm] = when(N2, S) | L | when(D, R | B);
    for (int base : {kR8UInt, kR8SInt, kR16UInt, kR16SInt, kR32UInt, kR32SInt})
    {
        const bool wide = base == kR32UInt || base == kR32SInt;
        for (int channels = 0; channels < 4; ++channels)
        {
            const int format = base + channels;
            if (channels == 2)
            {
                words[format] = when(N2, S) | when(D, R) | when(wide && (D || N2) && SPc, SP);
                continue;
            }
            const bool rwWithCompute = channels == 3 || (wide && channels == 0);
            words[format] = when(N2, S | R) | when(N2 && SPc, SP) | when(rwWithCompute ? C : DC, RW);
        }
    }
    words[kR16UNorm] = group(T16, R16, DC);
    words[kRG16UNorm] = group(T16, R16, DC);
    words[kRGBA16UNorm] = group(T16, R16, C);
    words[kR16SNorm] = group(T16, K, DC);
    words[kRG16SNorm] = group(T16, K, DC);
    words[kRGBA16SNorm] = group(T16, K, C);
    words[kRGB16UNorm] = when(T16, S) | L | when(D, R | B);
    words[kRGB16SNorm] = when(T16, S) | L | when(D, R | B);
    words[kR16SFloat] = group(H && RG, RH, DC, HL);
    words[kRG16SFloat] = group(H && RG, RH, DC, HL);
    words[kRGB16SFloat] = when(H, S) | when(D, R | B) | HL;
    words[kRGBA16SFloat] = group(H, RHA, C, HL);
    for (int format : {kR32SFloat, kRG32SFloat})
    {
        const bool X = F && RG;
        words[format] = when(X, S) | when(RF, R) | when(RF && (D || FB), B) | FL | when((X || RF) && SPc, SP)
            | when(format == kR32SFloat ? C : DC, RW);
    }
    words[kRGB32SFloat] = when(F, S) | when(D, R | B) | FL;
    words[kRGBA32SFloat] = when(F, S) | when(RFW, R) | when(RFW && (D || FB), B) | FL | when(C, RW);
    words[kLuminance8] = L | when(es2, S);
    words[kAlpha8] = RG && SW ? 3u : L | when(es2, S);
    words[kAlpha16] = L | when(T16 && SW, S);
    words[kBGR8sRGB] = L | when(SW, S);
    words[kBGR8UNorm] = L | when(SW, S);
    words[kBGRA8sRGB] = BGRA;
    words[kBGRA8UNorm] = BGRA;
    words[kBGR8SNorm] = L | when(N2, S);
    words[kBGRA8SNorm] = L | when(N2, S);
    for (int format : {kBGR8UInt, kBGRA8UInt, kBGR8SInt, kBGRA8SInt})
        words[format] = when(N2, S);
    words[kRGBA4] = 0x13;
    words[kB5G6B5] = 0x13;
    words[kBGR5A1] = 0x13;
    words[kBGRA4] = 0x12;
    words[kR5G6B5] = 0x12 | when(D, S) | when(SPc, SP);
    words[kRGB5A1] = 0x12 | when(es, S);
    words[kA1RGB5] = L | when(D, S | R);
    words[kRGB9E5] = group(PF, RPA, false);
    words[kRG11B10] = group(PF, RP, DC);
    words[kRGB10A2UNorm] = group(R10, R10, DC);
    words[kRGB10A2UInt] = L | when(D, S | R) | when(D && SPc, SP) | when(DC, RW);
    words[kBGR10A2UNorm] = L | when(N2, S);
    words[kBGR10A2UInt] = L | when(N2, S);
    words[kARGB8sRGB] = D ? 0x32u : 2u;
    words[kARGB8UNorm] = Sr ? 0x32u : 2u;
    words[kD16] = 0x31 | when(D, L);
    words[kD24] = when(gles.hasDepth24, S | R | B) | when(D, L);
    words[kD24S8] = R | when(gles.hasPackedDepthStencil, S | B) | when(D, L);
    words[kD32] = when(N2, S | R | B) | when(D, L);
    words[kD32S8] = when(N2, S | R | B) | when(D, L);
    words[kS8] = L | when(N2, S | R | B);
    for (int format = 96; format <= 101; ++format)
        words[format] = L | when(format % 2 == 0 ? DXTS : DXT, S);
    for (int format = 102; format <= 105; ++format)
        words[format] = BC45;
    for (int format = 106; format <= 109; ++format)
        words[format] = L | when(BPTC, S);
    for (int format = 110; format <= 117; ++format)
        words[format] = L | when(format % 2 == 0 ? PVS : PV, S);
    words[118] = L | when(E1, S);
    for (int format = 119; format <= 128; ++format)
        words[format] = L | when(E2, S);
    for (int format = 129; format <= 140; ++format)
        words[format] = L | when(AL, S);
    for (int format = kFirstASTCHDR; format <= kLastASTCHDR; ++format)
        words[format] = L | when(AH, S);
    words[kYUV141] = L;
    words[kFormat142] = when(gles.hasNativeDepthTexture, R) | when(D, L);
    words[kFormat143] = gles.hasShadowSamplers ? 0x12u : 2u;

    // CPU access.
    static const int kCPUAccessible[] = {
        kR8sRGB, kRG8sRGB, kRGB8sRGB, kRGBA8sRGB, kR8UNorm, kRG8UNorm, kRGB8UNorm, kRGBA8UNorm, kR16UNorm, kAlpha8,
        kARGB8sRGB, kARGB8UNorm, kRGBA4, kB5G6B5, kR16SFloat, kRG16SFloat, kRGBA16SFloat, kR32SFloat, kRG32SFloat,
        kRGBA32SFloat, kARGB32SFloat, kRGB9E5,
    };
    static const int kReadBackRenderable[] = {
        kRG8sRGB, kRGB8sRGB, kRGBA8sRGB, kRG8UNorm, kRGB8UNorm, kRGBA8UNorm, kARGB8sRGB, kARGB8UNorm, kR16SFloat,
        kR16UNorm, kRGBA16SFloat, kRGBA32SFloat, kARGB32SFloat,
    };
    for (int format = 1; format < kGraphicsFormatCount; ++format)
    {
        uint32_t& word = words[format];
        if ((word & S) != 0)
        {
            if (std::find(std::begin(kCPUAccessible), std::end(kCPUAccessible), format) != std::end(kCPUAccessible))
                word |= kFormatUsageGetPixels | kFormatUsageSetPixels;
            else if (IsCompressed(format))
                word |= kFormatUsageGetPixels;
        }
        if ((word & R) != 0)
        {
            const bool listed = std::find(std::begin(kReadBackRenderable), std::end(kReadBackRenderable), format) != std::end(kReadBackRenderable);
            if (listed || (format == kB5G6B5 && es))
                word |= kFormatUsageReadPixels;
        }
    }

    // Default formats: the colour space is not known this early, so the gamma-space entry.
    caps.defaultLDRFormat[0] = kRGBA8UNorm;
    caps.defaultLDRFormat[1] = (words[kRGBA8sRGB] & R) != 0 ? kRGBA8sRGB : kRGBA8UNorm;
    if (es && api.glGetIntegerv != nullptr)
    {
        const FramebufferBitsGLES bits = api.GetFramebufferBits();
        if (bits.red == 5 && bits.green == 6 && bits.blue == 5)
            caps.defaultLDRFormat[0] = kB5G6B5;
    }
    caps.defaultFormat = caps.defaultLDRFormat[0];
    if ((words[kRGBA16SFloat] & R) != 0)
        caps.defaultHDRFormat = kRGBA16SFloat;
    else if ((words[kRGBA32SFloat] & R) != 0)
        caps.defaultHDRFormat = kRGBA32SFloat;
    else
        caps.defaultHDRFormat = caps.defaultFormat;
    if ((words[kR16UNorm] & S) != 0)
        caps.defaultR16Format = kR16UNorm;
    else if ((words[kR16SFloat] & S) != 0)
        caps.defaultR16Format = kR16SFloat;
    else
        caps.defaultR16Format = kR8UNorm;
    if (D)
        caps.singlePassStereoSupport = 1;
    else
        caps.singlePassStereoSupport = gles.hasMultiview ? 3 : gles.hasVertexShaderLayer ? 2 : 0;
}

void ApplyMultisampleFormatCaps(ApiGLES& api, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    if (gles.maxAASamples <= 1)
        return;
    for (int format = 1; format < kGraphicsFormatCount; ++format)
    {
        uint32_t& word = caps.formatCaps[format];
        if ((word & R) == 0)
            continue;
        int samples = gles.maxAASamples;
        if (gles.level != kContextLevelES20)
            samples = std::min(samples, api.GetMaxSamples(GL_RENDERBUFFER, api.GetTranslation().GetFormatRow(uint32_t(format)).internalFormat));
        if (samples >= 16)
            word |= 0x3C00u;
        else if (samples >= 8)
            word |= 0x1C00u;
        else if (samples >= 4)
            word |= 0xC00u;
        else if (samples >= 2)
            word |= 0x400u;
    }
}
