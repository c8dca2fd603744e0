/*
 * Packs floats, integers and quaternions into tight bit streams and restores them. The three
 * vectors share WriteBits and ReadBits, which place values lowest bit first with no padding
 * between items. Packing replaces the earlier contents and zero-fills the bytes first, because
 * WriteBits only sets bits. Unpacking first checks the item count and bit size against the bytes
 * held, since the Transfer methods fill these fields independently, and returns false without
 * writing to the destination when they do not fit.
 */
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace PackedBitVectorDetail
{
    // Rounds up to whole bytes: three items of 10 bits take 30 bits, so 4 bytes. The 64-bit
    // arithmetic keeps large 32-bit counts from wrapping.
    uint64_t ByteCount(uint64_t bits, uint64_t count) { return (bits * count + 7u) / 8u; }

    // Bits [position, position + bits) of the stream, bits at most 32.
    void WriteBits(uint8_t* bytes, uint64_t position, uint32_t bits, uint32_t value)
    {
        // Writes at most up to the next byte boundary per step. Value 22 in 5 bits at position 6
        // puts its low two bits (2) into the top of byte 0 and the remaining three (5) into the
        // bottom of byte 1. Bits are combined by OR, so the target bits have to be zero
        // beforehand.
        for (uint32_t written = 0; written < bits;)
        {
            const uint64_t bit = position + written;
            const uint32_t inByte = uint32_t(bit & 7u);
            const uint32_t take = std::min(8u - inByte, bits - written);
            const uint32_t part = (value >> written) & ((1u << take) - 1u);
            bytes[bit >> 3] = uint8_t(bytes[bit >> 3] | (part << inByte));
            written += take;
        }
    }

    // Mirrors WriteBits step by step. It touches only bytes that hold requested bits and does no
    // bounds check, so callers compare sizes first.
    uint32_t ReadBits(const uint8_t* bytes, uint64_t position, uint32_t bits)
    {
        uint32_t value = 0;
        for (uint32_t read = 0; read < bits;)
        {
            const uint64_t bit = position + read;
            const uint32_t inByte = uint32_t(bit & 7u);
            const uint32_t take = std::min(8u - inByte, bits - read);
            const uint32_t part = (uint32_t(bytes[bit >> 3]) >> inByte) & ((1u << take) - 1u);
            value |= part << read;
            read += take;
        }
        return value;
    }

    // Shifting a 32-bit value by 32 is undefined, so the full width is handled separately.
    uint32_t MaxOfBits(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }
}

// ---------------------------------------------------------------- floats

PackedFloatVector::PackedFloatVector() : m_NumItems(0), m_Range(0.0f), m_Start(0.0f), m_BitSize(0), m_Data(kMemDynamicArray) {}

// Runs over the input twice: first for the smallest and largest value, then to store each value as
// a fraction of that range. The stride is in bytes and is not stored, so the packed items form one
// plain sequence. With adjustBitSize a wider range earns more bits: a range of 10 adds
// ceil(log2(10)) = 4, and a range of 1 or less adds none.
void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    using namespace PackedBitVectorDetail;
    itemsPerChunk = std::max(itemsPerChunk, 0);
    chunkCount = std::max(chunkCount, 0);
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    const uint8_t* chunk = reinterpret_cast<const uint8_t*>(data);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float value;
            // Copying the bytes allows a chunk address that is not aligned for float.
            std::memcpy(&value, chunk + sizeof(float) * size_t(i), sizeof(float));
            // The argument order matters: with the running value first, a comparison with NaN is
            // false and keeps it, so NaN entries do not affect the range.
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
        }
    m_Range = maximum - minimum;
    m_Start = minimum;
    // An infinite range asks for every bit; the cap keeps the cast in range.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += int(std::clamp(std::ceil(std::log2(m_Range)), 0.0f, 24.0f));
    // When all values are equal no bits are stored and m_Start alone carries the value. The cap of
    // 24 matches the limit in UnpackFloats and keeps the highest step exactly representable as a
    // float.
    m_BitSize = minimum == maximum ? 0 : uint8_t(std::clamp(bitSize, 0, 24));
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_BitSize, m_NumItems)), 0);
    if (m_BitSize == 0)
        return;
    const uint32_t top = MaxOfBits(m_BitSize);
    const float scale = 1.0f / m_Range;
    uint64_t position = 0;
    chunk = reinterpret_cast<const uint8_t*>(data);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i, position += m_BitSize)
        {
            float value;
            std::memcpy(&value, chunk + sizeof(float) * size_t(i), sizeof(float));
            // A value that is not a number (or an infinite range) packs as the start: the cast
            // below needs a number.
            const float offset = (value - m_Start) * scale;
            const float unit = offset > 0.0f ? std::min(offset, 1.0f) : 0.0f;
            // Adding 0.5 rounds to the nearest step: with 8 bits, the middle of the range gives
            // 127.5 + 0.5 = 128. The outer minimum is needed at 24 bits, where 16777215 + 0.5
            // rounds up to 16777216 as a float, and its low 24 bits are all zero.
            const uint32_t quantised = std::min(uint32_t(unit * float(top) + 0.5f), top);
            WriteBits(m_Data.data(), position, m_BitSize, quantised);
        }
}

bool PackedFloatVector::UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    using namespace PackedBitVectorDetail;
    // Rules out a division by zero below and bit sizes that PackFloats never produces but loaded
    // data could hold.
    if (itemsPerChunk <= 0 || firstItem < 0 || m_BitSize > 24)
        return false;
    // -1 asks for as many whole chunks as the items fill: 10 items in chunks of 3 give 3 chunks,
    // and the last item is left out.
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    if (chunkCount < 0)
        return false;
    // Computed in 64 bits, so a large request cannot wrap around and pass the check.
    const uint64_t end = uint64_t(firstItem) + uint64_t(chunkCount) * uint64_t(itemsPerChunk);
    if (end > m_NumItems || ByteCount(m_BitSize, end) > m_Data.size())
        return false;
    // With no bits per item MaxOfBits is 0, so the division is avoided; each item then comes out
    // as m_Start.
    const double scale = m_BitSize == 0 ? double(m_Range) : double(m_Range) / double(MaxOfBits(m_BitSize));
    uint64_t position = uint64_t(firstItem) * m_BitSize;
    uint8_t* chunk = reinterpret_cast<uint8_t*>(destination);
    // Bytes between the end of a chunk's items and the next chunk are left untouched, so one
    // attribute can be unpacked into interleaved vertices.
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i, position += m_BitSize)
        {
            const uint32_t quantised = m_BitSize == 0 ? 0 : ReadBits(m_Data.data(), position, m_BitSize);
            const float value = float(scale * double(quantised) + double(m_Start));
            std::memcpy(chunk + sizeof(float) * size_t(i), &value, sizeof(float));
        }
    return true;
}

// The order of the calls is the order of the fields in the data, so it has to stay the same for
// reading and writing. The alignment after m_Data is needed because a byte array can end at any
// offset, and the one after m_BitSize because that field is a single byte.
template<class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}
// The template body is visible only in this source file, so each transfer type used elsewhere
// needs its instantiation here.
template void PackedFloatVector::Transfer(BinaryStreamWrite&);
template void PackedFloatVector::Transfer(BinaryStreamRead&);
template void PackedFloatVector::Transfer(PPtrRemapper&);
template void PackedFloatVector::Transfer(TypeTreeBuilder&);
template void PackedFloatVector::Transfer(SafeBinaryRead&);

// ---------------------------------------------------------------- integers

PackedIntVector::PackedIntVector() : m_NumItems(0), m_BitSize(0), m_Data(kMemDynamicArray) {}

// Uses as many bits per item as the largest value needs: 300 needs 9, so five such items take 45
// bits, or 6 bytes. If all values are zero, only the item count is stored.
template<class T>
void PackedIntVector::PackValues(const T* values, int count)
{
    using namespace PackedBitVectorDetail;
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(values[i]));
    uint32_t bits = 0;
    // The limit comes first so that the shift never reaches 32, which would be undefined.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    m_BitSize = uint8_t(bits);
    m_NumItems = count > 0 ? uint32_t(count) : 0;
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_BitSize, m_NumItems)), 0);
    for (uint32_t i = 0; i < m_NumItems && bits != 0; ++i)
        WriteBits(m_Data.data(), uint64_t(i) * bits, bits, uint32_t(values[i]));
}

// Needs room for m_NumItems values at the destination. The mask keeps the low bits that fit the
// type: a stored 70000 read as 16 bits becomes 4464.
template<class T>
bool PackedIntVector::UnpackValues(T* destination, uint32_t mask) const
{
    using namespace PackedBitVectorDetail;
    if (m_BitSize > 32 || ByteCount(m_BitSize, m_NumItems) > m_Data.size())
        return false;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = T((m_BitSize == 0 ? 0u : ReadBits(m_Data.data(), uint64_t(i) * m_BitSize, m_BitSize)) & mask);
    return true;
}

void PackedIntVector::PackInts(const uint32_t* values, int count) { PackValues(values, count); }
void PackedIntVector::PackInts(const uint16_t* values, int count) { PackValues(values, count); }
bool PackedIntVector::UnpackInts(uint32_t* destination) const { return UnpackValues(destination, 0xFFFFFFFFu); }
bool PackedIntVector::UnpackInts(uint16_t* destination) const { return UnpackValues(destination, 0xFFFFu); }

template<class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}
template void PackedIntVector::Transfer(BinaryStreamWrite&);
template void PackedIntVector::Transfer(BinaryStreamRead&);
template void PackedIntVector::Transfer(PPtrRemapper&);
template void PackedIntVector::Transfer(TypeTreeBuilder&);
template void PackedIntVector::Transfer(SafeBinaryRead&);

// ---------------------------------------------------------------- quaternions

namespace PackedBitVectorDetail
{
    // A header of 3 bits plus two components of 10 bits and one of 9 fill exactly 32 bits, so each
    // quaternion starts on a byte boundary.
    constexpr uint32_t kQuatBits = 32;

    // The component after the largest, wrapping from 3 to 0, gets the shorter field. Packing and
    // unpacking both ask here, which keeps their bit positions in step.
    uint32_t ComponentBits(int component, int largest) { return component == (largest + 1) % 4 ? 9u : 10u; }
}

PackedQuatVector::PackedQuatVector() : m_NumItems(0), m_Data(kMemDynamicArray) {}

// Stores the index and sign of the largest component and the other three quantised; the largest is
// recomputed on unpacking. That relies on unit length, so a quaternion of another length does not
// come back unchanged.
void PackedQuatVector::PackQuats(const float* quaternions, int count)
{
    using namespace PackedBitVectorDetail;
    m_NumItems = count > 0 ? uint32_t(count) : 0;
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(kQuatBits, m_NumItems)), 0);
    uint64_t position = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const float* c = quaternions + 4 * size_t(q);
        const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]), aw = std::fabs(c[3]);
        int largest;
        // The strict comparisons settle ties in favour of the earlier component, with x chosen
        // over an equal y.
        if (aw > std::max(ax, std::max(ay, az)))
            largest = 3;
        else if (az > std::max(ax, ay))
            largest = 2;
        else if (ax >= ay)
            largest = 0;
        else
            largest = 1;
        // Bits 0-1 hold the index and bit 2 the sign, so (0, 0, 0, -1) gives 3 + 4 = 7.
        const uint32_t header = uint32_t(largest) | (c[largest] < 0.0f ? 4u : 0u);
        WriteBits(m_Data.data(), position, 3, header);
        position += 3;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = ComponentBits(k, largest);
            // Maps -1 to 1 onto 0 to 1. The cast below truncates: a component of 0 in 10 bits is
            // 511.5, stored as 511, and reads back as about -0.001.
            const float unit = std::clamp((c[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            WriteBits(m_Data.data(), position, bits, uint32_t(unit * float(MaxOfBits(bits))));
            position += bits;
        }
    }
}

// Needs room for four floats per item at the destination. The components are read in the order
// PackQuats wrote them, which depends on the index in the header, so the header has to be decoded
// first.
bool PackedQuatVector::UnpackQuats(float* destination) const
{
    using namespace PackedBitVectorDetail;
    if (ByteCount(kQuatBits, m_NumItems) > m_Data.size())
        return false;
    uint64_t position = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        float* c = destination + 4 * size_t(q);
        const uint32_t header = ReadBits(m_Data.data(), position, 3);
        position += 3;
        const int largest = int(header & 3u);
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = ComponentBits(k, largest);
            const double value = double(ReadBits(m_Data.data(), position, bits)) / (double(MaxOfBits(bits)) * 0.5) - 1.0;
            position += bits;
            c[k] = float(value);
            // Collects the squares of the three stored components; what is left up to 1 is the
            // square of the fourth.
            sum += value * value;
        }
        // Quantisation can push the three past a unit length: the fourth is then 0, not NaN.
        const double rest = std::sqrt(std::max(0.0, 1.0 - sum));
        c[largest] = float((header & 4u) != 0 ? -rest : rest);
    }
    return true;
}

// No bit size is stored, because each item has the fixed width of kQuatBits.
template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
}
template void PackedQuatVector::Transfer(BinaryStreamWrite&);
template void PackedQuatVector::Transfer(BinaryStreamRead&);
template void PackedQuatVector::Transfer(PPtrRemapper&);
template void PackedQuatVector::Transfer(TypeTreeBuilder&);
template void PackedQuatVector::Transfer(SafeBinaryRead&);
