#pragma once
// MeshCollider: a collider whose shape is a mesh, a convex hull or a triangle mesh. A mesh
// scaled uniformly or along its own axes shares the mesh's cached kit mesh, the scale in the
// geometry; unusual transforms, a mirrored hull, other cooking options or a changed mesh cook a
// private kit mesh with the scale baked in, which lives as long as the shape. A triangle mesh
// never sits on a dynamic body nor serves as a trigger. Main thread only.

#include "Modules/Physics/Public/Collider.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/Utilities/LinkedList.h"

class Matrix3x3f;
class Mesh;
struct KitMesh;

class MeshCollider : public Collider
{
    TRELM_DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    TRELM_DECLARE_SERIALIZE(MeshCollider)
public:
    explicit MeshCollider(MemLabelId label);

    // The "OnDidModifyMeshDelete" and "OnDidModifyMesh" handlers.
    static void InitializeClass();

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void CleanupOnUnregister() override;
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* skipBody = nullptr) override;
    void ReleaseShape() override;
    void ScaleChanged() override;
    void PoseChanged(bool forceBodyUpdate) override;

    void SetSharedMesh(int32_t meshID);
    int32_t GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const;
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    // The shape's kit mesh is the mesh's cached one (the scale in the geometry).
    bool UsesSharedMesh() const { return m_SharedMesh; }
    bool IsDirty() const { return m_Dirty; }
    void MarkDirty() { m_Dirty = true; }

protected:
    ~MeshCollider() override;

private:
    // The kit mesh and geometry scale for the transform (the caller holds a private mesh's
    // reference; a shared one is the record's); none, with its error where one applies.
    bool ChooseKitMesh(KitMesh& mesh, Vector3f& scale, bool& shared);
    void UnlinkWarnings();

    PPtr<Mesh> m_Mesh;
    int32_t m_ShapeMeshID;
    int32_t m_CookingOptions;
    bool m_Convex;
    bool m_SharedMesh;
    bool m_Dirty;
    DependentLink m_MeshUser;
    ListNode<Collider> m_BodyLink;
};
