#pragma once
// SerializeTraits of the math value types: structures of "float" members named after the
// components. A 4x4 matrix is stored by row ("e00", "e01", ... "e33": row digit, column digit)
// while memory holds it by column.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

class SafeBinaryRead;

template<>
struct SerializeTraits<Vector2f>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

template<>
struct SerializeTraits<Vector3f>
{
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    static void Transfer(Vector3f& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }
};

template<>
struct SerializeTraits<Quaternionf>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    static void Transfer(Quaternionf& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

template<>
struct SerializeTraits<ColorRGBAf>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.r, "r");
        transfer.Transfer(value.g, "g");
        transfer.Transfer(value.b, "b");
        transfer.Transfer(value.a, "a");
        // The type tree marks the colour's own node, after its components: children inherit
        // the flags their parent has when they open.
        if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
            transfer.AddCurrentMetaFlags(0x200000);
    }
};

// The 32-bit colour: version 2, "rgba" ("unsigned int", meta flags 1) whose four bytes are r, g,
// b, a in memory order, on big-endian streams too (the checked reader's swap is undone).
template<>
struct SerializeTraits<ColorRGBA32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& value, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba;
        std::memcpy(&rgba, &value, 4);
        transfer.Transfer(rgba, "rgba", 1);
        if constexpr (TransferFunction::kIsReading)
        {
            if (std::is_same_v<TransferFunction, SafeBinaryRead> && (transfer.GetFlags() & kSwapEndianess) != 0)
                rgba = __builtin_bswap32(rgba);
            std::memcpy(&value, &rgba, 4);
        }
    }
};

// Node version 2.
template<>
struct SerializeTraits<Rectf>
{
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& value, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }
};

template<>
struct SerializeTraits<Vector4f>
{
    static const char* GetTypeString() { return "Vector4f"; }
    template<class TransferFunction>
    static void Transfer(Vector4f& value, TransferFunction& transfer)
    {
        // The type tree marks the node the caller opened as a vector.
        if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
            transfer.AddCurrentMetaFlags(0x200000);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

template<>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& value, TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(value.Get(row, column), kNames[row * 4 + column]);
    }
};

// Version 2: the eight colours, the colour times, the alpha times, the mode and the two counts.
// A read keeps at most eight keys of each kind and at least two.
template<>
struct SerializeTraits<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    static void Transfer(Gradient& value, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        bool bytes = false;
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(1); })
            bytes = transfer.IsVersionSmallerOrEqual(1);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if (bytes)
            {
                // Version 1 stored 32-bit key colours.
                ColorRGBA32 key(0, 0, 0, 0);
                transfer.Transfer(key, Gradient::kKeyNames[i], 1);
                value.keys[i] = ColorFromBytes(key);
            }
            else
                transfer.Transfer(value.keys[i], Gradient::kKeyNames[i], 1);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.ctime[i], Gradient::kColorTimeNames[i], 1);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.atime[i], Gradient::kAlphaTimeNames[i], 1);
        transfer.Transfer(value.m_Mode, "m_Mode", 1);
        transfer.Transfer(value.m_NumColorKeys, "m_NumColorKeys", 1);
        transfer.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", 1);
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Stored counts are outside data: never more keys than the slots.
            value.m_NumColorKeys = std::min<uint8_t>(value.m_NumColorKeys, uint8_t(Gradient::kMaxKeys));
            value.m_NumAlphaKeys = std::min<uint8_t>(value.m_NumAlphaKeys, uint8_t(Gradient::kMaxKeys));
            value.ValidateColorKeys();
            value.ValidateAlphaKeys();
        }
    }
};
