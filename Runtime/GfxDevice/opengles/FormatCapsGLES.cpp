/*
 * Works out what each graphics format can be used for on the current OpenGL context and stores it
 * as one word of usage bits per format in caps.formatCaps. The first function turns the context
 * level, the extensions and the capabilities found earlier into conditions, and builds the words
 * from them. It then derives the CPU access bits and the default formats from the finished words.
 * The second function adds sample count bits to the words that allow rendering, so it has to run
 * after the first, which clears the table.
 */
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <algorithm>

namespace
{
    // Usage bits for the rows below. The function's conditions have similarly short names but are
    // mostly bools: R is a bit, while RG, RH and RF say whether something is available.
    constexpr uint32_t S = kFormatUsageSample;
    constexpr uint32_t L = kFormatUsageLinear;
    constexpr uint32_t SP = kFormatUsageSparse;
    constexpr uint32_t R = kFormatUsageRender;
    constexpr uint32_t B = kFormatUsageBlend;
    constexpr uint32_t RW = kFormatUsageLoadStore;
}

// Reads caps.gles, shaderCaps, sparseTextureSupport and rendererString, so these must be filled in
// before the call. Earlier contents of formatCaps are lost.
void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const ContextLevelGLES level = gles.level;
    const bool clamped = gles.forceClamped;
    // An extension tested through E or W counts as absent when the capabilities are clamped. Which
    // of E and Any a condition uses therefore decides whether clamping affects it.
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
    // C alone allows load/store for some formats, while DC limits it to desktop levels: the RGBA8
    // row uses C, the R8 and RG8 rows DC.
    const bool DC = D && C;
    const bool SPc = caps.sparseTextureSupport != 0;
    const bool K = D || Any(kGL_EXT_render_snorm);
    // Sampling and rendering of 16-bit normalised formats are separate conditions: on ES, sampling
    // also needs a 3.x level, while rendering needs only the extension.
    const bool T16 = D || (es3 && Any(kGL_EXT_texture_norm16));
    const bool R16 = D || Any(kGL_EXT_texture_norm16);
    const bool H = es2 ? E(kGL_OES_texture_half_float) : true;
    // Linear filtering of half floats is kept as bits rather than a bool, so that it can be passed
    // to group in place of its default.
    const uint32_t HL = (es2 ? Any(kGL_OES_texture_half_float_linear) : (D || es3)) ? L : 0;
    const bool F = es2 ? E(kGL_OES_texture_float) : true;
    // On ES, even at 3.x, filtering 32-bit floats takes the extension. Desktop levels have it
    // built in.
    const uint32_t FL = ((es && Any(kGL_OES_texture_float_linear)) || D) ? L : 0;
    bool RH = D || level == kContextLevelES32;
    if (!RH && !clamped)
    {
        // The full float extension is tested first and settles the result. An ES context on an
        // Adreno whose renderer string contains "Adreno (TM) 3" therefore gets false, even if it
        // also lists the half-float extension.
        if (HasExtension(kGL_EXT_color_buffer_float))
            RH = !(es && gles.isAdreno && caps.rendererString.find("Adreno (TM) 3") != std::string::npos);
        else if (HasExtension(kGL_EXT_color_buffer_half_float))
            RH = es3 || (es2 && HasExtension(kGL_EXT_texture_rg) && HasExtension(kGL_OES_texture_half_float));
    }
    // Used for the four-channel half-float format only, without the Adreno exclusion that applies
    // to RH.
    const bool RHA = D || level == kContextLevelES32 || E(kGL_EXT_color_buffer_float) || E(kGL_EXT_color_buffer_half_float);
    const bool RF = D || level == kContextLevelES32 || E(kGL_EXT_color_buffer_float);
    // The WebGL extension counts only towards RGBA32. The one- and two-channel float rows use RF.
    const bool RFW = RF || W(kWEBGL_color_buffer_float);
    // On ES, blending into 32-bit float targets is an ability apart from rendering to them, so
    // those rows test it as well.
    const bool FB = Any(kGL_EXT_float_blend);
    const bool PF = es2 ? (E(kGL_APPLE_texture_packed_float) || E(kGL_NV_packed_float)) : true;
    bool RPA = false;
    // ES 3.x levels can sample packed floats without an extension, so there the render extension
    // is enough. At other levels the texture extension is required too.
    if (!clamped)
        RPA = es3 ? HasExtension(kGL_APPLE_color_buffer_packed_float)
                  : HasExtension(kGL_APPLE_color_buffer_packed_float) && HasExtension(kGL_APPLE_texture_packed_float);
    bool RP = D || IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32);
    // For these levels the value above is false, and the branches replace it with what the
    // extensions offer.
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
    // The sRGB variants have a condition of their own, as a driver can offer the compressed
    // formats without them. Intel is accepted without an extension unless clamped.
    const bool DXTS = D || E(kGL_EXT_sRGB) || E(kGL_NV_sRGB_formats) || (!clamped && gles.isIntel) || W(kWEBGL_compressed_texture_s3tc_srgb);
    uint32_t BC45 = 2;
    if (D || E(kGL_ARB_texture_compression_rgtc) || E(kGL_EXT_texture_compression_rgtc))
        BC45 = 3;
    const bool BPTC = IsLevelBetween(level, kContextLevelGL42, kContextLevelGL45) || E(kGL_ARB_texture_compression_bptc);
    const bool PV = E(kGL_IMG_texture_compression_pvrtc) || W(kWEBGL_compressed_texture_pvrtc);
    const bool PVS = E(kGL_EXT_pvrtc_sRGB);
    // The AMD test comes first and overrides the level and the extensions.
    const bool E2 = !gles.isAMD
        && (IsLevelBetween(level, kContextLevelGL43, kContextLevelGL45) || es3 || E(kGL_ARB_ES3_compatibility) || W(kWEBGL_compressed_texture_es3));
    // ETC2 decoders also read ETC1 data, so E2 implies E1.
    const bool E1 = E2 || E(kGL_OES_compressed_ETC1_RGB8_texture) || W(kWEBGL_compressed_texture_etc1);
    const bool AL = IsLevelBetween(level, kContextLevelES31AEP, kContextLevelES32) || E(kGL_KHR_texture_compression_astc_ldr)
        || W(kWEBGL_compressed_texture_astc_ldr);
    const bool AH = E(kGL_KHR_texture_compression_astc_hdr);

    auto when = [](bool condition, uint32_t bits) { return condition ? bits : 0u; };
    // Builds a common row: X allows sampling, Y rendering with blending, and either one admits
    // sparse use if the device has it. The linear bits go in even when X and Y are both false, so
    // such a word is not 0, and a set linear bit does not mean the format can be sampled.
    auto group = [&](bool X, bool Y, bool randomWrite, uint32_t linear = L) {
        return when(X, S) | when(Y, R | B) | linear | when((X || Y) && SPc, SP) | when(randomWrite, RW);
    };

    uint32_t* words = caps.formatCaps;
    // Formats without a row below keep 0, meaning no use at all.
    std::fill(words, words + kGraphicsFormatCount, 0u);
    words[kFormatR8_SRGB] = L | when(Any(kGL_EXT_texture_sRGB_R8), S);
    words[kFormatRG8_SRGB] = L | when(Any(kGL_EXT_texture_sRGB_RG8), S);
    words[kFormatRGB8_SRGB] = when(Sr, S) | L | when(D, R | B);
    words[kFormatRGBA8_SRGB] = L | when(Sr, S | R | B);
    // ES levels can sample this format without RG, but rendering to it needs RG.
    words[kFormatR8_UNorm] = when(es || RG, S) | L | when(RG, R | B) | when((es || RG) && SPc, SP) | when(DC, RW);
    words[kFormatRG8_UNorm] = group(RG, RG, DC);
    words[kFormatRGB8_UNorm] = 0x33;
    words[kFormatRGBA8_UNorm] = 0x33 | when(SPc, SP) | when(C, RW);
    words[kFormatR8_SNorm] = group(N2, K, DC);
    words[kFormatRG8_SNorm] = group(N2, K, DC);
    words[kFormatRGBA8_SNorm] = group(N2, K, C);
    words[kFormatRGB8_SNorm] = when(N2, S) | L | when(D, R | B);
    // Relies on the one- to four-channel formats of a type having consecutive numbers. Integer
    // formats get no linear or blend bit, since GL neither filters nor blends them.
    for (int base : {kFormatR8_UInt, kFormatR8_SInt, kFormatR16_UInt, kFormatR16_SInt, kFormatR32_UInt, kFormatR32_SInt})
    {
        const bool wide = base == kFormatR32_UInt || base == kFormatR32_SInt;
        for (int channels = 0; channels < 4; ++channels)
        {
            const int format = base + channels;
            // Three-channel integers get no load/store bit, and render on desktop levels only.
            if (channels == 2)
            {
                words[format] = when(N2, S) | when(D, R) | when(wide && (D || N2) && SPc, SP);
                continue;
            }
            // With C alone, load/store goes to the four-channel formats and to single-channel
            // 32-bit ones. So R32 and RGBA8 can have it on ES, while RG32 needs a desktop level.
            const bool rwWithCompute = channels == 3 || (wide && channels == 0);
            words[format] = when(N2, S | R) | when(N2 && SPc, SP) | when(rwWithCompute ? C : DC, RW);
        }
    }
    words[kFormatR16_UNorm] = group(T16, R16, DC);
    words[kFormatRG16_UNorm] = group(T16, R16, DC);
    words[kFormatRGBA16_UNorm] = group(T16, R16, C);
    words[kFormatR16_SNorm] = group(T16, K, DC);
    words[kFormatRG16_SNorm] = group(T16, K, DC);
    words[kFormatRGBA16_SNorm] = group(T16, K, C);
    words[kFormatRGB16_UNorm] = when(T16, S) | L | when(D, R | B);
    words[kFormatRGB16_SNorm] = when(T16, S) | L | when(D, R | B);
    words[kFormatR16_SFloat] = group(H && RG, RH, DC, HL);
    words[kFormatRG16_SFloat] = group(H && RG, RH, DC, HL);
    words[kFormatRGB16_SFloat] = when(H, S) | when(D, R | B) | HL;
    words[kFormatRGBA16_SFloat] = group(H, RHA, C, HL);
    for (int format : {kFormatR32_SFloat, kFormatRG32_SFloat})
    {
        const bool X = F && RG;
        // Rendering and blending are split here: RF is enough to render, but blending also needs a
        // desktop level or FB.
        words[format] = when(X, S) | when(RF, R) | when(RF && (D || FB), B) | FL | when((X || RF) && SPc, SP)
            | when(format == kFormatR32_SFloat ? C : DC, RW);
    }
    words[kFormatRGB32_SFloat] = when(F, S) | when(D, R | B) | FL;
    words[kFormatRGBA32_SFloat] = when(F, S) | when(RFW, R) | when(RFW && (D || FB), B) | FL | when(C, RW);
    words[kFormatLuminance8_UNorm] = L | when(es2, S);
    // The conditional binds more loosely than the bitwise or, so the choice is between 3 and the
    // whole of the rest of the line.
    words[kFormatAlpha8_UNorm] = RG && SW ? 3u : L | when(es2, S);
    words[kFormatAlpha16_UNorm] = L | when(T16 && SW, S);
    words[kFormatBGR8_SRGB] = L | when(SW, S);
    words[kFormatBGR8_UNorm] = L | when(SW, S);
    words[kFormatBGRA8_SRGB] = BGRA;
    words[kFormatBGRA8_UNorm] = BGRA;
    words[kFormatBGR8_SNorm] = L | when(N2, S);
    words[kFormatBGRA8_SNorm] = L | when(N2, S);
    for (int format : {kFormatBGR8_UInt, kFormatBGRA8_UInt, kFormatBGR8_SInt, kFormatBGRA8_SInt})
        words[format] = when(N2, S);
    words[kFormatRGBA4_UNorm] = 0x13;
    words[kFormatB5G6R5_UNorm] = 0x13;
    words[kFormatBGR5A1_UNorm] = 0x13;
    words[kFormatBGRA4_UNorm] = 0x12;
    words[kFormatR5G6B5_UNorm] = 0x12 | when(D, S) | when(SPc, SP);
    words[kFormatRGB5A1_UNorm] = 0x12 | when(es, S);
    words[kFormatA1RGB5_UNorm] = L | when(D, S | R);
    words[kFormatRGB9E5_UFloat] = group(PF, RPA, false);
    words[kFormatRG11B10_UFloat] = group(PF, RP, DC);
    words[kFormatRGB10A2_UNorm] = group(R10, R10, DC);
    words[kFormatRGB10A2_UInt] = L | when(D, S | R) | when(D && SPc, SP) | when(DC, RW);
    words[kFormatBGR10A2_UNorm] = L | when(N2, S);
    words[kFormatBGR10A2_UInt] = L | when(N2, S);
    words[kFormatARGB8_SRGB] = D ? 0x32u : 2u;
    words[kFormatARGB8_UNorm] = Sr ? 0x32u : 2u;
    words[kFormatD16_UNorm] = 0x31 | when(D, L);
    words[kFormatD24_UNorm] = when(gles.hasDepth24, S | R | B) | when(D, L);
    words[kFormatD24_UNorm_S8_UInt] = R | when(gles.hasPackedDepthStencil, S | B) | when(D, L);
    words[kFormatD32_SFloat] = when(N2, S | R | B) | when(D, L);
    words[kFormatD32_SFloat_S8_UInt] = when(N2, S | R | B) | when(D, L);
    words[kFormatS8_UInt] = L | when(N2, S | R | B);
    // From here the rows go by format number. Within this range even numbers take the sRGB
    // condition and odd ones the plain one, so renumbering the formats would break these loops
    // without a compile error.
    for (int format = 96; format <= 101; ++format)
        words[format] = L | when(format % 2 == 0 ? DXTS : DXT, S);
    for (int format = 102; format <= 105; ++format)
        words[format] = BC45;
    for (int format = 106; format <= 109; ++format)
        words[format] = L | when(BPTC, S);
    // The same split between even and odd numbers, with the PVRTC conditions.
    for (int format = 110; format <= 117; ++format)
        words[format] = L | when(format % 2 == 0 ? PVS : PV, S);
    words[118] = L | when(E1, S);
    for (int format = 119; format <= 128; ++format)
        words[format] = L | when(E2, S);
    for (int format = 129; format <= 140; ++format)
        words[format] = L | when(AL, S);
    for (uint32_t format = kFormatRGBA_ASTC4X4_UFloat; format <= kFormatRGBA_ASTC12X12_UFloat; ++format)
        words[format] = L | when(AH, S);
    words[kFormatYUV] = L;
    words[kFormatDepthAuto] = when(gles.hasNativeDepthTexture, R) | when(D, L);
    words[kFormatShadowAuto] = gles.hasShadowSamplers ? 0x12u : 2u;

    // CPU access.
    static const int kCPUAccessible[] = {
        kFormatR8_SRGB, kFormatRG8_SRGB, kFormatRGB8_SRGB, kFormatRGBA8_SRGB, kFormatR8_UNorm, kFormatRG8_UNorm, kFormatRGB8_UNorm, kFormatRGBA8_UNorm, kFormatR16_UNorm, kFormatAlpha8_UNorm,
        kFormatARGB8_SRGB, kFormatARGB8_UNorm, kFormatRGBA4_UNorm, kFormatB5G6R5_UNorm, kFormatR16_SFloat, kFormatRG16_SFloat, kFormatRGBA16_SFloat, kFormatR32_SFloat, kFormatRG32_SFloat,
        kFormatRGBA32_SFloat, kFormatARGB32_SFloat, kFormatRGB9E5_UFloat,
    };
    static const int kReadBackRenderable[] = {
        kFormatRG8_SRGB, kFormatRGB8_SRGB, kFormatRGBA8_SRGB, kFormatRG8_UNorm, kFormatRGB8_UNorm, kFormatRGBA8_UNorm, kFormatARGB8_SRGB, kFormatARGB8_UNorm, kFormatR16_SFloat,
        kFormatR16_UNorm, kFormatRGBA16_SFloat, kFormatRGBA32_SFloat, kFormatARGB32_SFloat,
    };
    // Runs after all rows are written, because the CPU access bits depend on the sample and render
    // bits. Format 0 is left out.
    for (int format = 1; format < kGraphicsFormatCount; ++format)
    {
        uint32_t& word = words[format];
        if ((word & S) != 0)
        {
            // Listed formats can be read and written by the CPU. Compressed ones can only be read,
            // and any other sampled format gets neither bit.
            if (std::find(std::begin(kCPUAccessible), std::end(kCPUAccessible), format) != std::end(kCPUAccessible))
                word |= kFormatUsageGetPixels | kFormatUsageSetPixels;
            else if (IsCompressedFormat(format))
                word |= kFormatUsageGetPixels;
        }
        if ((word & R) != 0)
        {
            const bool listed = std::find(std::begin(kReadBackRenderable), std::end(kReadBackRenderable), format) != std::end(kReadBackRenderable);
            // Being listed is not enough, since the word must allow rendering too. B5G6R5 is added
            // on ES levels only.
            if (listed || (format == kFormatB5G6R5_UNorm && es))
                word |= kFormatUsageReadPixels;
        }
    }

    // Default formats: the colour space is not known this early, so the gamma-space entry.
    caps.defaultLDRFormat[0] = kFormatRGBA8_UNorm;
    // Falls back to the plain format when the sRGB one cannot be rendered to.
    caps.defaultLDRFormat[1] = (words[kFormatRGBA8_SRGB] & R) != 0 ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;
    if (es && api.glGetIntegerv != nullptr)
    {
        const FramebufferBitsGLES bits = api.GetFramebufferBits();
        // A 5-6-5 framebuffer on ES changes entry 0 only. Entry 1 keeps the choice made above.
        if (bits.red == 5 && bits.green == 6 && bits.blue == 5)
            caps.defaultLDRFormat[0] = kFormatB5G6R5_UNorm;
    }
    // Copied after the framebuffer test so that it picks up the 5-6-5 choice.
    caps.defaultFormat = caps.defaultLDRFormat[0];
    // Takes the first float format that can be rendered to, the smaller one first, and otherwise
    // the ordinary default.
    if ((words[kFormatRGBA16_SFloat] & R) != 0)
        caps.defaultHDRFormat = kFormatRGBA16_SFloat;
    else if ((words[kFormatRGBA32_SFloat] & R) != 0)
        caps.defaultHDRFormat = kFormatRGBA32_SFloat;
    else
        caps.defaultHDRFormat = caps.defaultFormat;
    // This choice goes by the sample bit, not the render bit, and ends with 8 bits when neither
    // 16-bit format can be sampled.
    if ((words[kFormatR16_UNorm] & S) != 0)
        caps.defaultR16Format = kFormatR16_UNorm;
    else if ((words[kFormatR16_SFloat] & S) != 0)
        caps.defaultR16Format = kFormatR16_SFloat;
    else
        caps.defaultR16Format = kFormatR8_UNorm;
    // Desktop levels get 1 whatever the other flags say. On ES, multiview wins over the vertex
    // shader layer when both are present.
    if (D)
        caps.singlePassStereoSupport = 1;
    else
        caps.singlePassStereoSupport = gles.hasMultiview ? 3 : gles.hasVertexShaderLayer ? 2 : 0;
}

// Adds sample count bits to the words InitFormatCapsGLES left with the render bit. Other words
// stay as they are, and a device limit of 1 or less leaves the whole table unchanged.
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
        // Above ES 2.0 the driver is asked about each format's internal format, and the lower
        // limit holds: a device maximum of 8 with 4 for the format gives 4. On ES 2.0 the device
        // maximum is used for all of them.
        if (gles.level != kContextLevelES20)
            samples = std::min(samples, api.GetMaxSamples(GL_RENDERBUFFER, api.GetTranslation().GetFormatRow(uint32_t(format)).internalFormat));
        // Each value contains the bits of the smaller counts, so one test of a bit answers for
        // that count: 8 samples set 0x1C00, which includes the 0xC00 of 4 and the 0x400 of 2.
        // Fewer than 2 samples add nothing.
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
