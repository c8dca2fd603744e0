#pragma once
// The two transform-replacement systems a halo or flare manager registers, and the move of an
// entry's watch from one transform to another. An entry keeps its transform with the transform's
// instance ID: the pointer is trusted only while the ID still names it, so a transform destroyed
// under the entry is never read.
#include <cstdint>

class Transform;
struct TransformAccess;

class TransformReplacementWatch
{
public:
    typedef void Callback(const TransformAccess* pairs, uint32_t count);

    // Registers "<prefix>0" and "<prefix>1" for transform replacements.
    TransformReplacementWatch(const char* prefix, Callback* callback);
    ~TransformReplacementWatch();
    TransformReplacementWatch(const TransformReplacementWatch&) = delete;
    TransformReplacementWatch& operator=(const TransformReplacementWatch&) = delete;

    int32_t GetSystem(int index) const { return m_Systems[index & 1]; }
    // Moves system `which`'s watch from the entry's live transform to `next` and stores `next`.
    void Move(uint32_t which, Transform*& transform, int32_t& transformID, Transform* next) const;

private:
    void Watch(uint32_t which, Transform* transform, bool watched) const;

    int32_t m_Systems[2] = {-1, -1};
};
