/*
 * Implements equality and hashing for a mesh generation result and registers the meshing
 * enumerations and records. Both operations visit the fields in the same order: identifier, mesh,
 * collider, status, attributes. The mesh and the collider are asked for their own equality and
 * hash through Receiver, which turns a null object into a script exception before the call is
 * made.
 */
#include "Scripts/Engine/XR/MeshValues.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

namespace TrelmEngine::Experimental::XR
{
namespace
{
// A call on a null object, as script code makes it.
Tarnix::Object* Receiver(Tarnix::Object* object)
{
    // Checked explicitly because a C++ member call through a null pointer is undefined behaviour,
    // while script code expects an exception it can catch.
    if (object == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return object;
}
} // namespace

bool MeshGenerationResult::Equals(const MeshGenerationResult& other) const
{
    // The chain stops at the first difference, so results with different identifiers compare
    // unequal even when their meshes are null. A null mesh raises only once the identifiers match,
    // and a null collider only once the meshes match too. Receiver checks this side alone; the
    // other side's pointers are passed on as arguments.
    return m_MeshId.Equals(other.m_MeshId) && Receiver(m_Mesh)->Equals(other.m_Mesh) && Receiver(m_MeshCollider)->Equals(other.m_MeshCollider) &&
           m_Status == other.m_Status && m_Attributes == other.m_Attributes;
}

bool MeshGenerationResult::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// Works in unsigned arithmetic because signed overflow is undefined in C++. With h1 = 10 and h2 =
// 5 the full sum is 4861877395, which wraps to 566910099.
int32_t MeshGenerationResult::CombineHash(int32_t h1, int32_t h2)
{
    return static_cast<int32_t>(static_cast<uint32_t>(h1) * 486187739u + static_cast<uint32_t>(h2));
}

int32_t MeshGenerationResult::GetHashCode() const
{
    // Each step multiplies what came before, so the order of the folds is part of the result.
    // Unlike Equals there is no early exit, so both the mesh and the collider must be non-null
    // here.
    int32_t hash = m_MeshId.GetHashCode();
    hash = CombineHash(hash, Receiver(m_Mesh)->GetHashCode());
    hash = CombineHash(hash, Receiver(m_MeshCollider)->GetHashCode());
    hash = CombineHash(hash, static_cast<int32_t>(m_Status));
    return CombineHash(hash, static_cast<int32_t>(m_Attributes));
}

void RegisterMeshValues(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Result = MeshGenerationResult;
    const char* const ns = "TrelmEngine.Experimental.XR";
    ClassBuilder<MeshGenerationStatus>(module, ns, "MeshGenerationStatus");
    ClassBuilder<MeshVertexAttributes>(module, ns, "MeshVertexAttributes");
    ClassBuilder<MeshChangeState>(module, ns, "MeshChangeState");
    // CombineHash is registered as an internal method, beside the public accessors and overrides.
    ClassBuilder<Result>(module, ns, "MeshGenerationResult", kValueType)
        .Field("m_MeshId", &Result::m_MeshId, FieldAttributes::Private)
        .Field("m_Mesh", &Result::m_Mesh, FieldAttributes::Private)
        .Field("m_MeshCollider", &Result::m_MeshCollider, FieldAttributes::Private)
        .Field("m_Status", &Result::m_Status, FieldAttributes::Private)
        .Field("m_Attributes", &Result::m_Attributes, FieldAttributes::Private)
        .Method("get_MeshId", &Result::GetMeshId, kAccessor)
        .Method("get_Mesh", &Result::GetMesh, kAccessor)
        .Method("get_MeshCollider", &Result::GetMeshCollider, kAccessor)
        .Method("get_Status", &Result::GetStatus, kAccessor)
        .Method("get_Attributes", &Result::GetAttributes, kAccessor)
        .Method("Equals", Member<Result, bool(const Result&) const>(&Result::Equals))
        .Method("Equals", Member<Result, bool(Tarnix::Object*) const>(&Result::Equals), kOverride)
        .Method("GetHashCode", &Result::GetHashCode, kOverride)
        .Method("CombineHash", &Result::CombineHash, kInternal);
    ClassBuilder<MeshInfo>(module, ns, "MeshInfo", kValueType)
        .Field("m_MeshId", &MeshInfo::m_MeshId, FieldAttributes::Private)
        .Field("m_ChangeState", &MeshInfo::m_ChangeState, FieldAttributes::Private)
        .Field("m_PriorityHint", &MeshInfo::m_PriorityHint, FieldAttributes::Private);
}
} // namespace TrelmEngine::Experimental::XR
