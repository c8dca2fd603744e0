/*
 * Translates single pixels between their stored bytes and the two colour types, ColorRGBA32 and
 * ColorRGBAf. Reads go through ReadBytes for integer layouts and ReadFloats for float ones; each
 * returns false for formats it does not handle, so the public functions try one, then the other,
 * and log an error when neither fits. Writes share WriteFloats and have their own switches for the
 * integer layouts. Channels a format does not store are mostly read as full intensity. Callers
 * supply a pointer to the pixel itself; nothing here checks bounds.
 */
#include "Runtime/Graphics/Image/ImagePixel.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/RGB9E5.h"

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Image"

namespace
{
    constexpr float kByteToFloat = 1.0f / 255.0f;

    // memcpy allows a pixel at any address and reads the word in the machine's byte order.
    uint16_t LoadWord(const uint8_t* p)
    {
        uint16_t v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }

    // Only the low 16 bits are stored, so callers must have packed their fields within them.
    void StoreWord(uint8_t* p, uint32_t v)
    {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, sizeof(w));
    }

    // The index counts 4-byte components, not bytes.
    float LoadFloat(const uint8_t* p, int index)
    {
        float v;
        std::memcpy(&v, p + index * 4, sizeof(v));
        return v;
    }

    void StoreFloat(uint8_t* p, int index, float v) { std::memcpy(p + index * 4, &v, sizeof(v)); }

    float LoadHalf(const uint8_t* p, int index) { return HalfToFloat(LoadWord(p + index * 2)); }
    void StoreHalf(uint8_t* p, int index, float v) { StoreWord(p + index * 2, FloatToHalf(v)); }

    // Multiplying by 17 repeats the nibble: 8 becomes 0x88 and 15 becomes 255.
    uint8_t Widen4(uint32_t v) { return uint8_t(v * 17u); }
    // The top bits are repeated in the low ones so that full scale stays full scale: 31 gives 248
    // | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
    uint8_t Widen5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
    uint8_t Widen6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }

    // Float to an n-bit channel: clamped to [0, 1] (NaN gives 0), scaled, plus 0.5, truncated.
    uint32_t Quantize(float v, uint32_t maximum)
    {
        // Written as a negated comparison because NaN fails every comparison; v <= 0 would let it
        // through to the integer conversion.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return maximum;
        // 0.5 with a maximum of 255 gives 127.5 + 0.5 = 128.
        return uint32_t(v * float(maximum) + 0.5f);
    }

    // Truncates, where WritePixelFloat rounds: pure green 255 gives 149 here and 150 there.
    uint8_t Luminance(const ColorRGBA32& c) { return uint8_t(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); }

    // Reads of the 8-bit layouts; false for the float ones.
    bool ReadBytes(const uint8_t* p, int format, ColorRGBA32& c)
    {
        switch (format)
        {
            // Reads as white with the stored alpha.
            case kTexFormatAlpha8: c = ColorRGBA32(255, 255, 255, p[0]); return true;
            case kTexFormatBGRA4:
            {
                const uint32_t w = LoadWord(p);
                // From the top nibble down the word holds a, r, g, b: 0x1234 reads as (0x22, 0x33,
                // 0x44, 0x11). The top field needs no mask, since the word has 16 bits.
                c = ColorRGBA32(Widen4((w >> 8) & 15u), Widen4((w >> 4) & 15u), Widen4(w & 15u), Widen4(w >> 12));
                return true;
            }
            case kTexFormatRGB8: c = ColorRGBA32(p[0], p[1], p[2], 255); return true;
            case kTexFormatRGBA8: c = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
            case kTexFormatARGB8: c = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
            case kTexFormatB5G6R5:
            {
                const uint32_t w = LoadWord(p);
                // Green has 6 bits and so its own widening; red is the top field, so 0xF800 reads
                // as (255, 0, 0, 255).
                c = ColorRGBA32(Widen5(w >> 11), Widen6((w >> 5) & 63u), Widen5(w & 31u), 255);
                return true;
            }
            case kTexFormatBGR8: c = ColorRGBA32(p[2], p[1], p[0], 255); return true;
            // Keeps the high byte only; ReadPixelFloat uses all 16 bits.
            case kTexFormatR16: c = ColorRGBA32(uint8_t(LoadWord(p) >> 8), 255, 255, 255); return true;
            case kTexFormatRGBA4:
            {
                const uint32_t w = LoadWord(p);
                // Same nibbles in another order: 0x1234 reads as (0x11, 0x22, 0x33, 0x44).
                c = ColorRGBA32(Widen4(w >> 12), Widen4((w >> 8) & 15u), Widen4((w >> 4) & 15u), Widen4(w & 15u));
                return true;
            }
            case kTexFormatBGRA8: c = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
            case kTexFormatRG8: c = ColorRGBA32(p[0], p[1], 255, 255); return true;
            case kTexFormatR8: c = ColorRGBA32(p[0], 255, 255, 255); return true;
            case kTexFormatABGR8: c = ColorRGBA32(p[3], p[2], p[1], p[0]); return true;
            case kTexFormatLuminance8: c = ColorRGBA32(p[0], p[0], p[0], 255); return true;
            case kTexFormatA1RGB5:
            {
                const uint32_t w = LoadWord(p);
                // Alpha is the single top bit, so it reads as 0 or 255: 0xFC00 is opaque red.
                c = ColorRGBA32(Widen5((w >> 10) & 31u), Widen5((w >> 5) & 31u), Widen5(w & 31u), (w & 0x8000u) != 0 ? 255 : 0);
                return true;
            }
            default: return false;
        }
    }

    // Reads of the float layouts; false for the others.
    bool ReadFloats(const uint8_t* p, int format, ColorRGBAf& c)
    {
        switch (format)
        {
            // Alpha is stored first, so the colour components start at index 1.
            case kTexFormatARGB32Float: c = ColorRGBAf(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0)); return true;
            case kTexFormatR16Float: c = ColorRGBAf(LoadHalf(p, 0), 1.0f, 1.0f, 1.0f); return true;
            case kTexFormatRG16Float: c = ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), 1.0f, 1.0f); return true;
            case kTexFormatRGBA16Float: c = ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), LoadHalf(p, 2), LoadHalf(p, 3)); return true;
            case kTexFormatR32Float: c = ColorRGBAf(LoadFloat(p, 0), 1.0f, 1.0f, 1.0f); return true;
            case kTexFormatRG32Float: c = ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), 1.0f, 1.0f); return true;
            case kTexFormatRGBA32Float: c = ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3)); return true;
            case kTexFormatRGB9E5Float:
            {
                // All three channels share one packed 32-bit word, so it is loaded whole before
                // unpacking.
                uint32_t w;
                std::memcpy(&w, p, sizeof(w));
                c = UnpackRGB9E5(w);
                return true;
            }
            case kTexFormatRGB32Float: c = ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), 1.0f); return true;
            default: return false;
        }
    }

    // Writes of the float layouts from a float colour; false for the others.
    bool WriteFloats(uint8_t* p, const ColorRGBAf& c, int format)
    {
        switch (format)
        {
            case kTexFormatARGB32Float:
                StoreFloat(p, 0, c.a);
                StoreFloat(p, 1, c.r);
                StoreFloat(p, 2, c.g);
                StoreFloat(p, 3, c.b);
                return true;
            case kTexFormatR16Float: StoreHalf(p, 0, c.r); return true;
            case kTexFormatRG16Float:
                StoreHalf(p, 0, c.r);
                StoreHalf(p, 1, c.g);
                return true;
            case kTexFormatRGBA16Float:
                StoreHalf(p, 0, c.r);
                StoreHalf(p, 1, c.g);
                StoreHalf(p, 2, c.b);
                StoreHalf(p, 3, c.a);
                return true;
            case kTexFormatR32Float: StoreFloat(p, 0, c.r); return true;
            case kTexFormatRG32Float:
                StoreFloat(p, 0, c.r);
                StoreFloat(p, 1, c.g);
                return true;
            case kTexFormatRGBA32Float:
                StoreFloat(p, 0, c.r);
                StoreFloat(p, 1, c.g);
                StoreFloat(p, 2, c.b);
                StoreFloat(p, 3, c.a);
                return true;
            case kTexFormatRGB9E5Float:
            {
                // Alpha has no place in this format and is lost.
                const uint32_t w = PackRGB9E5(c.r, c.g, c.b);
                std::memcpy(p, &w, sizeof(w));
                return true;
            }
            case kTexFormatRGB32Float:
                StoreFloat(p, 0, c.r);
                StoreFloat(p, 1, c.g);
                StoreFloat(p, 2, c.b);
                return true;
            default: return false;
        }
    }
}

void LogUnsupportedGetPixelFormat(int format)
{
    TRELM_ERROR("Unsupported TextureFormat(%d) for GetPixel operations.", format);
}

void LogUnsupportedSetPixelFormat(int format)
{
    TRELM_ERROR("Unsupported TextureFormat(%d) for SetPixel operations.", format);
}

bool HasPixelLayout(int format)
{
    // Codes 10 to 12 and 21 are left out; the blit tests show 21 to be YUV, which can be copied
    // but not converted. A format added to the read and write switches must be added here too, or
    // callers that ask first will refuse it.
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 20) || format == 22 || format == 23 || format == kTexFormatRG8 ||
           format == kTexFormatR8 || (format >= kTexFormatABGR8 && format <= kTexFormatA1RGB5);
}

// Integer layouts are tried first, so they reach the result without passing through float. An
// unknown format is logged and reads as opaque white, so the caller still gets a defined colour.
ColorRGBA32 ReadPixel32(const void* pixel, int format)
{
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    ColorRGBA32 c;
    if (ReadBytes(p, format, c))
        return c;
    ColorRGBAf f;
    if (ReadFloats(p, format, f))
        return ToColorRGBA32(f);
    LogUnsupportedGetPixelFormat(format);
    return ColorRGBA32(255, 255, 255, 255);
}

// Float layouts are returned unclamped. Packed and 16-bit layouts are divided by their own
// maximum, and the remaining ones go through the 8-bit reader.
ColorRGBAf ReadPixelFloat(const void* pixel, int format)
{
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    ColorRGBAf f;
    if (ReadFloats(p, format, f))
        return f;
    switch (format)
    {
        // The wider layouts read at their own precision.
        case kTexFormatBGRA4:
        {
            const uint32_t w = LoadWord(p);
            return ColorRGBAf(((w >> 8) & 15u) / 15.0f, ((w >> 4) & 15u) / 15.0f, (w & 15u) / 15.0f, (w >> 12) / 15.0f);
        }
        case kTexFormatRGBA4:
        {
            const uint32_t w = LoadWord(p);
            return ColorRGBAf((w >> 12) / 15.0f, ((w >> 8) & 15u) / 15.0f, ((w >> 4) & 15u) / 15.0f, (w & 15u) / 15.0f);
        }
        case kTexFormatB5G6R5:
        {
            const uint32_t w = LoadWord(p);
            // Dividing the raw field avoids the error of widening to 8 bits first: red 16 gives 16
            // / 31 = 0.5161, where 132 / 255 would give 0.5176.
            return ColorRGBAf((w >> 11) / 31.0f, ((w >> 5) & 63u) / 63.0f, (w & 31u) / 31.0f, 1.0f);
        }
        case kTexFormatA1RGB5:
        {
            const uint32_t w = LoadWord(p);
            return ColorRGBAf(((w >> 10) & 31u) / 31.0f, ((w >> 5) & 31u) / 31.0f, (w & 31u) / 31.0f, (w & 0x8000u) != 0 ? 1.0f : 0.0f);
        }
        // Full 16-bit precision: 0x8000 reads as about 0.50001, not the 128 / 255 = 0.50196 of its
        // high byte.
        case kTexFormatR16: return ColorRGBAf(LoadWord(p) / 65535.0f, 1.0f, 1.0f, 1.0f);
        default: break;
    }
    ColorRGBA32 c;
    // Reached by the layouts whose stored channels are whole bytes, so nothing is lost by going
    // through ColorRGBA32.
    if (ReadBytes(p, format, c))
        return ColorRGBAf(c.r * kByteToFloat, c.g * kByteToFloat, c.b * kByteToFloat, c.a * kByteToFloat);
    LogUnsupportedGetPixelFormat(format);
    return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// Narrow channels keep the top bits of each byte, without rounding. An unsupported format is
// logged and the pixel stays as it was.
void WritePixel32(void* pixel, const ColorRGBA32& c, int format)
{
    uint8_t* p = static_cast<uint8_t*>(pixel);
    switch (format)
    {
        case kTexFormatAlpha8: p[0] = c.a; return;
        // Each byte gives its high nibble, so 0x8F is stored as 8 and reads back as 0x88.
        case kTexFormatBGRA4: StoreWord(p, (uint32_t(c.a >> 4) << 12) | (uint32_t(c.r >> 4) << 8) | (uint32_t(c.g >> 4) << 4) | (c.b >> 4)); return;
        case kTexFormatRGB8: p[0] = c.r; p[1] = c.g; p[2] = c.b; return;
        case kTexFormatRGBA8: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; return;
        case kTexFormatARGB8: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; return;
        case kTexFormatB5G6R5: StoreWord(p, (uint32_t(c.r >> 3) << 11) | (uint32_t(c.g >> 2) << 5) | (c.b >> 3)); return;
        case kTexFormatBGR8: p[0] = c.b; p[1] = c.g; p[2] = c.r; return;
        // The byte goes into the high half of the word, so 200 is stored as 51200 and ReadPixel32
        // returns 200 again.
        case kTexFormatR16: StoreWord(p, uint32_t(c.r) * 256u); return;
        case kTexFormatRGBA4: StoreWord(p, (uint32_t(c.r >> 4) << 12) | (uint32_t(c.g >> 4) << 8) | (uint32_t(c.b >> 4) << 4) | (c.a >> 4)); return;
        case kTexFormatBGRA8: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; return;
        case kTexFormatRG8: p[0] = c.r; p[1] = c.g; return;
        case kTexFormatR8: p[0] = c.r; return;
        case kTexFormatABGR8: p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; return;
        case kTexFormatLuminance8: p[0] = Luminance(c); return;
        case kTexFormatA1RGB5:
            // One bit of alpha: 128 and above count as opaque, the same split as rounding alpha to
            // 0 or 1 in WritePixelFloat.
            StoreWord(p, (c.a >= 128 ? 0x8000u : 0u) | (uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | (c.b >> 3));
            return;
        // Leaves the switch for the error below. Without this case the default branch would accept
        // the format, since WriteFloats handles it.
        case kTexFormatARGB32Float: break; // refuses 8-bit writes
        default:
        {
            // The remaining candidates are float layouts, which take the bytes scaled to [0, 1].
            const ColorRGBAf f(c.r * kByteToFloat, c.g * kByteToFloat, c.b * kByteToFloat, c.a * kByteToFloat);
            if (WriteFloats(p, f, format))
                return;
            break;
        }
    }
    LogUnsupportedSetPixelFormat(format);
}

// Float layouts take the colour as it is; integer ones clamp and round each channel through
// Quantize, so out-of-range and NaN input cannot spill into a neighbouring field.
void WritePixelFloat(void* pixel, const ColorRGBAf& c, int format)
{
    uint8_t* p = static_cast<uint8_t*>(pixel);
    if (WriteFloats(p, c, format))
        return;
    const auto q8 = [](float v) { return uint8_t(Quantize(v, 255u)); };
    switch (format)
    {
        case kTexFormatAlpha8: p[0] = q8(c.a); return;
        // Rounds where WritePixel32 cuts: 15 / 255 is stored as 1 here, while the byte 15 is
        // stored as 0 there.
        case kTexFormatBGRA4: StoreWord(p, (Quantize(c.a, 15u) << 12) | (Quantize(c.r, 15u) << 8) | (Quantize(c.g, 15u) << 4) | Quantize(c.b, 15u)); return;
        case kTexFormatRGB8: p[0] = q8(c.r); p[1] = q8(c.g); p[2] = q8(c.b); return;
        case kTexFormatRGBA8: p[0] = q8(c.r); p[1] = q8(c.g); p[2] = q8(c.b); p[3] = q8(c.a); return;
        case kTexFormatARGB8: p[0] = q8(c.a); p[1] = q8(c.r); p[2] = q8(c.g); p[3] = q8(c.b); return;
        case kTexFormatB5G6R5: StoreWord(p, (Quantize(c.r, 31u) << 11) | (Quantize(c.g, 63u) << 5) | Quantize(c.b, 31u)); return;
        case kTexFormatBGR8: p[0] = q8(c.b); p[1] = q8(c.g); p[2] = q8(c.r); return;
        // Uses the whole 16-bit range, so 1.0 is stored as 65535.
        case kTexFormatR16: StoreWord(p, Quantize(c.r, 65535u)); return;
        case kTexFormatRGBA4: StoreWord(p, (Quantize(c.r, 15u) << 12) | (Quantize(c.g, 15u) << 8) | (Quantize(c.b, 15u) << 4) | Quantize(c.a, 15u)); return;
        case kTexFormatBGRA8: p[0] = q8(c.b); p[1] = q8(c.g); p[2] = q8(c.r); p[3] = q8(c.a); return;
        case kTexFormatRG8: p[0] = q8(c.r); p[1] = q8(c.g); return;
        case kTexFormatR8: p[0] = q8(c.r); return;
        case kTexFormatABGR8: p[0] = q8(c.a); p[1] = q8(c.b); p[2] = q8(c.g); p[3] = q8(c.r); return;
        // The weighted sum is formed before clamping, so a channel above 1 can still raise the
        // result when the others are low.
        case kTexFormatLuminance8: p[0] = q8(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); return;
        case kTexFormatA1RGB5:
            // With a maximum of 1, alpha from 0.5 upwards sets the top bit.
            StoreWord(p, (Quantize(c.a, 1u) << 15) | (Quantize(c.r, 31u) << 10) | (Quantize(c.g, 31u) << 5) | Quantize(c.b, 31u));
            return;
        default: LogUnsupportedSetPixelFormat(format); return;
    }
}
