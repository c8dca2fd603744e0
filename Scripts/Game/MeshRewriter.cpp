/*
 * Replaces the four vertices of a shared mesh in each Update, stepping through a short table of
 * shapes and then staying on the last.
 */
#include "Scripts/Game/MeshRewriter.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/MeshRewriterShapes.h"

namespace Game
{
namespace TE = TrelmEngine;

void MeshRewriter::Update()
{
    using namespace GameNames;
    TE::MeshFilter* filter = GetComponent<TE::MeshFilter>();
    TE::Mesh* mesh = TE::Object::op_Equality(filter, nullptr) ? nullptr : filter->GetSharedMesh();
    // The counter does not move without a mesh, so the shapes begin with the first Update that
    // finds one.
    if (TE::Object::op_Equality(mesh, nullptr))
        return;
    // Whether a mesh changes each frame is the running code's choice, not stored with the mesh.
    if (m_Updates == 0)
        mesh->MarkDynamic();
    // Clamped to the last row: counts 0, 1 and 2 pick rows 0, 1 and 2, and a count of 3 picks row
    // 2 again, x from -1 to 0.5.
    const float* x = kRewrittenMeshX[m_Updates < kRewrittenMeshFrames ? m_Updates : kRewrittenMeshFrames - 1];
    // The corners run lower left, lower right, upper right, upper left. The triangles are not
    // written here, so this order has to suit the indices the mesh already has.
    Tarnix::ArrayOf<TE::Vector3>* positions = Tarnix::ArrayOf<TE::Vector3>::New(4);
    (*positions)[0] = TE::Vector3{x[0], kRewrittenMeshY0, 0.0f};
    (*positions)[1] = TE::Vector3{x[1], kRewrittenMeshY0, 0.0f};
    (*positions)[2] = TE::Vector3{x[1], kRewrittenMeshY1, 0.0f};
    (*positions)[3] = TE::Vector3{x[0], kRewrittenMeshY1, 0.0f};
    mesh->SetVertices(positions);
    ++m_Updates;
}

void RegisterMeshRewriter(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<MeshRewriter>(game, GameNames::kNamespace, GameNames::kMeshRewriterClass)
        .Field("m_Updates", &MeshRewriter::m_Updates)
        .Method("Update", &MeshRewriter::Update);
}
} // namespace Game
