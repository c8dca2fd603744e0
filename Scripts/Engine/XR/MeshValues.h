#pragma once
// The XR meshing values (TrelmEngine.Experimental.XR): the result of one mesh generation with its
// equality and hash, the mesh records native meshing reports, and their enumerations.
#include "Scripts/Engine/XR/TrackingValues.h"

namespace TrelmEngine
{
class Mesh;
class MeshCollider;
}

namespace TrelmEngine::Experimental::XR
{
enum class MeshGenerationStatus : int32_t
{
};
TARNIX_ENUM(MeshGenerationStatus)

enum class MeshVertexAttributes : int32_t
{
};
TARNIX_ENUM(MeshVertexAttributes)

enum class MeshChangeState : int32_t
{
};
TARNIX_ENUM(MeshChangeState)

struct MeshGenerationResult
{
    TARNIX_VALUE_TYPE(MeshGenerationResult)
    TrackableId m_MeshId;
    Mesh* m_Mesh;
    MeshCollider* m_MeshCollider;
    MeshGenerationStatus m_Status;
    MeshVertexAttributes m_Attributes;

    // The identifier, then the mesh's and the collider's own equality, then status and
    // attributes. A null mesh or collider raises NullReferenceException (here and in the hash).
    bool Equals(const MeshGenerationResult& other) const;
    bool Equals(Tarnix::Object* other) const;
    // The identifier's hash folded with the mesh's, the collider's, the status and the attributes.
    int32_t GetHashCode() const;
    // h1 * 486187739 + h2, wrapping at 32 bits.
    static int32_t CombineHash(int32_t h1, int32_t h2);

    TrackableId GetMeshId() const { return m_MeshId; }
    Mesh* GetMesh() const { return m_Mesh; }
    MeshCollider* GetMeshCollider() const { return m_MeshCollider; }
    MeshGenerationStatus GetStatus() const { return m_Status; }
    MeshVertexAttributes GetAttributes() const { return m_Attributes; }
};

struct MeshInfo
{
    TARNIX_VALUE_TYPE(MeshInfo)
    TrackableId m_MeshId;
    MeshChangeState m_ChangeState;
    int32_t m_PriorityHint;
};

void RegisterMeshValues(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental::XR
