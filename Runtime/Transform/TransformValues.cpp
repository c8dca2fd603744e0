/*
 * Reads and writes poses in a transform hierarchy stored as parallel arrays indexed by slot, where
 * m_Parent links each slot to its ancestor and -1 ends the chain. No world value is cached:
 * getters start from the local record and fold in one ancestor after another, while the inverse
 * conversions visit the same slots from the root down through RootPath. World setters first bring
 * the value into the parent's space, then store it as a local value. A store that changes
 * something raises change bits for the slot itself and for its subtree; an equal value raises
 * nothing and returns false.
 */
#include "Runtime/Transform/TransformValues.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <xmmintrin.h>

// The ancestor walk of world points, four lanes at a time on the slot records' 16-byte vectors.
// The operations are those of the scalar formula in the same order (no fused multiply-add), so
// results are bit for bit the scalar ones; the fourth lane is carried along and dropped.
namespace TransformWorldWalk
{
    inline __m128 YZX(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1)); }
    inline __m128 ZXY(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2)); }
    // The fourth lane becomes w*w - w*w, which is 0 for finite input, so a quaternion's w does not
    // leak into the products.
    inline __m128 Cross(__m128 a, __m128 b) { return _mm_sub_ps(_mm_mul_ps(YZX(a), ZXY(b)), _mm_mul_ps(ZXY(a), YZX(b))); }

    // p = x.t + rotate(x.q, p * x.s), rotate(q, v) = v + 2w (u x v) + u x (2 (u x v)).
    inline __m128 Step(const TransformTRS& x, __m128 p)
    {
        // The aligned loads need q, s and t to sit on 16-byte boundaries, and each reads four
        // floats, so the float after s and after t must belong to the record.
        const __m128 q = _mm_load_ps(x.q.GetPtr());
        const __m128 v = _mm_mul_ps(p, _mm_load_ps(&x.s.x));
        const __m128 t = _mm_mul_ps(_mm_set1_ps(2.0f), Cross(q, v));
        const __m128 w = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 rotated = _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(w, t)), Cross(q, t));
        return _mm_add_ps(_mm_load_ps(&x.t.x), rotated);
    }

    // The point p of slot's space (its fourth lane 0) carried up through slot and its ancestors.
    inline Vector3f FromSlot(const TransformHierarchy& h, int32_t slot, __m128 p)
    {
        // A slot of -1 skips the loop and gives p back unchanged, which is how a root's own
        // position comes out as its world position.
        for (int32_t i = slot; i != -1; i = h.m_Parent[i])
            p = Step(h.m_Local[i], p);
        alignas(16) float out[4];
        _mm_store_ps(out, p);
        return Vector3f(out[0], out[1], out[2]);
    }

    inline __m128 Load(const Vector3f& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }
}

namespace
{
    // Plus and minus zero compare equal, so writing one over the other leaves the stored value as
    // it is.
    bool Same(float a, float b) { return a == b; } // false for NaN: a NaN always counts as a change
    bool SameVector(const Vector3f& a, const Vector3f& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
    bool SameRotation(const Quaternionf& a, const Quaternionf& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w); }

    // A scale too small to invert yields 0 instead of infinity, so the inverse walks flatten that
    // axis: 0.5 gives 2, but 1e-10 gives 0.
    float Recip(float v) { return std::fabs(v) < 1e-9f ? 0.0f : 1.0f / v; }
    Vector3f Recip(const Vector3f& s) { return Vector3f(Recip(s.x), Recip(s.y), Recip(s.z)); }

    // Mirrors a rotation the way an ancestor's negative scale mirrors the space below it.
    Quaternionf Flip(Quaternionf q, const Vector3f& s)
    {
        // Each component changes sign when the other two axes differ in sign. Scale (-1, 1, 1)
        // negates y and z, while (-1, -1, -1) changes nothing. Applying the same flip twice
        // restores q, so the forward and inverse walks can share this function.
        bool nx = std::signbit(s.x), ny = std::signbit(s.y), nz = std::signbit(s.z);
        if (ny != nz)
            q.x = -q.x;
        if (nx != nz)
            q.y = -q.y;
        if (nx != ny)
            q.z = -q.z;
        return q;
    }

    // Uses just the signs of the scale, so a direction is mirrored but keeps its length.
    Vector3f FlipDirection(Vector3f d, const Vector3f& s)
    {
        if (s.x < 0.0f)
            d.x = -d.x;
        if (s.y < 0.0f)
            d.y = -d.y;
        if (s.z < 0.0f)
            d.z = -d.z;
        return d;
    }

    // The slots from the root down to a given slot, for the inverse walks.
    class RootPath
    {
    public:
        // Parent links run only upward, so the first pass counts the depth and the second fills
        // the array from its end, leaving the root first and slot last. A slot of -1 gives an
        // empty range.
        RootPath(const TransformHierarchy& h, int32_t slot)
            : m_Slots(m_Inline), m_Count(0)
        {
            int depth = 0;
            for (int32_t i = slot; i != -1; i = h.m_Parent[i])
                ++depth;
            // Chains of up to 64 slots stay in the inline array; a deeper one takes a temporary
            // allocation that the destructor releases.
            if (depth > kInline)
                m_Slots = static_cast<int32_t*>(TRELM_MALLOC(kMemTempAlloc, sizeof(int32_t) * depth));
            m_Count = depth;
            for (int32_t i = slot; i != -1; i = h.m_Parent[i])
                m_Slots[--depth] = i;
        }
        ~RootPath()
        {
            if (m_Slots != m_Inline)
                TRELM_FREE(kMemTempAlloc, m_Slots);
        }
        // A member-wise copy would point into the other object's inline array or free the same
        // block twice.
        RootPath(const RootPath&) = delete;
        RootPath& operator=(const RootPath&) = delete;

        const int32_t* begin() const { return m_Slots; }
        const int32_t* end() const { return m_Slots + m_Count; }

    private:
        static constexpr int kInline = 64;
        int32_t m_Inline[kInline];
        int32_t* m_Slots;
        int m_Count;
    };

    // Builds recip(S) R* T(-t), so row i of the transposed rotation is scaled by the reciprocal of
    // scale i. With no rotation, t.x = 10 and s.x = 2, row 0 is (0.5, 0, 0, -5) and maps x = 14 to
    // 2.
    void InverseTRS(const TransformTRS& x, Matrix4x4f& out)
    {
        Matrix3x3f r;
        QuaternionToMatrix(x.q, r);
        r.Transpose();
        const Vector3f inv = Recip(x.s);
        const float scale[3] = { inv.x, inv.y, inv.z };
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                out.Get(row, column) = scale[row] * r.Get(row, column);
            out.Get(3, row) = 0.0f;
        }
        // The translation column is the finished 3x3 part applied to -t, so that part has to be
        // filled in first.
        Vector3f t(-x.t.x, -x.t.y, -x.t.z);
        for (int row = 0; row < 3; ++row)
            out.Get(row, 3) = out.Get(row, 0) * t.x + out.Get(row, 1) * t.y + out.Get(row, 2) * t.z;
        out.Get(3, 3) = 1.0f;
    }

    void RotationScale(const TransformTRS& x, Matrix3x3f& out)
    {
        QuaternionToMatrix(x.q, out);
        out.Scale(x.s);
    }

    // Applies the caller's masks to both sets of bits. Excluded bits are removed before extra ones
    // are added, so a bit in both masks is raised. With own 011, subtree 010, excluded 010 and
    // extra 100, the slot gets 101 and the subtree 100.
    uint64_t Raise(TransformHierarchy& h, uint32_t slot, uint64_t own, uint64_t subtree, uint64_t excluded, uint64_t extra)
    {
        own = (own & ~excluded) | extra;
        subtree = (subtree & ~excluded) | extra;
        RaiseChanges(h, slot, own, subtree);
        return own;
    }
}

// A quaternion of near-zero length has no usable direction and becomes identity; a NaN fails the
// comparison and ends there too. For example, (0, 0, 0, 2) has squared length 4 and is multiplied
// by 0.5.
Quaternionf NormalizeSetterRotation(const Quaternionf& q)
{
    float squared = Dot(q, q);
    if (squared > 1e-30f)
        return q * (1.0f / std::sqrt(squared));
    return Quaternionf::identity;
}

bool SetLocalPosition(TransformAccess a, const Vector3f& position, uint64_t excluded, uint64_t extra)
{
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& x = h.m_Local[a.index];
    if (SameVector(x.t, position))
        return false;
    x.t = position;
    // Keeps the lane beside t at a known value, since the vector walk loads it together with the
    // position.
    x.tW = 0.0f;
    Raise(h, a.index, h.m_Kinds->local | h.m_Kinds->translation, h.m_Kinds->translation, excluded, extra);
    return true;
}

bool SetLocalRotation(TransformAccess a, const Quaternionf& rotation, uint64_t excluded, uint64_t extra)
{
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& x = h.m_Local[a.index];
    // Normalizing comes before the comparison, so a rotation that differs from the stored one only
    // in length normally counts as no change. q and -q do count as different, although they turn a
    // vector alike.
    Quaternionf q = NormalizeSetterRotation(rotation);
    if (SameRotation(x.q, q))
        return false;
    x.q = q;
    // Turning a slot leaves its own position alone but swings its descendants around it, so
    // translation is raised for the subtree and not for the slot.
    Raise(h, a.index, h.m_Kinds->local | h.m_Kinds->rotation, h.m_Kinds->translation | h.m_Kinds->rotation, excluded, extra);
    return true;
}

bool SetLocalScale(TransformAccess a, const Vector3f& scale, uint64_t excluded, uint64_t extra)
{
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& x = h.m_Local[a.index];
    if (SameVector(x.s, scale))
        return false;
    x.s = scale;
    x.sW = 0.0f;
    // The kind is cached per slot and GetWorldScaleKind reads only this cache, so every write of s
    // must refresh it.
    h.m_ScaleKind[a.index] = ComputeScaleKind(scale);
    // Descendants get rotation as well, because a sign change in this scale mirrors their world
    // rotations through Flip.
    Raise(h, a.index, h.m_Kinds->local | h.m_Kinds->scale, h.m_Kinds->translation | h.m_Kinds->rotation | h.m_Kinds->scale, excluded, extra);
    return true;
}

// The slot's position is already a point in its parent's space, so the walk starts at the parent
// and the slot's own rotation and scale play no part.
Vector3f GetWorldPosition(TransformAccess a)
{
    const TransformHierarchy& h = *a.hierarchy;
    // The record's fourth lane rides along unread, whatever it holds.
    return TransformWorldWalk::FromSlot(h, h.m_Parent[a.index], _mm_load_ps(&h.m_Local[a.index].t.x));
}

// The accumulated rotation is mirrored by each ancestor's scale before that ancestor's rotation is
// applied. The slot's own scale is not consulted.
Quaternionf GetWorldRotation(TransformAccess a)
{
    const TransformHierarchy& h = *a.hierarchy;
    Quaternionf q = h.m_Local[a.index].q;
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
        q = h.m_Local[i].q * Flip(q, h.m_Local[i].s);
    return q;
}

// Gathers both values in one walk, using the same per-ancestor formulas as the separate getters.
void GetWorldPositionAndRotation(TransformAccess a, Vector3f& position, Quaternionf& rotation)
{
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = h.m_Local[a.index].t;
    Quaternionf q = h.m_Local[a.index].q;
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
    {
        const TransformTRS& x = h.m_Local[i];
        p = x.t + RotateVectorByQuat(x.q, Scale(p, x.s));
        q = x.q * Flip(q, x.s);
    }
    position = p;
    rotation = q;
}

void GetLocalToWorldMatrix(TransformAccess a, Matrix4x4f& out)
{
    const TransformHierarchy& h = *a.hierarchy;
    const TransformTRS& own = h.m_Local[a.index];
    out.SetTRS(own.t, own.q, own.s);
    Matrix4x4f parent, product;
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
    {
        const TransformTRS& x = h.m_Local[i];
        parent.SetTRS(x.t, x.q, x.s);
        // The parent goes on the left, and the result goes to a separate matrix because out is
        // still being read as an operand.
        MultiplyMatrices3x4(parent, out, product);
        out = product;
    }
    // The bottom row is written explicitly, so the result does not depend on what the 3x4 product
    // leaves there.
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void GetWorldToLocalMatrix(TransformAccess a, Matrix4x4f& out)
{
    const TransformHierarchy& h = *a.hierarchy;
    InverseTRS(h.m_Local[a.index], out);
    Matrix4x4f parent, product;
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
    {
        InverseTRS(h.m_Local[i], parent);
        // Inverting a product reverses its order, so each ancestor's inverse is appended on the
        // right while the walk goes up.
        MultiplyMatrices3x4(out, parent, product);
        out = product;
    }
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void GetLocalToWorldMatrixNoScale(TransformAccess a, Matrix4x4f& out)
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(a, p, q);
    out.SetTR(p, q);
}

void GetWorldToLocalMatrixNoScale(TransformAccess a, Matrix4x4f& out)
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(a, p, q);
    out.SetTRInverse(p, q);
}

// Multiplies the rotation-scale matrices of the chain, then removes the world rotation from the
// left. What remains is scale plus any skew: under an unrotated parent of scale (2, 1, 1), a
// unit-scale child turned 45 degrees about z has 1.5, 1.5, 1 on the diagonal and -0.5 beside it.
void GetWorldScaleMatrix(TransformAccess a, Matrix3x3f& out)
{
    const TransformHierarchy& h = *a.hierarchy;
    RotationScale(h.m_Local[a.index], out);
    Matrix3x3f parent;
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
    {
        RotationScale(h.m_Local[i], parent);
        // The product overwrites parent, which is why it is rebuilt for each ancestor.
        parent *= out;
        out = parent;
    }
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(GetWorldRotation(a), inverseRotation);
    inverseRotation.Transpose();
    inverseRotation *= out;
    out = inverseRotation;
}

// Keeps the diagonal and drops the skew terms, so the three numbers describe the scale fully only
// when the off-diagonal entries are zero.
Vector3f GetWorldScaleLossy(TransformAccess a)
{
    Matrix3x3f m;
    GetWorldScaleMatrix(a, m);
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

TransformScaleKind GetWorldScaleKind(TransformAccess a)
{
    const TransformHierarchy& h = *a.hierarchy;
    TransformScaleKind kind = TransformScaleKind(h.m_ScaleKind[a.index]);
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
        kind = CombineScaleKind(kind, TransformScaleKind(h.m_ScaleKind[i]));
    return kind;
}

// Starts at the slot itself, unlike GetWorldPosition, so the slot's own scale, rotation and
// position all apply to the point.
Vector3f TransformPoint(TransformAccess a, const Vector3f& point)
{
    return TransformWorldWalk::FromSlot(*a.hierarchy, int32_t(a.index), TransformWorldWalk::Load(point));
}

// The slot's own scale is ignored altogether, and ancestors contribute their rotation and the
// signs of their scale, never its size or their position.
Vector3f TransformDirection(TransformAccess a, const Vector3f& direction)
{
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f d = RotateVectorByQuat(h.m_Local[a.index].q, direction);
    for (int32_t i = h.m_Parent[a.index]; i != -1; i = h.m_Parent[i])
        d = RotateVectorByQuat(h.m_Local[i].q, FlipDirection(d, h.m_Local[i].s));
    return d;
}

void TransformHierarchy::InverseTransformPoint(const TransformAccess& a, Vector3f& p)
{
    const TransformHierarchy& h = *a.hierarchy;
    for (int32_t i : RootPath(h, int32_t(a.index)))
    {
        const TransformTRS& x = h.m_Local[i];
        // Undoes one forward step in reverse order: position, then rotation, then scale. The root
        // has to come first because its step was applied last on the way up.
        p = Scale(RotateVectorByQuat(Conjugate(x.q), p - x.t), Recip(x.s));
    }
}

// Flips by the scale of every slot on the path, including the one passed in. To get a child's
// local rotation, pass the child's parent.
void TransformHierarchy::InverseTransformRotation(const TransformAccess& a, Quaternionf& q)
{
    const TransformHierarchy& h = *a.hierarchy;
    for (int32_t i : RootPath(h, int32_t(a.index)))
        q = Flip(Conjugate(h.m_Local[i].q) * q, h.m_Local[i].s);
}

void TransformHierarchy::InversePositionAndRotation(const TransformAccess& a, Vector3f& p, Quaternionf& q)
{
    const TransformHierarchy& h = *a.hierarchy;
    for (int32_t i : RootPath(h, int32_t(a.index)))
    {
        const TransformTRS& x = h.m_Local[i];
        const Quaternionf inverse = Conjugate(x.q);
        p = Scale(RotateVectorByQuat(inverse, p - x.t), Recip(x.s));
        q = Flip(inverse * q, x.s);
    }
}

Vector3f InverseTransformPoint(TransformAccess a, const Vector3f& point)
{
    Vector3f p = point;
    TransformHierarchy::InverseTransformPoint(a, p);
    return p;
}

Vector3f InverseTransformDirection(TransformAccess a, const Vector3f& direction)
{
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f d = direction;
    for (int32_t i : RootPath(h, int32_t(a.index)))
    {
        const TransformTRS& x = h.m_Local[i];
        d = RotateVectorByQuat(Conjugate(x.q), d);
        // TransformDirection does not mirror by the slot's own scale, so the inverse must skip it
        // too for the two to cancel.
        if (uint32_t(i) != a.index)
            d = FlipDirection(d, x.s);
    }
    return d;
}

// A root has no parent space, so its world position is stored directly as the local one. Where an
// ancestor's scale is flattened by Recip, that coordinate is lost during the conversion.
bool SetWorldPosition(TransformAccess a, const Vector3f& position)
{
    Vector3f p = position;
    const int32_t parent = a.hierarchy->m_Parent[a.index];
    if (parent != -1)
        TransformHierarchy::InverseTransformPoint(TransformAccess{ a.hierarchy, uint32_t(parent) }, p);
    return SetLocalPosition(a, p);
}

bool SetWorldRotation(TransformAccess a, const Quaternionf& rotation)
{
    const TransformHierarchy& h = *a.hierarchy;
    Quaternionf q = rotation;
    const int32_t parent = h.m_Parent[a.index];
    if (parent != -1)
    {
        for (int32_t i : RootPath(h, parent))
            q = Flip(Conjugate(h.m_Local[i].q) * q, h.m_Local[i].s);
    }
    return SetLocalRotation(a, q);
}

namespace
{
    // Stores a local pose; raises by the combined rule for position and rotation.
    bool StoreLocalPose(TransformAccess a, const Vector3f& p, const Quaternionf& rotation)
    {
        TransformHierarchy& h = *a.hierarchy;
        TransformTRS& x = h.m_Local[a.index];
        const Quaternionf q = NormalizeSetterRotation(rotation);
        // Both comparisons must run before the record is overwritten, as they decide which bits
        // are raised.
        const bool moved = !SameVector(x.t, p);
        const bool turned = !SameRotation(x.q, q);
        if (!moved && !turned)
            return false;
        x.t = p;
        x.tW = 0.0f;
        x.q = q;
        uint64_t own = (moved ? h.m_Kinds->translation : 0) | (turned ? h.m_Kinds->rotation : 0);
        // A move raises translation for slot and subtree. A turn raises rotation for both, plus
        // translation for the subtree alone. One call covers both changes, and the local bits go
        // to the slot only.
        uint64_t subtree = own | (turned ? h.m_Kinds->translation : 0);
        RaiseChanges(h, a.index, own | h.m_Kinds->local, subtree);
        return true;
    }

    // Leaves the pose untouched for a root, where world and parent space are the same.
    void ToParentSpace(TransformAccess a, Vector3f& p, Quaternionf& q)
    {
        const int32_t parent = a.hierarchy->m_Parent[a.index];
        if (parent != -1)
            TransformHierarchy::InversePositionAndRotation(TransformAccess{ a.hierarchy, uint32_t(parent) }, p, q);
    }
}

bool SetWorldPositionAndRotation(TransformAccess a, const Vector3f& position, const Quaternionf& rotation)
{
    Vector3f p = position;
    Quaternionf q = rotation;
    ToParentSpace(a, p, q);
    return StoreLocalPose(a, p, q);
}

// Expects worldScale in the form GetWorldScaleMatrix produces, with the world rotation already
// taken out. The pose is stored first because the scale is then solved against the new local
// rotation.
bool SetWorldValuesKeepingScale(TransformAccess a, const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    TransformHierarchy& h = *a.hierarchy;
    Vector3f p = position;
    Quaternionf q = rotation;
    ToParentSpace(a, p, q);
    bool changed = StoreLocalPose(a, p, q);

    // Parent chain inverse, from the root down: recip(S) R* of each ancestor.
    Matrix3x3f inverseParent = Matrix3x3f::identity;
    const int32_t parent = h.m_Parent[a.index];
    if (parent != -1)
    {
        Matrix3x3f step;
        for (int32_t i : RootPath(h, parent))
        {
            QuaternionToMatrix(h.m_Local[i].q, step);
            step.Transpose();
            const Vector3f inv = Recip(h.m_Local[i].s);
            const float scale[3] = { inv.x, inv.y, inv.z };
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    step.Get(row, column) *= scale[row];
            // Each slot's inverse goes on the left of those above it, matching the root-down order
            // of the path.
            step *= inverseParent;
            inverseParent = step;
        }
    }
    // Solves for the local scale as R* (local) x inverseParent x world rotation x worldScale.
    // Under an unrotated parent of scale 2, a world scale of 6 gives 0.5 * 6 = 3.
    Matrix3x3f m;
    QuaternionToMatrix(h.m_Local[a.index].q, m);
    m.Transpose();
    m *= inverseParent;
    Matrix3x3f worldRotation;
    QuaternionToMatrix(rotation, worldRotation);
    m *= worldRotation;
    m *= worldScale;
    // Only the diagonal can be stored as a local scale, so skew is dropped. The |= form runs the
    // scale setter even when the pose has already changed.
    changed |= SetLocalScale(a, Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)));
    return changed;
}

// Turns the slot's z axis toward target. If no rotation can be built with worldUp, the fallback
// takes the z axis onto the direction without regard to worldUp.
bool LookAt(TransformAccess a, const Vector3f& target, const Vector3f& worldUp)
{
    const Vector3f d = target - GetWorldPosition(a);
    Quaternionf q;
    if (!LookRotationToQuaternion(d, worldUp, q))
    {
        const float length = Magnitude(d);
        // A target practically at the slot's own position gives no direction, so the rotation is
        // left alone; this also keeps the division below away from zero.
        if (length <= 1e-5f)
            return false;
        q = FromToQuaternion(Vector3f::zAxis, d / length);
    }
    return SetWorldRotation(a, q);
}
