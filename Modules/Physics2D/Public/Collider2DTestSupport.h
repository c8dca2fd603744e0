#pragma once
// Reading the 2-D colliders back in tests: polygon and chain vertices of their fixtures in the
// body's frame, compared without regard to their order; their stored form read back both ways.

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

class b2Fixture;

std::vector<Vector2f> PolygonVerticesOf(const b2Fixture& fixture);
std::vector<Vector2f> ChainVerticesOf(const b2Fixture& fixture);
// The same points in any order, each within tolerance.
::testing::AssertionResult SameVertices(const std::vector<Vector2f>& actual, const std::vector<Vector2f>& expected, float tolerance = 1e-5f);

// The source written, then read by the stream reader into streamed and by the type-tree-checked
// reader into checked.
template<class T>
void ReadBackBothWays(T& source, T& streamed, T& checked)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);
    DeserializeObjectFromBytes(streamed, bytes, 0);
    Stored stored = Store(source, T::GetTypeStatic()->className);
    CheckedReadInto(checked, stored);
}
