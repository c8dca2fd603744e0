/*
 * Moves the four corners of its game object's shared mesh on each update, taking the x positions
 * from a table indexed by the count of updates so far. The behaviour manager drives it through a
 * node that is registered and withdrawn with the component.
 */
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tools/MilestoneScene/MilestoneScene.h"

#define TRELM_LOG_SOURCE "Tools/MilestoneScene/MilestoneMeshRewriter"

TRELM_IMPLEMENT_OBJECT_CLASS(MilestoneMeshRewriter)

MilestoneMeshRewriter::MilestoneMeshRewriter(MemLabelId label)
    : Behaviour(label)
    , m_Updates(0)
    , m_UpdateNode(this)
{
}

template<class TransferFunction>
void MilestoneMeshRewriter::Transfer(TransferFunction& transfer)
{
    // The update count is not transferred, so a loaded component starts again at the table's first
    // row.
    Super::Transfer(transfer);
}
TRELM_IMPLEMENT_SERIALIZE(MilestoneMeshRewriter)

void MilestoneMeshRewriter::Update()
{
    using namespace MilestoneScene;
    const MeshFilter* filter = static_cast<const MeshFilter*>(GetGameObject().FindComponentByExactType(MeshFilter::GetTypeStatic()));
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (mesh == nullptr)
    {
        // A missing filter also ends here. The count still advances, so the error is logged on the
        // first update and not on every frame.
        if (m_Updates++ == 0)
            TRELM_ERROR_OBJECT(GetInstanceID(), "MilestoneMeshRewriter: its game object has no mesh to rewrite");
        return;
    }
    // Whether a mesh changes each frame is the running code's choice, not stored with the mesh.
    if (m_Updates == 0)
        mesh->MarkDynamic();
    // Past the last row the index stays at kRewrittenFrames - 1, which keeps the read inside the
    // table and the mesh at its final place.
    const float* x = kDynamicX[m_Updates < kRewrittenFrames ? m_Updates : kRewrittenFrames - 1];
    // Only positions are replaced, so the corners must keep the order round the rectangle that the
    // mesh's triangles index.
    const Vector3f positions[4] = { Vector3f(x[0], kDynamicY0, 0), Vector3f(x[1], kDynamicY0, 0), Vector3f(x[1], kDynamicY1, 0), Vector3f(x[0], kDynamicY1, 0) };
    mesh->SetVertices(positions, 4);
    ++m_Updates;
}

void MilestoneMeshRewriter::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
}

// The node is a member that points back at this component, so it has to leave the manager before
// the component is destroyed.
void MilestoneMeshRewriter::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
}

void RegisterMilestoneMeshRewriterType()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<MilestoneMeshRewriter>("MilestoneMeshRewriter", "", "MilestoneScene", 300111));
}
