#pragma once
// Value arrays: the animated values of one binding set, kept per kind. A ValueArrayConstant lists
// the values (id, type, index into the typed array); a ValueArray holds them (positions,
// quaternions and scales as 16-byte vectors, floats, ints, bools) in one 64-aligned block; a
// ValueArrayMask says which were written and a ValueArrayWeight holds their blend weights. All
// arrays are reached through offset pointers, so a block may be copied or moved whole.
//
//   Types ......... ValueType, ValueConstant, ValueArrayConstant, ValueArray, mask, weight, TQSIndex
//   Life .......... Create* / Destroy* through a runtime allocator (nothing allocates afterwards)
//   Masks ......... Set, Clear, Copy, Or, And, Invert (and their float-only forms)
//   Copies ........ whole, float only, masked, and through an index map
//
// No locks, no state; the kernels that blend them are in ValueArrayBlend.h.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstddef>
#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
// Codes 2 and 5 (and any other) have no storage.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9
};

struct ValueConstant
{
    uint32_t m_ID;    // a name hash
    uint32_t m_Type;  // a ValueType
    uint32_t m_Index; // into the typed array of a ValueArray built from the same constant
    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueConstant) == 12);

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueArrayConstant) == 16);

// Each count at a 16-byte stride, its array 8 bytes after it.
struct ValueArray
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueArray) == 96);

// Positions, quaternions, scales, floats, ints; no bools.
struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
};
static_assert(sizeof(ValueArrayMask) == 80);

// Positions, quaternions, scales, then ints before floats (the reverse of the array's order).
struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};
static_assert(sizeof(ValueArrayWeight) == 80);

// One transform's channels in a value array; -1 (all bits) where it has none.
struct TQSIndex
{
    uint32_t m_TIndex = ~0u;
    uint32_t m_QIndex = ~0u;
    uint32_t m_SIndex = ~0u;
};
static_assert(sizeof(TQSIndex) == 12);

// --- Constants -------------------------------------------------------------------------------
// count entries {id 0, type, index i}.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator);
// Fills an existing constant the same way (count 0: no entries).
void InitValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator);
// The first count entries of source (entries beyond its own count as CreateValueArrayConstant
// makes them, of float type).
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count, RuntimeBaseAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// The lowest index whose id is id; -1 when none (and for a null constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// --- Arrays, masks, weights ------------------------------------------------------------------
// Every value of the constant at its initial value: positions 0, quaternions identity, scales
// (1, 1, 1, 0), numbers 0, bools false.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
// Its float values only.
ValueArray* CreateFloatValueArray(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* array, RuntimeBaseAllocator& allocator);
// The block size CreateValueArray takes for the constant.
size_t GetValueArraySize(const ValueArrayConstant& constant);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator);
void ClearValueArrayWeight(ValueArrayWeight& weight);

// --- Masks (over the destination's counts) ----------------------------------------------------
void SetValueArrayMask(ValueArrayMask& mask, bool value);
void ClearValueArrayMask(ValueArrayMask& mask);
void SetFloatMask(ValueArrayMask& mask, bool value);
void ClearFloatMask(ValueArrayMask& mask);
void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void CopyFloatMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrFloatMask(const ValueArrayMask& source, ValueArrayMask& destination);
void InvertValueArrayMask(ValueArrayMask& mask);

// --- Copies ------------------------------------------------------------------------------------
// Per array the common prefix of both counts.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
void CopyFloatValues(const ValueArray& source, ValueArray& destination);
// Where the mask is true; bools are left alone.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void CopyFloatValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// map[k] for each destination entry k names its source entry (-1: none); entries of other
// types, and map entries outside the source, are skipped.
void CopyValuesFromMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                       ValueArray& destination, const int32_t* map);
// map[k] for each source entry k names its destination entry.
void CopyValuesToMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                     ValueArray& destination, const int32_t* map);
} // namespace orvane
