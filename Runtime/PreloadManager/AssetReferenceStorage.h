#pragma once
// AssetReferenceStorage: counted references to assets by instance ID, held by code that keeps
// assets alive without a serialized reference (the animation code). Every ID with a count is a
// root of the unused-asset collection. Main thread only.

#include <cstdint>

namespace AssetReferenceStorage
{
    // One more reference to instanceID (0 does nothing); the handle is set to it.
    void Acquire(int32_t instanceID, int32_t* handle);
    // When the handle is not 0, one reference of its ID less; at none the ID is no root any more.
    void Release(const int32_t* handle);
    void ClearHandle(int32_t* handle);
    // The references held on instanceID.
    int32_t GetCount(int32_t instanceID);
}
