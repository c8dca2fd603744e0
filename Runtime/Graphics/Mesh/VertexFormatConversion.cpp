/*
 * Walks the channels selected by a mask and rewrites each from its source format and dimension to
 * its destination ones. ConvertVertexChannels picks one of three paths per channel: a byte copy
 * for equal formats, a conversion through float for the float-like formats, and one through 64-bit
 * integers for the integer formats. The two converting paths work component by component, with
 * GetVertexFormatSize giving the step between components. The only shared state is a pair of
 * lookup tables of halves, built on first use and only read afterwards. Source and destination
 * must not overlap, because the bytes move with memcpy.
 */
#include "Runtime/Graphics/Mesh/VertexFormatConversion.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/FloatConversion.h"

#include <cmath>
#include <cstring>

// The source name the error below is logged under. The tests compare it exactly, so the two change
// together.
#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/VertexData"

namespace VertexConversionDetail
{
    bool IsFloatKind(uint32_t format)
    {
        // These four can be converted into one another through float, except UNorm8 to or from
        // SNorm8, which the caller rules out. UNorm16 is not listed, so a channel in it cannot
        // become Float.
        return format == kVertexFormatFloat || format == kVertexFormatFloat16 || format == kVertexFormatUNorm8 || format == kVertexFormatSNorm8;
    }
    // Relies on the order of the enum: a format inserted between UInt8 and SInt32 would be treated
    // as an integer.
    bool IsIntegerKind(uint32_t format) { return format >= kVertexFormatUInt8 && format <= kVertexFormatSInt32; }
    bool IsSignedInteger(uint32_t format) { return format == kVertexFormatSInt8 || format == kVertexFormatSInt16 || format == kVertexFormatSInt32; }

    // The half nearest to value / divisor for every byte: the float quotient can sit on the
    // other side of a rounding midpoint than the exact one, so the neighbours are compared.
    struct NormalizedByteHalves
    {
        // Both tables are indexed by the raw byte, so in the signed one entry 255 stands for
        // -1/127 and entry 128 for -128/127.
        uint16_t unsignedHalves[256];
        uint16_t signedHalves[256];

        static uint16_t Nearest(double exact)
        {
            const uint16_t guess = FloatToHalf(float(exact));
            uint16_t best = guess;
            // The error is measured in double against the exact quotient, since narrowing to float
            // is what can push the guess to the wrong neighbour.
            double bestError = std::fabs(double(HalfToFloat(guess)) - exact);
            for (int step : { -1, 1 })
            {
                const uint16_t candidate = uint16_t(guess + step);
                // Stepping down from 0x0000 wraps to 0xFFFF, a NaN pattern with the other sign
                // bit; such a candidate is no neighbour.
                if ((candidate & 0x8000u) != (guess & 0x8000u))
                    continue;
                const double error = std::fabs(double(HalfToFloat(candidate)) - exact);
                // Strictly smaller, so on a tie the result of FloatToHalf stays.
                if (error < bestError)
                {
                    best = candidate;
                    bestError = error;
                }
            }
            return best;
        }

        NormalizedByteHalves()
        {
            for (int b = 0; b < 256; ++b)
            {
                unsignedHalves[b] = Nearest(b / 255.0);
                // The byte is reinterpreted as signed and not clamped: byte 0x80 is -128/127,
                // about -1.00787, and gets the half 0xBC08 (-1.0078125).
                signedHalves[b] = Nearest(int8_t(uint8_t(b)) / 127.0);
            }
        }
    };

    const NormalizedByteHalves& ByteHalves()
    {
        // A function-local static is constructed once even when several threads arrive together,
        // which lets conversions run on any thread.
        static const NormalizedByteHalves tables;
        return tables;
    }

    uint8_t FloatToUNorm8(float value)
    {
        // NaN counts as 0: the clamp below would keep it, and its cast has no value.
        if (!(value > 0.0f))
            return 0;
        if (value > 1.0f)
            value = 1.0f;
        // After the clamps the sum lies between 0.5 and 255.5, so the cast always fits: 0.5 gives
        // 128.0 and 128, 1.0 gives 255.5 and 255.
        return uint8_t(value * 255.0f + 0.5f);
    }

    int8_t FloatToSNorm8(float value)
    {
        // A NaN fails both comparisons of the clamp and would reach the integer cast, which is
        // undefined for it.
        if (std::isnan(value))
            return 0;
        // With the clamp the results span -127 to 127; -128 can be read from a buffer but is never
        // written here.
        value = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
        // Rounded down, towards minus infinity: -0.5 gives -63, -1.0 gives -127.
        return int8_t(std::floor(value * 127.0f + 0.5f));
    }

    // Component readers and writers of the float-like formats, through float.
    float ReadFloatKind(uint32_t format, const uint8_t* component)
    {
        switch (format)
        {
            case kVertexFormatFloat:
            {
                float value;
                // Copied with memcpy because a component may start at an address that is not
                // aligned for its type.
                std::memcpy(&value, component, 4);
                return value;
            }
            case kVertexFormatFloat16:
            {
                uint16_t half;
                std::memcpy(&half, component, 2);
                return HalfToFloat(half);
            }
            case kVertexFormatUNorm8:
                return float(component[0]) / 255.0f;
            default:
                // Taken for SNorm8, and for anything else that is not filtered out by IsFloatKind
                // beforehand. The factor is about 1/127, and -128 comes out slightly below -1
                // without a clamp.
                return float(int8_t(component[0])) * 0.007874016f;
        }
    }

    void WriteFloatKind(uint32_t format, float value, uint8_t* component)
    {
        switch (format)
        {
            case kVertexFormatFloat:
                std::memcpy(component, &value, 4);
                break;
            case kVertexFormatFloat16:
            {
                const uint16_t half = FloatToHalf(value);
                std::memcpy(component, &half, 2);
                break;
            }
            case kVertexFormatUNorm8:
                component[0] = FloatToUNorm8(value);
                break;
            default:
                component[0] = uint8_t(FloatToSNorm8(value));
                break;
        }
    }

    int64_t ReadInteger(uint32_t format, const uint8_t* component)
    {
        const uint32_t size = GetVertexFormatSize(format);
        uint64_t bits = 0;
        std::memcpy(&bits, component, size);
        // Sign extension by hand. A SInt16 of -1 loads as 0xFFFF; bit 15 is set, so the bits above
        // it are filled and the result is -1. The size test keeps the shift below 64.
        if (IsSignedInteger(format) && size < 8 && (bits & (uint64_t(1) << (size * 8 - 1))) != 0)
            bits |= ~uint64_t(0) << (size * 8);
        return int64_t(bits);
    }

    // One channel between two float-like formats. The byte-to-half pairs go through their tables.
    void ConvertFloatKinds(uint32_t count, int channel, uint32_t sourceFormat, uint32_t sourceDimension, const uint8_t* source, uint32_t sourceStride,
                           uint32_t destinationFormat, uint32_t destinationDimension, uint8_t* destination, uint32_t destinationStride)
    {
        const uint32_t sourceSize = GetVertexFormatSize(sourceFormat);
        const uint32_t destinationSize = GetVertexFormatSize(destinationFormat);
        const uint32_t converted = sourceDimension < destinationDimension ? sourceDimension : destinationDimension;
        uint8_t padding[4] = {};
        // Encoded once in the destination format, so the loop only copies bytes: for Float16
        // positions the padding is 0x3C00. Four bytes are enough for the widest format of this
        // group.
        WriteFloatKind(destinationFormat, channel == kShaderChannelVertex ? 1.0f : 0.0f, padding);
        const uint16_t* halves = nullptr;
        // Only these two pairs use a table; elsewhere halves stays null and each component goes
        // through ReadFloatKind and WriteFloatKind.
        if (destinationFormat == kVertexFormatFloat16 && sourceFormat == kVertexFormatUNorm8)
            halves = ByteHalves().unsignedHalves;
        else if (destinationFormat == kVertexFormatFloat16 && sourceFormat == kVertexFormatSNorm8)
            halves = ByteHalves().signedHalves;
        for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        {
            for (uint32_t k = 0; k < converted; ++k)
            {
                const uint8_t* in = source + k * sourceSize;
                uint8_t* out = destination + k * destinationSize;
                if (halves != nullptr)
                    std::memcpy(out, &halves[in[0]], 2);
                else
                    WriteFloatKind(destinationFormat, ReadFloatKind(sourceFormat, in), out);
            }
            for (uint32_t k = converted; k < destinationDimension; ++k)
            {
                uint8_t* out = destination + k * destinationSize;
                // Only the fourth component takes the padding value. A one-component position
                // widened to four becomes (x, 0, 0, 1).
                if (k == 3)
                    std::memcpy(out, padding, destinationSize);
                else
                    std::memset(out, 0, destinationSize);
            }
        }
    }

    void ConvertIntegers(uint32_t count, uint32_t sourceFormat, uint32_t sourceDimension, const uint8_t* source, uint32_t sourceStride, uint32_t destinationFormat,
                         uint32_t destinationDimension, uint8_t* destination, uint32_t destinationStride)
    {
        const uint32_t sourceSize = GetVertexFormatSize(sourceFormat);
        const uint32_t destinationSize = GetVertexFormatSize(destinationFormat);
        const uint32_t converted = sourceDimension < destinationDimension ? sourceDimension : destinationDimension;
        for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        {
            for (uint32_t k = 0; k < converted; ++k)
            {
                // Little-endian: the low bytes of the widened value are its first bytes.
                const int64_t value = ReadInteger(sourceFormat, source + k * sourceSize);
                // Keeping the low bytes wraps the value like a cast: 70000 stored as UInt16
                // becomes 70000 - 65536 = 4464, and -1 stored as UInt32 becomes 4294967295.
                std::memcpy(destination + k * destinationSize, &value, destinationSize);
            }
            // Zero for positions too, unlike the float path.
            std::memset(destination + converted * destinationSize, 0, (destinationDimension - converted) * destinationSize);
        }
    }

    void CopySameFormat(uint32_t count, const uint8_t* source, uint32_t sourceStride, uint32_t sourceBytes, uint8_t* destination, uint32_t destinationStride,
                        uint32_t destinationBytes)
    {
        // Works on bytes without interpreting them, so formats that have no conversion rule can
        // still be copied to themselves. Bytes of the stride outside the channel are not touched.
        const uint32_t common = sourceBytes < destinationBytes ? sourceBytes : destinationBytes;
        for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        {
            std::memcpy(destination, source, common);
            std::memset(destination + common, 0, destinationBytes - common);
        }
    }
}

void ConvertVertexChannels(uint32_t vertexCount, uint32_t mask, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                           const uint8_t* sourceData, const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData)
{
    using namespace VertexConversionDetail;
    bool reported = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        if (!from.IsValid() || !to.IsValid())
            continue;
        const uint32_t sourceFormat = from.format;
        const uint32_t destinationFormat = to.format;
        const uint32_t sourceDimension = from.GetDimension();
        const uint32_t destinationDimension = to.GetDimension();
        // The bound keeps two equal but unknown format numbers from counting as a plain copy.
        const bool sameFormat = sourceFormat == destinationFormat && sourceFormat < kVertexFormatCount;
        const bool floats = IsFloatKind(sourceFormat) && IsFloatKind(destinationFormat)
            && !((sourceFormat == kVertexFormatUNorm8 && destinationFormat == kVertexFormatSNorm8) || (sourceFormat == kVertexFormatSNorm8 && destinationFormat == kVertexFormatUNorm8));
        const bool integers = IsIntegerKind(sourceFormat) && IsIntegerKind(destinationFormat);
        // The rule is checked before the vertex count and the pointers, so an unsupported pair is
        // logged even when there is nothing to convert.
        if (!sameFormat && !floats && !integers)
        {
            if (!reported)
                TRELM_ERROR("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)",
                                        int(sourceFormat), int(destinationFormat), int(sourceDimension), int(destinationDimension));
            reported = true;
            continue;
        }
        if (vertexCount == 0 || sourceData == nullptr || destinationData == nullptr)
            continue;
        // The mask limits the stream index to the four entries 0 to 3 of the stream arrays.
        const uint32_t sourceStride = sourceStreams[from.stream & 3].stride;
        const uint32_t destinationStride = destinationStreams[to.stream & 3].stride;
        const uint8_t* source = sourceData + sourceStreams[from.stream & 3].offset + from.offset;
        uint8_t* destination = destinationData + destinationStreams[to.stream & 3].offset + to.offset;
        // Equal formats are tested first because Float to Float also satisfies floats. The order
        // shows in the result: a widened Float position gets 0 as its fourth component here, but
        // would get 1.0 in ConvertFloatKinds.
        if (sameFormat)
            CopySameFormat(vertexCount, source, sourceStride, from.GetSize(), destination, destinationStride, to.GetSize());
        else if (floats)
            ConvertFloatKinds(vertexCount, c, sourceFormat, sourceDimension, source, sourceStride, destinationFormat, destinationDimension, destination, destinationStride);
        else
            ConvertIntegers(vertexCount, sourceFormat, sourceDimension, source, sourceStride, destinationFormat, destinationDimension, destination, destinationStride);
    }
}
