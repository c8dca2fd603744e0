#pragma once
// Where a text mesh's geometry goes: a script Mesh on the object's MeshFilter unless a mesh
// surface is set here (the tests install a recording one). Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTextMesh;

// One write to the text mesh's engine mesh; null arrays are left as they are.
struct TextMeshWrite
{
    // A new mesh (dynamic, hide flags 52, given to the mesh filter), or the held one cleared.
    bool rebuilt = false;
    Tarnix::ArrayOf<TE::Vector3>* positions = nullptr;
    Tarnix::ArrayOf<TE::Vector2>* uvs = nullptr;
    Tarnix::ArrayOf<TE::Vector2>* gradientUvs = nullptr;
    Tarnix::ArrayOf<int32_t>* indices = nullptr;
    Tarnix::ArrayOf<TE::Color32>* colours = nullptr;
    // Set with the positions: their bounds, centre z moved by the render order.
    bool hasBounds = false;
    TE::Bounds bounds{};
};

class TextMeshSurface
{
public:
    virtual ~TextMeshSurface() = default;
    virtual bool HasMesh(pnroTextMesh& textMesh) = 0;
    virtual void Write(pnroTextMesh& textMesh, const TextMeshWrite& write) = 0;
    // Destroys the mesh at once and clears the mesh filter's.
    virtual void DestroyMesh(pnroTextMesh& textMesh) = 0;
};

// The surface in use: the one set, else the script mesh one. The caller keeps a set surface
// alive while set; null goes back to the script mesh.
TextMeshSurface& GetTextMeshSurface();
void SetTextMeshSurface(TextMeshSurface* surface);
} // namespace Pennaro
