#pragma once
// pnroTiledSprite: fills a rectangle of any size (in texels of its entry, pinned at the object's
// origin) with whole copies of one entry, the last column and row cut, through the sprite mesh
// builder's tiles, into a mesh of the sprite's own, with an optional box collider fitted to the
// rectangle. Every change rebuilds the whole mesh (there is no cheaper path); arrays are
// reallocated only when the tile counts change. An entry without its four corners draws
// nothing, with one error naming it. Main thread.
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

namespace Pennaro
{
class pnroTiledSprite : public pnroBaseSprite
{
    TARNIX_CLASS(pnroTiledSprite, pnroBaseSprite)
public:
    // Area (50, 50), pin BottomLeft.
    void Ctor();

    TE::Vector2 get_areaSize() { return areaSize; }
    // The mesh and the collider; the same value (engine tolerance) does nothing.
    void set_areaSize(TE::Vector2 value);
    pnroPin get_pin() { return pin; }
    void set_pin(pnroPin value);
    bool get_fitBoxCollider() { return fitBoxCollider; }
    void set_fitBoxCollider(bool value);

    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override { BuildMesh(); }
    void RefreshGeometry() override { BuildMesh(); }
    // 16 whatever the tiling: the base then always refreshes vertices, which rebuild.
    int32_t GetVertexCount() override { return 16; }
    void BuildMesh() override;
    // areaSize takes the new size (never under a tenth of a texel); the object moves so the
    // lower-left corner moves by deltaMin.
    void ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax) override;
    void RefreshCollider() override;
    void SetUpCollider() override { RefreshCollider(); }

    void Awake();
    void OnDestroy();

    TE::Mesh* mesh;
    Tarnix::ArrayOf<TE::Vector2>* meshUvs;
    Tarnix::ArrayOf<TE::Vector3>* meshPositions;
    Tarnix::ArrayOf<TE::Color32>* meshColours;
    Tarnix::ArrayOf<TE::Vector3>* meshNormals;
    Tarnix::ArrayOf<TE::Vector4>* meshTangents;
    Tarnix::ArrayOf<int32_t>* meshIndices;
    TE::Vector2 areaSize;
    pnroPin pin;
    bool fitBoxCollider;
    TE::Vector3 colliderCentre;
    TE::Vector3 colliderHalfSize;

private:
    // The arrays for v vertices and i indices, reallocated only where the length differs.
    void SizeArrays(pnroSpriteEntry& entry, int32_t vertices, int32_t indices);
    // Normals and tangents blended across the filled rectangle from the entry's corners.
    void BlendNormals(pnroSpriteEntry& entry);
};

void RegisterTiledSprite(Tarnix::Image* game);
} // namespace Pennaro
