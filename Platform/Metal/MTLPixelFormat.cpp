/*
 * Describes pixel formats by number in one constant table and converts single texels between their
 * stored bytes and four doubles in red, green, blue, alpha order. A caller looks up the info once
 * and passes it to the other functions, which read the layout from it instead of testing format
 * numbers, apart from a few special cases. Encoding applies the sRGB curve and channel order
 * before packing, and decoding undoes them after unpacking. Compressed, depth and some packed
 * formats have sizes but no conversion, which MTLPixelFormatHasCodec reports. The row helpers turn
 * a size in texels into bytes and block rows.
 */
#include "Platform/Metal/MTLPixelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using K = MTLPixelKind;
    // Zero cannot mean "none" because it is a real offset: format 253 keeps its stencil in byte 0.
    constexpr int8_t kNoStencil = -1;

    // An uncompressed format is treated as a block of one texel, so the size helpers need no
    // separate path for it.
    constexpr MTLPixelFormatInfo Color(uint32_t f, uint8_t bytes, K kind, uint8_t channels, bool bgr = false, bool srgb = false)
    {
        return {f, bytes, 1, 1, kind, channels, bgr, srgb, 0, kNoStencil};
    }
    // Here the byte count is for a whole block of w x h texels, not for one texel.
    constexpr MTLPixelFormatInfo Block(uint32_t f, uint8_t bytes, uint8_t w, uint8_t h, bool srgb = false)
    {
        return {f, bytes, w, h, K::kCompressed, 4, false, srgb, 0, kNoStencil};
    }
    // A depthBytes of 0 marks a format with no depth of its own, and stencilOffset is the
    // stencil's byte within the texel. Format 260 has 4 bytes of depth and its stencil in byte 4
    // of 8.
    constexpr MTLPixelFormatInfo Depth(uint32_t f, uint8_t bytes, uint8_t depthBytes, int8_t stencilOffset)
    {
        return {f, bytes, 1, 1, K::kDepthStencil, 0, false, false, depthBytes, stencilOffset};
    }

    // The lookup scans from the top and takes the first match, so the order is free but a number
    // listed twice would hide its second entry. Formats marked kOtherPacked have the right size
    // but no codec.
    const MTLPixelFormatInfo kFormats[] = {
        Color(1, 1, K::kUnorm8, 1),
        Color(10, 1, K::kUnorm8, 1), Color(11, 1, K::kUnorm8, 1, false, true), Color(12, 1, K::kSnorm8, 1), Color(13, 1, K::kUint8, 1), Color(14, 1, K::kSint8, 1),
        Color(20, 2, K::kUnorm16, 1), Color(22, 2, K::kSnorm16, 1), Color(23, 2, K::kUint16, 1), Color(24, 2, K::kSint16, 1), Color(25, 2, K::kFloat16, 1),
        Color(30, 2, K::kUnorm8, 2), Color(31, 2, K::kUnorm8, 2, false, true), Color(32, 2, K::kSnorm8, 2), Color(33, 2, K::kUint8, 2), Color(34, 2, K::kSint8, 2),
        Color(40, 2, K::kB5G6R5, 3), Color(41, 2, K::kOtherPacked, 4), Color(42, 2, K::kOtherPacked, 4), Color(43, 2, K::kOtherPacked, 4),
        Color(53, 4, K::kUint32, 1), Color(54, 4, K::kSint32, 1), Color(55, 4, K::kFloat32, 1),
        Color(60, 4, K::kUnorm16, 2), Color(62, 4, K::kSnorm16, 2), Color(63, 4, K::kUint16, 2), Color(64, 4, K::kSint16, 2), Color(65, 4, K::kFloat16, 2),
        Color(70, 4, K::kUnorm8, 4), Color(71, 4, K::kUnorm8, 4, false, true), Color(72, 4, K::kSnorm8, 4), Color(73, 4, K::kUint8, 4), Color(74, 4, K::kSint8, 4),
        Color(80, 4, K::kUnorm8, 4, true), Color(81, 4, K::kUnorm8, 4, true, true),
        Color(90, 4, K::kRGB10A2, 4), Color(91, 4, K::kOtherPacked, 4), Color(92, 4, K::kOtherPacked, 3), Color(93, 4, K::kRGB9E5, 3), Color(94, 4, K::kBGR10A2, 4),
        Color(103, 8, K::kUint32, 2), Color(104, 8, K::kSint32, 2), Color(105, 8, K::kFloat32, 2),
        Color(110, 8, K::kUnorm16, 4), Color(112, 8, K::kSnorm16, 4), Color(113, 8, K::kUint16, 4), Color(114, 8, K::kSint16, 4), Color(115, 8, K::kFloat16, 4),
        Color(123, 16, K::kUint32, 4), Color(124, 16, K::kSint32, 4), Color(125, 16, K::kFloat32, 4),
        Block(130, 8, 4, 4), Block(131, 8, 4, 4, true), Block(132, 16, 4, 4), Block(133, 16, 4, 4, true), Block(134, 16, 4, 4), Block(135, 16, 4, 4, true),
        Block(140, 8, 4, 4), Block(141, 8, 4, 4), Block(142, 16, 4, 4), Block(143, 16, 4, 4),
        Block(150, 16, 4, 4), Block(151, 16, 4, 4), Block(152, 16, 4, 4), Block(153, 16, 4, 4, true),
        Block(160, 8, 8, 4), Block(161, 8, 8, 4, true), Block(162, 8, 4, 4), Block(163, 8, 4, 4, true),
        Block(164, 8, 8, 4), Block(165, 8, 8, 4, true), Block(166, 8, 4, 4), Block(167, 8, 4, 4, true),
        Block(170, 8, 4, 4), Block(172, 8, 4, 4), Block(174, 16, 4, 4), Block(176, 16, 4, 4),
        Block(178, 16, 4, 4), Block(179, 16, 4, 4, true), Block(180, 8, 4, 4), Block(181, 8, 4, 4, true), Block(182, 8, 4, 4), Block(183, 8, 4, 4, true),
        // ASTC, sRGB then LDR, in the interface's order of block sizes.
        Block(186, 16, 4, 4, true), Block(187, 16, 5, 4, true), Block(188, 16, 5, 5, true), Block(189, 16, 6, 5, true), Block(190, 16, 6, 6, true),
        Block(192, 16, 8, 5, true), Block(193, 16, 8, 6, true), Block(194, 16, 8, 8, true), Block(195, 16, 10, 5, true), Block(196, 16, 10, 6, true),
        Block(197, 16, 10, 8, true), Block(198, 16, 10, 10, true), Block(199, 16, 12, 10, true), Block(200, 16, 12, 12, true),
        Block(204, 16, 4, 4), Block(205, 16, 5, 4), Block(206, 16, 5, 5), Block(207, 16, 6, 5), Block(208, 16, 6, 6),
        Block(210, 16, 8, 5), Block(211, 16, 8, 6), Block(212, 16, 8, 8), Block(213, 16, 10, 5), Block(214, 16, 10, 6),
        Block(215, 16, 10, 8), Block(216, 16, 10, 10), Block(217, 16, 12, 10), Block(218, 16, 12, 12),
        Block(240, 4, 2, 1), Block(241, 4, 2, 1),
        Depth(250, 2, 2, kNoStencil), Depth(252, 4, 4, kNoStencil), Depth(253, 1, 0, 0), Depth(255, 4, 3, 3), Depth(260, 8, 4, 4),
        Depth(261, 8, 0, 4), Depth(262, 4, 0, 3),
        Color(552, 8, K::kOtherPacked, 4), Color(553, 8, K::kOtherPacked, 4), Color(554, 4, K::kBGR10XR, 3), Color(555, 4, K::kBGR10XR, 3, false, true),
    };

    // Clamps first, as the stored formats using it hold only 0..1. Linear 0.5 gives 0.735, which
    // is stored as 188 in 8 bits.
    double ToSRGB(double linear)
    {
        linear = std::clamp(linear, 0.0, 1.0);
        return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    }
    // Needs no clamp, since its input comes from a normalized channel and is already in 0..1.
    double FromSRGB(double encoded) { return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4); }
    // The extended-range curves: mirrored below 0, continued above 1.
    double ToExtendedSRGB(double linear)
    {
        const double a = std::fabs(linear);
        // The curve works on the magnitude and the sign is put back, since pow of a negative
        // number with a fractional exponent is NaN. So -0.5 gives -0.735.
        return std::copysign(a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055, linear);
    }
    double FromExtendedSRGB(double encoded)
    {
        const double a = std::fabs(encoded);
        return std::copysign(a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4), encoded);
    }
    uint32_t ExtendedRange10(double v)
    {
        // Ten bits with room on both sides: 0 is stored as 384 and 1 as 894, so the codes reach
        // from about -0.753 to 1.253. NaN is stored like 0, because converting it to an integer is
        // undefined.
        return std::isnan(v) ? 384u : uint32_t(std::clamp(std::nearbyint(v * 510.0 + 384.0), 0.0, 1023.0));
    }

    // Converts by hand on the bits of the float: the exponent is moved from a bias of 127 to one
    // of 15 and the mantissa cut from 23 bits to 10. For 1.0 the exponent becomes 15 and the
    // result is 0x3C00.
    uint16_t ToHalf(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        const uint32_t sign = (bits >> 16) & 0x8000u;
        const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
        uint32_t mantissa = bits & 0x7FFFFFu;
        // Infinity and NaN share this exponent. A NaN gets a mantissa bit set, since with an empty
        // mantissa it would turn into infinity.
        if (((bits >> 23) & 0xFF) == 0xFF)
            return uint16_t(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
        // Too large for a half, from 65536 up, so it becomes infinity with the sign kept.
        if (exponent >= 31)
            return uint16_t(sign | 0x7C00u);
        if (exponent <= 0)
        {
            // Below half of the smallest half value, so even rounding up could not reach it; what
            // remains is a signed zero.
            if (exponent < -10)
                return uint16_t(sign);
            // A subnormal half has no implied leading bit, so the float's own is made explicit and
            // shifted down with the rest. For 2^-15 the exponent is 0 and the shift 14, giving
            // 0x200, which is 512 * 2^-24.
            mantissa |= 0x800000u;
            const int shift = 14 - exponent;
            uint32_t half = mantissa >> shift;
            if ((mantissa >> (shift - 1)) & 1u)
                ++half;
            return uint16_t(sign | half);
        }
        // Sign, exponent and mantissa sit in one integer so that a rounding carry can run upwards:
        // 65520 starts as 0x7BFF and rounds to 0x7C00, infinity.
        uint32_t half = sign | uint32_t(exponent) << 10 | mantissa >> 13;
        if (mantissa & 0x1000u)
            ++half; // round half up; carries into the exponent as it should
        return uint16_t(half);
    }
    float FromHalf(uint16_t half)
    {
        const uint32_t sign = uint32_t(half & 0x8000u) << 16;
        const uint32_t exponent = (half >> 10) & 0x1Fu;
        const uint32_t mantissa = half & 0x3FFu;
        float value;
        if (exponent == 0)
            value = std::ldexp(float(mantissa), -24);
        else if (exponent == 31)
            value = mantissa != 0 ? NAN : INFINITY;
        else
            value = std::ldexp(float(mantissa | 0x400u), int(exponent) - 25);
        // Negating at the end also keeps the sign of zero, which a comparison of values would
        // lose.
        return sign != 0 ? -value : value;
    }

    // Both helpers index in units of T and copy through memcpy, so a texel may start at any
    // address without a misaligned access. The bytes are in the machine's own order.
    template<typename T> void Put(uint8_t* out, int index, T value) { std::memcpy(out + index * int(sizeof(T)), &value, sizeof(T)); }
    template<typename T> T Get(const uint8_t* in, int index) { T v; std::memcpy(&v, in + index * int(sizeof(T)), sizeof(T)); return v; }

    // NaN needs its own test in these helpers: clamp would let it through, and the conversion to
    // an integer after it would be undefined.
    double Clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
    double ClampSigned(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0); }
    template<typename T> T RoundInt(double v)
    {
        if (std::isnan(v))
            return 0;
        // Clamps to the type's range before the cast, since casting a double that does not fit is
        // undefined. 300.7 becomes 255 for uint8_t. Ties follow the current rounding mode, by
        // default to even, so 2.5 gives 2.
        return T(std::clamp(std::nearbyint(v), double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
    }
    // Rounds ties away from zero, unlike RoundInt: 0.5 of 255 is 127.5 and is stored as 128.
    uint32_t Unorm(double v, uint32_t max) { return uint32_t(std::lround(Clamp01(v) * max)); }
}

// Returns null for a number not in the table, so callers have to check. The pointer leads into the
// constant table and stays valid for the whole run.
const MTLPixelFormatInfo* MTLPixelFormatGetInfo(uint32_t format)
{
    for (const MTLPixelFormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

bool MTLPixelFormatIsInteger(const MTLPixelFormatInfo& info)
{
    switch (info.kind)
    {
        case K::kUint8: case K::kSint8: case K::kUint16: case K::kSint16: case K::kUint32: case K::kSint32: return true;
        // This packed integer format has no integer kind of its own, so it is recognised by its
        // number.
        default: return info.format == MTLPixelFormatRGB10A2Uint;
    }
}

bool MTLPixelFormatHasCodec(const MTLPixelFormatInfo& info)
{
    return info.kind != K::kOtherPacked && info.kind != K::kCompressed && info.kind != K::kDepthStencil;
}

// Writes one texel of info.bytesPerBlock bytes. Out-of-range and NaN values are brought into range
// for normalized and integer formats, while the float formats store them as they come.
void MTLPixelEncode(const MTLPixelFormatInfo& info, const double rgba[4], uint8_t* texel)
{
    // Handled before the common path because ToSRGB there would clamp away the values below 0 and
    // above 1 that this format exists to keep. Alpha has no place in it and is dropped.
    if (info.kind == K::kBGR10XR)
    {
        double c[3] = {rgba[0], rgba[1], rgba[2]};
        if (info.srgb)
            for (double& v : c)
                v = ToExtendedSRGB(v);
        Put<uint32_t>(texel, 0, ExtendedRange10(c[2]) | ExtendedRange10(c[1]) << 10 | ExtendedRange10(c[0]) << 20);
        return;
    }
    double c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    if (info.srgb)
        for (int i = 0; i < 3; ++i)
            c[i] = ToSRGB(c[i]);
    // The loops below store c in memory order, so a blue-first format only needs red and blue
    // exchanged: opaque red becomes the bytes 0, 0, 255, 255.
    if (info.bgr)
        std::swap(c[0], c[2]);
    // The single channel is stored from c[0], so alpha has to be moved there.
    if (info.format == MTLPixelFormatA8Unorm)
        c[0] = c[3];
    const int n = info.channels;
    switch (info.kind)
    {
        case K::kUnorm8: for (int i = 0; i < n; ++i) Put<uint8_t>(texel, i, uint8_t(Unorm(c[i], 255))); break;
        // Scaling by 127 makes the range symmetric: -1 is stored as -127, and the code -128 is not
        // produced.
        case K::kSnorm8: for (int i = 0; i < n; ++i) Put<int8_t>(texel, i, int8_t(std::lround(ClampSigned(c[i]) * 127))); break;
        case K::kUint8: for (int i = 0; i < n; ++i) Put<uint8_t>(texel, i, RoundInt<uint8_t>(c[i])); break;
        case K::kSint8: for (int i = 0; i < n; ++i) Put<int8_t>(texel, i, RoundInt<int8_t>(c[i])); break;
        case K::kUnorm16: for (int i = 0; i < n; ++i) Put<uint16_t>(texel, i, uint16_t(Unorm(c[i], 65535))); break;
        case K::kSnorm16: for (int i = 0; i < n; ++i) Put<int16_t>(texel, i, int16_t(std::lround(ClampSigned(c[i]) * 32767))); break;
        case K::kUint16: for (int i = 0; i < n; ++i) Put<uint16_t>(texel, i, RoundInt<uint16_t>(c[i])); break;
        case K::kSint16: for (int i = 0; i < n; ++i) Put<int16_t>(texel, i, RoundInt<int16_t>(c[i])); break;
        case K::kFloat16: for (int i = 0; i < n; ++i) Put<uint16_t>(texel, i, ToHalf(float(c[i]))); break;
        case K::kUint32: for (int i = 0; i < n; ++i) Put<uint32_t>(texel, i, RoundInt<uint32_t>(c[i])); break;
        case K::kSint32: for (int i = 0; i < n; ++i) Put<int32_t>(texel, i, RoundInt<int32_t>(c[i])); break;
        case K::kFloat32: for (int i = 0; i < n; ++i) Put<float>(texel, i, float(c[i])); break;
        // Blue sits in the low five bits and red in the high five, so pure red is 0xF800.
        case K::kB5G6R5: Put<uint16_t>(texel, 0, uint16_t(Unorm(rgba[2], 31) | Unorm(rgba[1], 63) << 5 | Unorm(rgba[0], 31) << 11)); break;
        case K::kRGB10A2: Put<uint32_t>(texel, 0, Unorm(c[0], 1023) | Unorm(c[1], 1023) << 10 | Unorm(c[2], 1023) << 20 | Unorm(c[3], 3) << 30); break;
        case K::kBGR10A2: Put<uint32_t>(texel, 0, Unorm(rgba[2], 1023) | Unorm(rgba[1], 1023) << 10 | Unorm(rgba[0], 1023) << 20 | Unorm(rgba[3], 3) << 30); break;
        case K::kRGB9E5:
        {
            // The exponent that fits the largest channel in 9 bits, the mantissas rounded to it.
            const double largest = std::clamp(std::max({c[0], c[1], c[2]}), 0.0, 65408.0);
            // The floor of -16 makes the smallest stored exponent 0. A largest channel of 1.0
            // gives exponent 16 and a scale of 2^-8, so its mantissa is 256.
            int exponent = largest > 0.0 ? std::max(-16, int(std::floor(std::log2(largest)))) + 16 : 0;
            double scale = std::exp2(exponent - 24);
            // Rounding can push the mantissa to 512, one more than nine bits hold. A largest
            // channel of 0.9995 starts with exponent 15 and rounds to 512, so it moves to exponent
            // 16 and is stored as 256.
            if (std::lround(largest / scale) == 512)
                scale *= 2.0, ++exponent;
            uint32_t v = uint32_t(std::min(exponent, 31)) << 27;
            for (int i = 0; i < 3; ++i)
                v |= uint32_t(std::min<long>(511, std::lround(std::clamp(c[i], 0.0, 65408.0) / scale))) << (9 * i);
            Put<uint32_t>(texel, 0, v);
            break;
        }
        // A format without a codec gets zeros over its whole block, so the output is defined even
        // then.
        default: std::memset(texel, 0, info.bytesPerBlock); break;
    }
}

// Gives the texel as red, green, blue, alpha whatever the stored order. Formats with an early
// return fill rgba completely themselves; the others go through the shared steps at the end.
void MTLPixelDecode(const MTLPixelFormatInfo& info, const uint8_t* texel, double rgba[4])
{
    // Channels the format does not store keep these values, so a one-channel texel reads as r, 0,
    // 0, 1.
    double c[4] = {0, 0, 0, 1};
    const int n = info.channels;
    switch (info.kind)
    {
        case K::kUnorm8: for (int i = 0; i < n; ++i) c[i] = Get<uint8_t>(texel, i) / 255.0; break;
        // The code -128 would give -1.008, so it is held at -1 and both lowest codes mean the
        // same.
        case K::kSnorm8: for (int i = 0; i < n; ++i) c[i] = std::max(-1.0, Get<int8_t>(texel, i) / 127.0); break;
        case K::kUint8: for (int i = 0; i < n; ++i) c[i] = Get<uint8_t>(texel, i); break;
        case K::kSint8: for (int i = 0; i < n; ++i) c[i] = Get<int8_t>(texel, i); break;
        case K::kUnorm16: for (int i = 0; i < n; ++i) c[i] = Get<uint16_t>(texel, i) / 65535.0; break;
        case K::kSnorm16: for (int i = 0; i < n; ++i) c[i] = std::max(-1.0, Get<int16_t>(texel, i) / 32767.0); break;
        case K::kUint16: for (int i = 0; i < n; ++i) c[i] = Get<uint16_t>(texel, i); break;
        case K::kSint16: for (int i = 0; i < n; ++i) c[i] = Get<int16_t>(texel, i); break;
        case K::kFloat16: for (int i = 0; i < n; ++i) c[i] = FromHalf(Get<uint16_t>(texel, i)); break;
        case K::kUint32: for (int i = 0; i < n; ++i) c[i] = Get<uint32_t>(texel, i); break;
        case K::kSint32: for (int i = 0; i < n; ++i) c[i] = Get<int32_t>(texel, i); break;
        case K::kFloat32: for (int i = 0; i < n; ++i) c[i] = Get<float>(texel, i); break;
        case K::kB5G6R5:
        {
            const uint16_t v = Get<uint16_t>(texel, 0);
            rgba[0] = (v >> 11) / 31.0, rgba[1] = ((v >> 5) & 63) / 63.0, rgba[2] = (v & 31) / 31.0, rgba[3] = 1;
            return;
        }
        case K::kBGR10XR:
        {
            const uint32_t v = Get<uint32_t>(texel, 0);
            rgba[2] = (double(v & 1023) - 384.0) / 510.0, rgba[1] = (double((v >> 10) & 1023) - 384.0) / 510.0;
            rgba[0] = (double((v >> 20) & 1023) - 384.0) / 510.0, rgba[3] = 1.0;
            if (info.srgb)
                for (int i = 0; i < 3; ++i)
                    rgba[i] = FromExtendedSRGB(rgba[i]);
            return;
        }
        case K::kRGB9E5:
        {
            const uint32_t v = Get<uint32_t>(texel, 0);
            // The 24 is the exponent bias of 15 plus the nine mantissa bits, the same step as in
            // encoding: exponent 16 and mantissa 256 give 256 * 2^-8 = 1.
            const double scale = std::exp2(int(v >> 27) - 24);
            rgba[0] = (v & 511) * scale, rgba[1] = ((v >> 9) & 511) * scale, rgba[2] = ((v >> 18) & 511) * scale, rgba[3] = 1.0;
            return;
        }
        case K::kRGB10A2: case K::kBGR10A2:
        {
            const uint32_t v = Get<uint32_t>(texel, 0);
            c[0] = (v & 1023) / 1023.0, c[1] = ((v >> 10) & 1023) / 1023.0, c[2] = ((v >> 20) & 1023) / 1023.0, c[3] = (v >> 30) / 3.0;
            // This kind carries its own swap and returns, so it does not depend on the bgr flag
            // tested further down.
            if (info.kind == K::kBGR10A2)
                std::swap(c[0], c[2]);
            std::copy(c, c + 4, rgba);
            return;
        }
        default: break;
    }
    // The alpha-only format was read into c[0]; its colour reads as black.
    if (info.format == MTLPixelFormatA8Unorm)
        c[3] = c[0], c[0] = 0;
    if (info.bgr)
        std::swap(c[0], c[2]);
    // Runs on the colour channels only, matching the encoder, which leaves alpha linear.
    if (info.srgb)
        for (int i = 0; i < 3; ++i)
            c[i] = FromSRGB(c[i]);
    std::copy(c, c + 4, rgba);
}

// A range test, which relies on these format numbers being contiguous.
bool MTLPixelFormatIsPVRTC(uint32_t format) { return format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB; }

NSUInteger MTLPixelFormatRowBytes(const MTLPixelFormatInfo& info, NSUInteger width)
{
    // Rounds up to whole blocks: 5 texels in blocks 4 wide take 2 blocks, 32 bytes at 16 bytes
    // each.
    NSUInteger blocks = (width + info.blockWidth - 1) / info.blockWidth;
    if (MTLPixelFormatIsPVRTC(info.format))
        blocks = std::max<NSUInteger>(blocks, 2);
    return blocks * info.bytesPerBlock;
}

// Counts rows of blocks, not of texels; multiplied by MTLPixelFormatRowBytes it gives the size of
// a tightly packed image.
NSUInteger MTLPixelFormatBlockRows(const MTLPixelFormatInfo& info, NSUInteger height)
{
    NSUInteger rows = (height + info.blockHeight - 1) / info.blockHeight;
    if (MTLPixelFormatIsPVRTC(info.format))
        rows = std::max<NSUInteger>(rows, 2);
    return rows;
}

float MTLHalfToFloat(uint16_t half) { return FromHalf(half); }
