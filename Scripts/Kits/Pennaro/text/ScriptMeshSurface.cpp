/*
 * Moves a text mesh's vertex data into the Mesh on its object's MeshFilter. All three methods look
 * up filter and mesh afresh through FilterOf and MeshOf, which turn destroyed objects into null,
 * so no state is kept here.
 */
#include "Scripts/Kits/Pennaro/text/ScriptMeshSurface.h"

#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"

namespace Pennaro
{
namespace ScriptMeshParts
{
TE::MeshFilter* FilterOf(pnroTextMesh& textMesh)
{
    TE::MeshFilter* filter = textMesh.GetComponent<TE::MeshFilter>();
    return IsLive(filter) ? filter : nullptr;
}

// A null filter is accepted and gives a null mesh, so HasMesh and DestroyMesh need no filter check
// of their own.
TE::Mesh* MeshOf(TE::MeshFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    TE::Mesh* mesh = filter->GetSharedMesh();
    return IsLive(mesh) ? mesh : nullptr;
}
} // namespace ScriptMeshParts

bool ScriptMeshSurface::HasMesh(pnroTextMesh& textMesh)
{
    return ScriptMeshParts::MeshOf(ScriptMeshParts::FilterOf(textMesh)) != nullptr;
}

void ScriptMeshSurface::Write(pnroTextMesh& textMesh, const TextMeshWrite& write)
{
    TE::MeshFilter* filter = ScriptMeshParts::FilterOf(textMesh);
    if (filter == nullptr)
        RaiseNullReference();
    TE::Mesh* mesh = ScriptMeshParts::MeshOf(filter);
    // A rebuild makes the mesh or empties the old one; a partial write needs a mesh already there,
    // since it sends only some of the data.
    if (write.rebuilt && mesh == nullptr)
    {
        mesh = pnroUtil::CreateMesh();
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        filter->SetMesh(mesh);
    }
    else if (write.rebuilt)
        mesh->Clear();
    else if (mesh == nullptr)
        RaiseNullReference();
    // A null array leaves that part of the mesh as it is. Positions go before the triangles that
    // index them.
    if (write.positions != nullptr)
        mesh->SetVertices(write.positions);
    if (write.uvs != nullptr)
        mesh->SetUV(write.uvs);
    if (write.gradientUvs != nullptr)
        mesh->SetUV2(write.gradientUvs);
    if (write.indices != nullptr)
        mesh->SetTriangles(write.indices);
    if (write.colours != nullptr)
        mesh->SetColors32(write.colours);
    if (write.hasBounds)
        mesh->SetBounds(write.bounds);
}

void ScriptMeshSurface::DestroyMesh(pnroTextMesh& textMesh)
{
    TE::MeshFilter* filter = ScriptMeshParts::FilterOf(textMesh);
    TE::Mesh* mesh = ScriptMeshParts::MeshOf(filter);
    if (mesh == nullptr)
        return;
    TE::Object::DestroyImmediate(mesh, true);
    // Destroying the mesh calls out to the engine: the filter may have gone with it.
    if (IsLive(filter))
        filter->SetMesh(nullptr);
}
} // namespace Pennaro
