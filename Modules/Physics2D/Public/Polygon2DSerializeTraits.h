#pragma once
// A Polygon2D stored as "Polygon2D" holding "m_Paths": a "vector" of paths, each a "vector" of
// "Vector2f" (stream form: path count; per path its point count and points).

#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Serialize/MathSerializeTraits.h"

template<>
struct SerializeTraits<Polygon2D>
{
    static const char* GetTypeString() { return "Polygon2D"; }
    template<class TransferFunction>
    static void Transfer(Polygon2D& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.GetPaths(), "m_Paths");
    }
};
