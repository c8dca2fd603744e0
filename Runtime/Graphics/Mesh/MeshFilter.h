#pragma once
// MeshFilter: the component that names the mesh its game object shows, handed to the game
// object's mesh renderer. Scripts see the shared mesh (the asset) and the filter's own mesh,
// copied from the asset the first time it is asked for so that edits leave the asset alone.
//
// The mesh renderer lives above this library: it installs MeshRendererHooks at start-up and
// the filter reaches it only through them. Without them the filter has no renderer to tell.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class MeshFilter : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(MeshFilter, Component)
    TRELM_DECLARE_SERIALIZE(MeshFilter)
public:
    static constexpr int kClassID = 33;

    explicit MeshFilter(MemLabelId label);
    static void RegisterClass();

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh, gives it to the renderer and tells the components
    // ("OnMeshFilterChanged"), also when it did not change.
    void SetSharedMesh(int32_t meshInstanceID);
    // The filter's own mesh: the stored one when it is already this filter's, else a copy of
    // it named "<name> Instance" (or, without vertex data in memory, the mesh itself; without
    // a mesh a new empty one named after the game object). Null only when a callback destroyed
    // the result.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh) { SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0); }
    // The renderer gets the filter's mesh when it differs; then the components are told.
    void AssignMeshToRenderer();

    void AwakeFromLoad(int mode) override;
    void WillDestroyComponent() override;

protected:
    ~MeshFilter() override {}

private:
    static void InitializeClass();
    static void OnDidAddComponent(Object* receiver, int messageID, void* data);
    // The game object's mesh renderer, or null.
    Component* FindRenderer() const;
    void NotifyFilterChanged();

    PPtr<Mesh> m_Mesh;
};
