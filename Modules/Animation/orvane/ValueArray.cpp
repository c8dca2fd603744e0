/*
 * Creates, frees, combines and copies the typed arrays described by a list of (id, type, index)
 * entries. Creation counts the entries per type and lays out one array per kind, so a value array,
 * mask and weight made from the same constant have matching counts for the kinds they share. The
 * mask operations and masked copies rely on that: they loop over the destination's counts and
 * index the other operands without a check. Map copies instead go entry by entry and use each
 * entry's stored index, which must lie within its typed array. Each object must be destroyed
 * through the allocator that created it.
 */
#include "Modules/Animation/orvane/ValueArray.h"

#include "Modules/Animation/orvane/memory/InPlaceAllocator.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
namespace
{
// Entries per storage kind; triggers are counted with the bools, whose array they share.
struct Counts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;

    // The number of elements in a mask or weight block, neither of which covers bools.
    uint32_t Masked() const { return positions + quaternions + scales + floats + ints; }
};

// Only the types are read, not the stored indices, so an array has room for indices 0 to its count
// - 1. Entries of a type without storage are skipped: types 1, 1, 7, 9, 2 give two floats, one
// quaternion and one bool.
Counts CountValues(const ValueArrayConstant& constant)
{
    Counts counts;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        switch (entries[i].m_Type)
        {
            case kFloatType: ++counts.floats; break;
            case kIntType: ++counts.ints; break;
            case kBoolType:
            case kTriggerType: ++counts.bools; break;
            case kPositionType: ++counts.positions; break;
            case kQuaternionType: ++counts.quaternions; break;
            case kScaleType: ++counts.scales; break;
            default: break;
        }
    }
    return counts;
}

// A piece of count elements carved from the block, or null (no piece) for count 0.
template<class T>
void Carve(memory::InPlaceAllocator& block, OffsetPtr<T>& pointer, uint32_t count, size_t alignment)
{
    // An empty kind gets null rather than the address where the next piece begins, so a non-null
    // pointer means there are elements.
    pointer.Set(count == 0 ? nullptr : static_cast<T*>(block.Allocate(sizeof(T) * count, alignment)));
}

template<class T>
void Fill(const OffsetPtr<T>& pointer, uint32_t count, const T& value)
{
    // With count 0 the pointer may be null, as it is not dereferenced.
    T* values = pointer.Get();
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value;
}

template<class T>
void CopyPrefix(const OffsetPtr<T>& source, uint32_t sourceCount, const OffsetPtr<T>& destination, uint32_t destinationCount)
{
    // With 3 source and 5 destination elements, the first three are overwritten and the last two
    // keep their values.
    const uint32_t count = std::min(sourceCount, destinationCount);
    // Empty arrays are null, and memcpy may not be given a null pointer even for zero bytes.
    if (count != 0)
        std::memcpy(destination.Get(), source.Get(), sizeof(T) * count);
}

template<class T>
void CopyWhere(const OffsetPtr<T>& source, const OffsetPtr<T>& destination, uint32_t count, const OffsetPtr<bool>& mask)
{
    // count is the destination's, so source and mask must hold at least that many elements. Where
    // the mask is false the destination keeps its value.
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// The five (count, array) pairs of a mask, in their order.
template<class Visit>
void ForEachMaskArray(ValueArrayMask& mask, Visit visit)
{
    // Counts and pointers go by reference, so a visitor may set them, as CreateValueArrayMask
    // does. This order is also the block's layout: the creator hands out pieces in it, the
    // destroyer finds the block's start by it, and CombineMasks pairs its sources with it.
    visit(mask.m_PositionCount, mask.m_PositionValues);
    visit(mask.m_QuaternionCount, mask.m_QuaternionValues);
    visit(mask.m_ScaleCount, mask.m_ScaleValues);
    visit(mask.m_FloatCount, mask.m_FloatValues);
    visit(mask.m_IntCount, mask.m_IntValues);
}

// Replaces each destination flag with combine(destination, source). The source's own counts are
// not consulted, so each of its arrays must be at least as long as the destination's.
template<class Combine>
void CombineMasks(const ValueArrayMask& source, ValueArrayMask& destination, Combine combine)
{
    // Must list the arrays in ForEachMaskArray's order; otherwise flags of one kind would be
    // combined with those of another.
    const OffsetPtr<bool>* sources[] = {&source.m_PositionValues, &source.m_QuaternionValues, &source.m_ScaleValues, &source.m_FloatValues,
                                        &source.m_IntValues};
    // Captured by reference, so it advances across the five visits.
    int pair = 0;
    ForEachMaskArray(destination, [&](uint32_t count, OffsetPtr<bool>& values) {
        const OffsetPtr<bool>& from = *sources[pair++];
        for (uint32_t i = 0; i < count; ++i)
            values[i] = combine(values[i], from[i]);
    });
}

// The element of type at index in array, and its size; null for a type without storage.
void* ElementOf(const ValueArray& array, uint32_t type, uint32_t index, size_t& size)
{
    // The index is not checked against the array's count. The sizes are those of the stored
    // elements, so CopyElement can move any kind as raw bytes.
    switch (type)
    {
        case kFloatType: size = 4; return array.m_FloatValues.Get() + index;
        case kIntType: size = 4; return array.m_IntValues.Get() + index;
        case kBoolType:
        case kTriggerType: size = 1; return array.m_BoolValues.Get() + index;
        case kPositionType: size = 16; return array.m_PositionValues.Get() + index;
        case kQuaternionType: size = 16; return array.m_QuaternionValues.Get() + index;
        case kScaleType: size = 16; return array.m_ScaleValues.Get() + index;
        default: size = 0; return nullptr;
    }
}

// Copies one value between arrays that may place it at different indices: each side uses its own
// entry's m_Index.
void CopyElement(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    // The types must be identical, even where the storage is shared: a bool is not copied into a
    // trigger. Equal types also mean that the one size fits both sides.
    if (from.m_Type != to.m_Type)
        return;
    size_t size = 0;
    const void* element = ElementOf(source, from.m_Type, from.m_Index, size);
    // Null here means a type without storage, for which there is nothing to copy.
    if (element != nullptr)
        std::memcpy(ElementOf(destination, to.m_Type, to.m_Index, size), element, size);
}
} // namespace

// --- Constants -------------------------------------------------------------------------------

void InitValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator)
{
    // Entries the constant already points to are not freed; the pointer is simply replaced.
    constant.m_Count = count;
    ValueConstant* entries = count != 0 ? static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, 4)) : nullptr;
    // For type kIntType and count 3 the entries are {0, 3, 0}, {0, 3, 1} and {0, 3, 2}. As all
    // share one type, these indices fit the typed array built from them.
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = ValueConstant{0, type, i};
    constant.m_ValueArray.Set(entries);
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = new (allocator.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
    InitValueArrayConstant(*constant, type, count, allocator);
    return constant;
}

ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count, RuntimeBaseAllocator& allocator)
{
    // Starts with float entries throughout, then overwrites the front with the source's. Cloning 3
    // entries to a count of 5 leaves entries 3 and 4 as {0, kFloatType, 3} and {0, kFloatType, 4}.
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, count, allocator);
    const uint32_t copied = std::min(count, source.m_Count);
    if (copied != 0)
        std::memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), sizeof(ValueConstant) * copied);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, because their pointer is stored inside the constant.
    allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

// A linear search, so with duplicate ids the first entry wins. The result is a position in the
// constant, not the entry's m_Index into a typed array.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// --- Arrays --------------------------------------------------------------------------------------

size_t GetValueArraySize(const ValueArrayConstant& constant)
{
    const Counts counts = CountValues(constant);
    // Must equal what CreateValueArray carves. No padding is needed: the 96-byte header is a
    // multiple of 16, and the pieces follow in falling alignment. One position, one quaternion,
    // two floats and a bool take 96 + 32 + 8 + 1 = 137 bytes.
    return sizeof(ValueArray) + 16 * size_t(counts.positions + counts.quaternions + counts.scales) + 4 * size_t(counts.floats) +
        4 * size_t(counts.ints) + counts.bools;
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Counts counts = CountValues(constant);
    const size_t size = GetValueArraySize(constant);
    memory::InPlaceAllocator block(allocator.Allocate(size, 64), size);
    // The header is carved first and so sits at the start of the block; DestroyValueArray relies
    // on this when it frees the whole block through the array pointer.
    ValueArray* array = new (block.Allocate(sizeof(ValueArray), 8)) ValueArray();
    array->m_PositionCount = counts.positions;
    array->m_QuaternionCount = counts.quaternions;
    array->m_ScaleCount = counts.scales;
    array->m_FloatCount = counts.floats;
    array->m_IntCount = counts.ints;
    array->m_BoolCount = counts.bools;
    // Widest alignment first: with the bools ahead of the floats, padding would be needed that
    // GetValueArraySize does not count.
    Carve(block, array->m_PositionValues, counts.positions, 16);
    Carve(block, array->m_QuaternionValues, counts.quaternions, 16);
    Carve(block, array->m_ScaleValues, counts.scales, 16);
    Carve(block, array->m_FloatValues, counts.floats, 4);
    Carve(block, array->m_IntValues, counts.ints, 4);
    Carve(block, array->m_BoolValues, counts.bools, 1);
    // Carved memory holds no defined values, so each array is filled before it is handed out.
    Fill(array->m_PositionValues, counts.positions, float4{0, 0, 0, 0});
    Fill(array->m_QuaternionValues, counts.quaternions, float4{0, 0, 0, 1});
    // The fourth component of a scale is 0.
    Fill(array->m_ScaleValues, counts.scales, float4{1, 1, 1, 0});
    Fill(array->m_FloatValues, counts.floats, 0.0f);
    Fill(array->m_IntValues, counts.ints, int32_t(0));
    Fill(array->m_BoolValues, counts.bools, false);
    return array;
}

// The other counts stay 0 and their pointers null, so CopyValueArray to or from such an array
// moves only floats. Float entries of the constant keep their indices here.
ValueArray* CreateFloatValueArray(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    const uint32_t floats = CountValues(constant).floats;
    const size_t size = sizeof(ValueArray) + 4 * size_t(floats);
    memory::InPlaceAllocator block(allocator.Allocate(size, 64), size);
    ValueArray* array = new (block.Allocate(sizeof(ValueArray), 8)) ValueArray();
    array->m_FloatCount = floats;
    Carve(block, array->m_FloatValues, floats, 4);
    Fill(array->m_FloatValues, floats, 0.0f);
    return array;
}

void DestroyValueArray(ValueArray* array, RuntimeBaseAllocator& allocator)
{
    // One deallocation is enough, as the typed arrays lie in the same block as the header.
    if (array != nullptr)
        allocator.Deallocate(array);
}

// Takes two allocations, the mask itself and one block of flags shared by its five arrays; a
// constant with nothing to mask gets no block.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Counts counts = CountValues(constant);
    ValueArrayMask* mask = new (allocator.Allocate(sizeof(ValueArrayMask), 8)) ValueArrayMask();
    const uint32_t total = counts.Masked();
    bool* values = total != 0 ? static_cast<bool*>(allocator.Allocate(total, 1)) : nullptr;
    const uint32_t sizes[] = {counts.positions, counts.quaternions, counts.scales, counts.floats, counts.ints};
    int pair = 0;
    // Walks the block, giving each kind the next stretch. With 2 positions, 1 scale and 3 floats,
    // the positions start at 0, the scales at 2 and the floats at 3, while quaternions and ints
    // stay null.
    ForEachMaskArray(*mask, [&](uint32_t& count, OffsetPtr<bool>& pointer) {
        count = sizes[pair++];
        pointer.Set(count != 0 ? values : nullptr);
        values += count;
    });
    // Needs the counts and pointers set above; until then the flags are uninitialised.
    SetValueArrayMask(*mask, false);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator)
{
    if (mask == nullptr)
        return;
    // The block starts at the first array that has entries.
    bool* block = nullptr;
    // Empty kinds are null, so the first non-null pointer in layout order is the address that was
    // allocated. If all are null, there was no block.
    ForEachMaskArray(*mask, [&](uint32_t, OffsetPtr<bool>& pointer) {
        if (block == nullptr)
            block = pointer.Get();
    });
    allocator.Deallocate(block);
    allocator.Deallocate(mask);
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Counts counts = CountValues(constant);
    ValueArrayWeight* weight = new (allocator.Allocate(sizeof(ValueArrayWeight), 8)) ValueArrayWeight();
    const uint32_t total = counts.Masked();
    float* values = total != 0 ? static_cast<float*>(allocator.Allocate(4 * size_t(total), 4)) : nullptr;
    // The block holds the floats before the ints.
    struct Pair
    {
        uint32_t& count;
        OffsetPtr<float>& pointer;
        uint32_t size;
    };
    // Follows the block's order, not the struct's, where the ints come first. With 3 floats and 2
    // ints alone, the floats start at 0 and the ints at 3. The reference members let the loop
    // write straight into the weight.
    Pair pairs[] = {{weight->m_PositionCount, weight->m_PositionValues, counts.positions},
                    {weight->m_QuaternionCount, weight->m_QuaternionValues, counts.quaternions},
                    {weight->m_ScaleCount, weight->m_ScaleValues, counts.scales},
                    {weight->m_FloatCount, weight->m_FloatValues, counts.floats},
                    {weight->m_IntCount, weight->m_IntValues, counts.ints}};
    for (Pair& pair : pairs)
    {
        pair.count = pair.size;
        pair.pointer.Set(pair.size != 0 ? values : nullptr);
        values += pair.size;
    }
    ClearValueArrayWeight(*weight);
    return weight;
}

void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator)
{
    if (weight == nullptr)
        return;
    // Must match the order in CreateValueArrayWeight. Looking at the ints before the floats could
    // pick a pointer into the middle of the block, which is not an address the allocator returned.
    const OffsetPtr<float>* inBlockOrder[] = {&weight->m_PositionValues, &weight->m_QuaternionValues, &weight->m_ScaleValues,
                                              &weight->m_FloatValues, &weight->m_IntValues};
    float* block = nullptr;
    for (const OffsetPtr<float>* pointer : inBlockOrder)
        if (block == nullptr)
            block = pointer->Get();
    allocator.Deallocate(block);
    allocator.Deallocate(weight);
}

// Int values have float weights too, hence 0.0f for every kind.
void ClearValueArrayWeight(ValueArrayWeight& weight)
{
    Fill(weight.m_PositionValues, weight.m_PositionCount, 0.0f);
    Fill(weight.m_QuaternionValues, weight.m_QuaternionCount, 0.0f);
    Fill(weight.m_ScaleValues, weight.m_ScaleCount, 0.0f);
    Fill(weight.m_IntValues, weight.m_IntCount, 0.0f);
    Fill(weight.m_FloatValues, weight.m_FloatCount, 0.0f);
}

// --- Masks --------------------------------------------------------------------------------------

void SetValueArrayMask(ValueArrayMask& mask, bool value)
{
    // Empty arrays need no special case, since Fill does nothing for count 0.
    ForEachMaskArray(mask, [&](uint32_t count, OffsetPtr<bool>& values) { Fill(values, count, value); });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    SetValueArrayMask(mask, false);
}

void SetFloatMask(ValueArrayMask& mask, bool value)
{
    Fill(mask.m_FloatValues, mask.m_FloatCount, value);
}

void ClearFloatMask(ValueArrayMask& mask)
{
    SetFloatMask(mask, false);
}

void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // The destination's old flag is ignored, which makes the combination a plain overwrite.
    CombineMasks(source, destination, [](bool, bool from) { return from; });
}

void CopyFloatMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // Runs over the destination's float count; the source needs at least as many flags.
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        destination.m_FloatValues[i] = source.m_FloatValues[i];
}

void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // Flags already set stay set, so repeated calls gather the union of several masks.
    CombineMasks(source, destination, [](bool to, bool from) { return to || from; });
}

void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // A flag survives only if set in both, so repeated calls narrow the destination to the
    // intersection.
    CombineMasks(source, destination, [](bool to, bool from) { return to && from; });
}

void OrFloatMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        destination.m_FloatValues[i] = destination.m_FloatValues[i] || source.m_FloatValues[i];
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    // Flips every flag in place; a second call restores the mask.
    ForEachMaskArray(mask, [](uint32_t count, OffsetPtr<bool>& values) {
        for (uint32_t i = 0; i < count; ++i)
            values[i] = !values[i];
    });
}

// --- Copies ---------------------------------------------------------------------------------------

void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    // The counts may differ here, unlike in the masked copy, because each kind is limited to the
    // shorter side. Bools are included.
    CopyPrefix(source.m_PositionValues, source.m_PositionCount, destination.m_PositionValues, destination.m_PositionCount);
    CopyPrefix(source.m_QuaternionValues, source.m_QuaternionCount, destination.m_QuaternionValues, destination.m_QuaternionCount);
    CopyPrefix(source.m_ScaleValues, source.m_ScaleCount, destination.m_ScaleValues, destination.m_ScaleCount);
    CopyFloatValues(source, destination);
    CopyPrefix(source.m_IntValues, source.m_IntCount, destination.m_IntValues, destination.m_IntCount);
    CopyPrefix(source.m_BoolValues, source.m_BoolCount, destination.m_BoolValues, destination.m_BoolCount);
}

void CopyFloatValues(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_FloatValues, source.m_FloatCount, destination.m_FloatValues, destination.m_FloatCount);
}

void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    // Each loop is bounded by the destination's count alone, so source and mask should come from
    // the same constant or one with at least as many values of each kind.
    CopyWhere(source.m_PositionValues, destination.m_PositionValues, destination.m_PositionCount, mask.m_PositionValues);
    CopyWhere(source.m_QuaternionValues, destination.m_QuaternionValues, destination.m_QuaternionCount, mask.m_QuaternionValues);
    CopyWhere(source.m_ScaleValues, destination.m_ScaleValues, destination.m_ScaleCount, mask.m_ScaleValues);
    CopyFloatValuesMasked(source, destination, mask);
    CopyWhere(source.m_IntValues, destination.m_IntValues, destination.m_IntCount, mask.m_IntValues);
}

void CopyFloatValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhere(source.m_FloatValues, destination.m_FloatValues, destination.m_FloatCount, mask.m_FloatValues);
}

// map needs one element per destination entry. With map {2, -1, 0}, destination entry 0 takes
// source entry 2, entry 1 keeps its value and entry 2 takes source entry 0. One source entry may
// feed several destinations.
void CopyValuesFromMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                       ValueArray& destination, const int32_t* map)
{
    for (uint32_t k = 0; k < destinationConstant.m_Count; ++k)
    {
        const int32_t m = map[k];
        // The sign is tested before the cast to unsigned, so the range comparison only decides for
        // real indices.
        if (m >= 0 && uint32_t(m) < sourceConstant.m_Count)
            CopyElement(sourceConstant.m_ValueArray[m], source, destinationConstant.m_ValueArray[k], destination);
    }
}

// The reverse direction: map needs one element per source entry, and map[k] is checked against the
// destination's count. If two source entries name the same destination entry, the later one wins;
// destination entries that no element names keep their values.
void CopyValuesToMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                     ValueArray& destination, const int32_t* map)
{
    for (uint32_t k = 0; k < sourceConstant.m_Count; ++k)
    {
        const int32_t m = map[k];
        if (m >= 0 && uint32_t(m) < destinationConstant.m_Count)
            CopyElement(sourceConstant.m_ValueArray[k], source, destinationConstant.m_ValueArray[m], destination);
    }
}
} // namespace orvane
