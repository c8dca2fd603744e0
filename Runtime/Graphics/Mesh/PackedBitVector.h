#pragma once
// Packed bit vectors: floats quantised to a range, unsigned integers at the bits of the largest,
// and unit quaternions in 32 bits. Values are one continuous little-endian bit stream (least
// significant bit first from bit 0 of byte 0); the byte array holds exactly ceil(bits x count
// / 8) bytes. Unpacking checks that what it reads lies inside the items and the bytes (the
// vectors come from files) and reads nothing otherwise.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PackedFloatVector
{
public:
    PackedFloatVector();

    // chunkCount chunks of itemsPerChunk floats, a chunk every chunkStride bytes, at bitSize
    // bits (at most 24; 0 when every value is equal); adjustBitSize adds ceil(log2(range)) bits.
    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // From item firstItem on, chunkCount chunks (-1: m_NumItems / itemsPerChunk) of
    // itemsPerChunk floats, a chunk every chunkStride bytes of destination. False, writing
    // nothing, when the items or the bytes do not hold them.
    bool UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;

    uint32_t m_NumItems;
    float m_Range;
    float m_Start;
    uint8_t m_BitSize;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PackedIntVector
{
public:
    PackedIntVector();

    // At the bits of the largest value (0 when all are 0 or count is not positive).
    void PackInts(const uint32_t* values, int count);
    void PackInts(const uint16_t* values, int count);
    // m_NumItems values; false, writing nothing, when the bytes do not hold them.
    bool UnpackInts(uint32_t* destination) const;
    // Each value also masked to 16 bits.
    bool UnpackInts(uint16_t* destination) const;

    uint32_t m_NumItems;
    uint8_t m_BitSize;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template<class T>
    void PackValues(const T* values, int count);
    template<class T>
    bool UnpackValues(T* destination, uint32_t mask) const;
};

class PackedQuatVector
{
public:
    PackedQuatVector();

    // count quaternions of 4 floats (x, y, z, w), 32 bits each: the largest component's index
    // and sign, then the other three at 9 or 10 bits.
    void PackQuats(const float* quaternions, int count);
    // m_NumItems quaternions; false, writing nothing, when the bytes do not hold them.
    bool UnpackQuats(float* destination) const;

    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
