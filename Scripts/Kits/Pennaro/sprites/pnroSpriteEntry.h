#pragma once
// pnroSpriteEntry: one sprite of a collection: its geometry, texture coordinates, material and
// collider data, and its attach points; with its small records pnroColliderOutline and
// pnroAttachPointEntry. Vertices of a four-corner entry are in the order lower left, lower
// right, upper left, upper right. The geometry builders, sprites, the batcher and tile maps read
// these fields as they stand. Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/sprites/RenderAssetTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

// How the region lies in the atlas; both quarter turns swap the u and v roles.
enum class pnroUvTurn : int32_t
{
    Upright = 0,
    QuarterTurnA = 1,
    QuarterTurnB = 2,
};
TARNIX_ENUM(pnroUvTurn)

enum class pnroColliderSpace : int32_t
{
    Space3D = 0,
    Space2D = 1,
};
TARNIX_ENUM(pnroColliderSpace)

enum class pnroColliderKind : int32_t
{
    KeepExisting = 0,
    NoCollider = 1,
    BoxShape = 2,
    MeshShape = 3,
};
TARNIX_ENUM(pnroColliderKind)

// The points of one 2-D polygon or edge collider, handed over as they are.
class pnroColliderOutline : public Tarnix::Object
{
    TARNIX_CLASS(pnroColliderOutline, Tarnix::Object)
public:
    Tarnix::ArrayOf<TE::Vector2>* outlinePoints;
};

// A named point on a sprite: local position at sprite scale 1, angle in degrees about z.
class pnroAttachPointEntry : public Tarnix::Object
{
    TARNIX_CLASS(pnroAttachPointEntry, Tarnix::Object)
public:
    void Ctor();
    // Names ordinal, positions by the engine's vector tolerance, angles exactly.
    bool SameAttachPoint(pnroAttachPointEntry* other);
    void CopyPointFrom(pnroAttachPointEntry* other);

    Tarnix::String* pointName;
    TE::Vector3 pointPosition;
    float pointAngle;
};

class pnroSpriteEntry : public Tarnix::Object
{
    TARNIX_CLASS(pnroSpriteEntry, Tarnix::Object)
public:
    // No name, empty unitUvs, one quad's six indices, empty outline and attach point lists.
    void Ctor();
    static pnroSpriteEntry* New();

    // From trimmedBounds / fullBounds (centre, size); fewer than two elements raise an index error.
    TE::Bounds GetTrimmedBounds();
    TE::Bounds GetFullBounds();
    // A non-empty name; an empty one marks a free slot.
    bool IsUsable();

    Tarnix::String* spriteName;
    Tarnix::ArrayOf<TE::Vector3>* trimmedBounds;
    Tarnix::ArrayOf<TE::Vector3>* fullBounds;
    TE::Vector2 texelScale;
    Tarnix::ArrayOf<TE::Vector3>* vertexPositions;
    Tarnix::ArrayOf<TE::Vector3>* vertexNormals;
    Tarnix::ArrayOf<TE::Vector4>* vertexTangents;
    Tarnix::ArrayOf<TE::Vector2>* vertexUvs;
    Tarnix::ArrayOf<TE::Vector2>* unitUvs;
    Tarnix::ArrayOf<int32_t>* triangleIndices;
    Material* atlasMaterial;
    // Run-time state: the material sprites render with, set by the collection's set-up.
    Material* liveMaterial;
    int32_t materialSlot;
    pnroUvTurn uvTurn;
    bool customGeometry;
    pnroColliderSpace colliderSpace;
    pnroColliderKind colliderKind;
    // Box: [0] centre, [1] half size. Mesh: the collider mesh's vertices.
    Tarnix::ArrayOf<TE::Vector3>* colliderVertices;
    // Triangles for a sprite whose three scale components multiply to >= 0, and for a mirrored one.
    Tarnix::ArrayOf<int32_t>* colliderFrontIndices;
    Tarnix::ArrayOf<int32_t>* colliderBackIndices;
    bool colliderConvex;
    Tarnix::ArrayOf<pnroColliderOutline*>* polygonOutlines;
    Tarnix::ArrayOf<pnroColliderOutline*>* edgeChains;
    Tarnix::ArrayOf<pnroAttachPointEntry*>* attachPointList;
};

void RegisterSpriteEntry(Tarnix::Image* game);
} // namespace Pennaro
