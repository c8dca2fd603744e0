#pragma once
// Where a text mesh's geometry, sorting order and material go. The geometry goes to a script
// Mesh on the object's MeshFilter unless a mesh surface is set here. The script Renderer has no
// sorting order or shared material yet: until it has, a renderer surface set here stands for
// them (the tests install one), and a text mesh without one raises NotImplementedException when
// it would read or write them. Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/sprites/RenderAssetTypes.h"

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

class TextRendererSurface
{
public:
    virtual ~TextRendererSurface() = default;
    virtual int32_t GetSortingOrder(pnroTextMesh& textMesh) = 0;
    virtual void SetSortingOrder(pnroTextMesh& textMesh, int32_t order) = 0;
    virtual Material* GetSharedMaterial(pnroTextMesh& textMesh) = 0;
    virtual void SetSharedMaterial(pnroTextMesh& textMesh, Material* material) = 0;
};

// The surface in use: the one set, else the script mesh one. The caller keeps a set surface
// alive while set; null goes back to the script mesh.
TextMeshSurface& GetTextMeshSurface();
void SetTextMeshSurface(TextMeshSurface* surface);
// The one set, or null.
TextRendererSurface* GetTextRendererSurface();
void SetTextRendererSurface(TextRendererSurface* surface);
} // namespace Pennaro
