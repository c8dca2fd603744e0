#pragma once
// What the sprite kinds share over the base sprite: their own mesh, the stored index checked at
// waking, and for the sliced, clipped and tiled sprites around the mesh builder's shapes the
// depth of a 3-D box, the entry's material on the renderer, the box collider fitted to the
// written shape and the mesh uploads. Each kind keeps its own fields (the stored layouts have no
// shared middle class). Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Mesh;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroBaseSprite;
class pnroSpriteEntry;

namespace SpriteKinds
{
// A new dynamic mesh (hide flags 52) put on the sprite's MeshFilter; a missing filter raises
// NullReferenceException.
TE::Mesh* NewMesh(pnroBaseSprite& sprite);
// The mesh on the sprite's MeshFilter; a missing filter raises NullReferenceException.
void ShowMesh(pnroBaseSprite& sprite, TE::Mesh* mesh);

// Before the first build of a stored sprite: an index outside the configured collection's own
// entries (when it holds any) becomes 0, then it is clamped into the effective collection's.
// False, with one error naming the object, when the effective collection has no entries.
bool ClampStoredIndex(pnroBaseSprite& sprite, const char* kind);

// The z of the 3-D box's centre and half its z size, else 0 and 0.5.
void SolidBoxDepth(pnroBaseSprite& sprite, float& depthOffset, float& depthHalfSize);
// The object's box colliders into the references that hold none.
void FindBoxColliders(pnroBaseSprite& sprite);
// The box of the entry's space (when the sprite holds one) set to the written shape.
void FitBox(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector3 centre, TE::Vector3 halfSize);
// The renderer takes the entry's live material when it shows another (engine equality).
void ShowEntryMaterial(pnroBaseSprite& sprite, pnroSpriteEntry& entry);

// Four positions and no custom geometry: the only entries the sliced and clipped shapes draw.
bool IsPlainQuad(pnroSpriteEntry& entry);
void ZeroPositions(Tarnix::ArrayOf<TE::Vector3>* positions);
// An array of count elements, or an empty one when the entry has no such values.
Tarnix::ArrayOf<TE::Vector3>* NormalsFor(pnroSpriteEntry& entry, int32_t count);
Tarnix::ArrayOf<TE::Vector4>* TangentsFor(pnroSpriteEntry& entry, int32_t count);
// The tint (premultiplied for such collections) into colours[0 .. count - 1].
void FillTint(pnroBaseSprite& sprite, Tarnix::ArrayOf<TE::Color32>* colours, int32_t count);

struct ShapeArrays
{
    Tarnix::ArrayOf<TE::Vector3>* positions;
    Tarnix::ArrayOf<TE::Vector2>* uvs;
    Tarnix::ArrayOf<TE::Vector3>* normals;
    Tarnix::ArrayOf<TE::Vector4>* tangents;
};
// The mesh cleared and given positions, colours, coordinates, normals, tangents and triangles;
// its bounds recalculated and moved back by the render order.
void UploadAll(TE::Mesh* mesh, const ShapeArrays& shape, Tarnix::ArrayOf<TE::Color32>* colours, Tarnix::ArrayOf<int32_t>* indices,
               int32_t renderOrder);
// Positions, coordinates, normals and tangents into the existing mesh; bounds as above.
void UploadShape(TE::Mesh* mesh, const ShapeArrays& shape, int32_t renderOrder);
} // namespace SpriteKinds
} // namespace Pennaro
