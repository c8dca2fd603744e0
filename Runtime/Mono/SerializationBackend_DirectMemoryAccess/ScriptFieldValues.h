#pragma once
// The native layouts of the script value types the transfer tables serve, each with its stored
// type name and a Walk that names its components in stored order, so one generic function per
// transfer kind and shape serves every row. Internal to the per-kind transfer files.
//
// Walk calls visitor.Leaf(value, name, metaFlags) for numbers and visitor.Compound(value, name)
// for a nested compound.

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Serialize/TransferFunctions/StoredBool.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ScriptFieldValues
{
constexpr uint32_t kVectorMetaFlag = 0x200000;

// The components as named fields of a transfer that moves values by name (the JSON kinds).
template<class TransferFunction>
struct NamedComponents
{
    TransferFunction& transfer;
    template<class T>
    void Leaf(T& value, const char* name, uint32_t metaFlags) { transfer.Transfer(value, name, metaFlags); }
    template<class C>
    void Compound(C& value, const char* name) { transfer.Transfer(value, name, C::kMetaFlags); }
};

#define TRELM_COMPOUND(TypeText, MetaFlags, Version, AlignInside) \
    static const char* TypeName() { return TypeText; } \
    static const char* GetTypeString() { return TypeText; } \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer) { NamedComponents<TransferFunction> components { transfer }; Walk(components); } \
    static constexpr uint32_t kMetaFlags = MetaFlags; \
    static constexpr int16_t kVersion = Version; \
    static constexpr bool kAlignInside = AlignInside;

struct Vector2 { float x, y; TRELM_COMPOUND("Vector2f", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); } };
struct Vector2Int { int32_t x, y; TRELM_COMPOUND("int2_storage", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); } };
struct Vector3 { float x, y, z; TRELM_COMPOUND("Vector3f", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(z, "z", 0); } };
struct Vector3Int { int32_t x, y, z; TRELM_COMPOUND("int3_storage", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(z, "z", 0); } };
struct Vector4 { float x, y, z, w; TRELM_COMPOUND("Vector4f", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(z, "z", 0); v.Leaf(w, "w", 0); } };
struct Quaternion { float x, y, z, w; TRELM_COMPOUND("Quaternionf", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(z, "z", 0); v.Leaf(w, "w", 0); } };
struct Color { float r, g, b, a; TRELM_COMPOUND("ColorRGBA", kVectorMetaFlag, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(r, "r", 0); v.Leaf(g, "g", 0); v.Leaf(b, "b", 0); v.Leaf(a, "a", 0); } };
// r, g, b, a bytes moved as one word.
struct Color32 { uint32_t rgba; TRELM_COMPOUND("ColorRGBA", 0, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(rgba, "rgba", 1); } };
struct Rect { float x, y, width, height; TRELM_COMPOUND("Rectf", 0, 2, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(width, "width", 0); v.Leaf(height, "height", 0); } };
struct RectInt { int32_t x, y, width, height; TRELM_COMPOUND("RectInt", 0, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(x, "x", 0); v.Leaf(y, "y", 0); v.Leaf(width, "width", 0); v.Leaf(height, "height", 0); } };
struct Bounds { Vector3 center, extent; TRELM_COMPOUND("AABB", 0, 1, false)
    template<class V> void Walk(V& v) { v.Compound(center, "m_Center"); v.Compound(extent, "m_Extent"); } };
struct BoundsInt { Vector3Int position, size; TRELM_COMPOUND("BoundsInt", 0, 1, false)
    template<class V> void Walk(V& v) { v.Compound(position, "m_Position"); v.Compound(size, "m_Size"); } };
struct LayerMask { uint32_t bits; TRELM_COMPOUND("BitField", 0, 1, false)
    template<class V> void Walk(V& v) { v.Leaf(bits, "m_Bits", 0x400001); } };
// Stored as its identifier, not its text.
struct PropertyName { int32_t id; TRELM_COMPOUND("string", 0, 1, true)
    template<class V> void Walk(V& v) { v.Leaf(id, "id", 0); } };

// Column-major in memory; stored by row: eRC is row R, column C.
extern const char* const kMatrixElementNames[16];
struct Matrix4x4 { float m[16]; TRELM_COMPOUND("Matrix4x4f", 0, 1, false)
    template<class V> void Walk(V& v)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v.Leaf(m[column * 4 + row], kMatrixElementNames[row * 4 + column], 0);
    } };

struct SphericalHarmonicsL2 { float sh[27]; TRELM_COMPOUND("SphericalHarmonicsL2", 0, 1, false)
    template<class V> void Walk(V& v)
    {
        for (int i = 0; i < 27; ++i)
            v.Leaf(sh[i], ::kSphericalHarmonicsFieldNames[i], 0);
    } };
#undef TRELM_COMPOUND

// Managed strings: a reference in the field.
struct StringRef
{
    ScriptingStringPtr value;
};

static_assert(sizeof(Bounds) == 24 && sizeof(Matrix4x4) == 64 && sizeof(SphericalHarmonicsL2) == 108, "managed layouts");

template<class T>
constexpr bool kIsNumber = std::is_arithmetic_v<T>;

// The Boolean row reads through the Byte row's functions; its commands carry the flag that
// treats the byte as a bool. A stored bool is a byte of any value: what such a command read
// becomes 0 or 1 (any non-zero byte true).
template<class T>
void NormalizeReadBooleans(const SerializationCommand& command, T* values, size_t count)
{
    if constexpr (std::is_same_v<T, uint8_t>)
    {
        if ((command.metaFlags & kTreatIntegerValueAsBoolean) != 0)
            NormalizeStoredBoolBytes(values, count);
    }
}

// Rows that share functions share an index: Byte uses Boolean's, UInt16 uses Char's.
enum RowFunctions
{
    kRowInt32, kRowBoolean, kRowSingle, kRowString, kRowVector3, kRowVector3Int, kRowVector2, kRowVector2Int, kRowQuaternion,
    kRowColor, kRowBounds, kRowBoundsInt, kRowInt16, kRowInt64, kRowChar, kRowVector4, kRowRect, kRowRectInt, kRowMatrix4x4,
    kRowColor32, kRowLayerMask, kRowPropertyName, kRowSphericalHarmonicsL2, kRowSByte, kRowUInt32, kRowUInt64, kRowDouble,
    kRowFunctionCount
};

struct RowFunctionSet
{
    SerializationCommandFunction single;
    SerializationCommandFunction array;
    SerializationCommandFunction fixedBuffer;
};

// Kind<T> supplies static Single, Array and (numbers only) FixedBuffer for the value type T.
template<template<class> class Kind>
void MakeRowFunctions(RowFunctionSet (&set)[kRowFunctionCount])
{
    auto number = [](auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        return RowFunctionSet { &Kind<T>::Single, &Kind<T>::Array, &Kind<T>::FixedBuffer };
    };
    auto compound = [](auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        return RowFunctionSet { &Kind<T>::Single, &Kind<T>::Array, nullptr };
    };
    set[kRowInt32] = number((int32_t*)nullptr);
    set[kRowBoolean] = number((uint8_t*)nullptr);
    set[kRowSingle] = number((float*)nullptr);
    set[kRowString] = compound((StringRef*)nullptr);
    set[kRowVector3] = compound((Vector3*)nullptr);
    set[kRowVector3Int] = compound((Vector3Int*)nullptr);
    set[kRowVector2] = compound((Vector2*)nullptr);
    set[kRowVector2Int] = compound((Vector2Int*)nullptr);
    set[kRowQuaternion] = compound((Quaternion*)nullptr);
    set[kRowColor] = compound((Color*)nullptr);
    set[kRowBounds] = compound((Bounds*)nullptr);
    set[kRowBoundsInt] = compound((BoundsInt*)nullptr);
    set[kRowInt16] = number((int16_t*)nullptr);
    set[kRowInt64] = number((int64_t*)nullptr);
    set[kRowChar] = number((uint16_t*)nullptr);
    set[kRowVector4] = compound((Vector4*)nullptr);
    set[kRowRect] = compound((Rect*)nullptr);
    set[kRowRectInt] = compound((RectInt*)nullptr);
    set[kRowMatrix4x4] = compound((Matrix4x4*)nullptr);
    set[kRowColor32] = compound((Color32*)nullptr);
    set[kRowLayerMask] = compound((LayerMask*)nullptr);
    set[kRowPropertyName] = compound((PropertyName*)nullptr);
    set[kRowSphericalHarmonicsL2] = compound((SphericalHarmonicsL2*)nullptr);
    set[kRowSByte] = number((int8_t*)nullptr);
    set[kRowUInt32] = number((uint32_t*)nullptr);
    set[kRowUInt64] = number((uint64_t*)nullptr);
    set[kRowDouble] = number((double*)nullptr);
}

// Appends the member rows in their fixed order to traits.entries with the kind's functions;
// rows whose class is missing, or whose class does not have the native layout, are left out.
void AppendScriptFieldRows(TransferScriptingTraits& traits, const RowFunctionSet (&set)[kRowFunctionCount]);
} // namespace ScriptFieldValues

// The fill function of each built-in kind (one file each).
void FillBinaryReadTransferFunctionTraits(TransferScriptingTraits& traits);
void FillBinaryWriteTransferFunctionTraits(TransferScriptingTraits& traits);
void FillTypeTreeTransferFunctionTraits(TransferScriptingTraits& traits);
void FillRemapTransferFunctionTraits(TransferScriptingTraits& traits);
void FillSafeBinaryReadTransferFunctionTraits(TransferScriptingTraits& traits);
// The JSON kinds' fill functions live in the JSON module (which registers them).
void FillJSONReadTransferFunctionTraits(TransferScriptingTraits& traits);
void FillJSONWriteTransferFunctionTraits(TransferScriptingTraits& traits);
