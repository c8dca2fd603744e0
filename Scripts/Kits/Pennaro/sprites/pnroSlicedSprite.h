#pragma once
// pnroSlicedSprite: a nine-slice panel. The entry's quad is cut by four margins into corners
// that keep their size, edges that stretch along one axis and a centre that stretches along
// both (or is left out); the panel's size is in texels of the entry and its pin is the point at
// the object's origin. The 4 x 4 grid comes from the sprite mesh builder; the sprite keeps it in
// a mesh of its own, with an optional box collider fitted to the panel. The game's tweens move
// areaSize. Entries that are not plain quads draw as 16 vertices at the origin. Main thread.
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

namespace Pennaro
{
class pnroSlicedSprite : public pnroBaseSprite
{
    TARNIX_CLASS(pnroSlicedSprite, pnroBaseSprite)
public:
    // Area (50, 50), pin BottomLeft, margins 0.2.
    void Ctor();

    TE::Vector2 get_areaSize() { return areaSize; }
    // Vertices and collider; the same value (engine tolerance) does nothing.
    void set_areaSize(TE::Vector2 value);
    pnroPin get_pin() { return pin; }
    void set_pin(pnroPin value);
    bool get_hollowCentre() { return hollowCentre; }
    // The triangles only.
    void set_hollowCentre(bool value);
    // All four stored when any differs (exactly), then the vertices only.
    void SetMargins(float left, float bottom, float right, float top);
    bool get_fitBoxCollider() { return fitBoxCollider; }
    void set_fitBoxCollider(bool value);

    // meshIndices again, given to the mesh as its triangles (the engine's bounds, unshifted).
    void RebuildTriangles();
    // 54 indices, 48 without the centre cell.
    void RebuildIndexArray();
    void FillMeshColours(Tarnix::ArrayOf<TE::Color32>* colours);
    // The grid, its texture coordinates and the collider box of the active entry; normals blended
    // where the sprite has them.
    void WriteMeshGeometry(Tarnix::ArrayOf<TE::Vector3>* positions);

    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override;
    void RefreshGeometry() override;
    int32_t GetVertexCount() override { return 16; }
    // Stored data of the old layout converted first (once).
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
    bool hollowCentre;
    // The stored panel predates areaSize and pin: it was the entry drawn at meshScale.
    bool needsUpgrade;
    float marginTop;
    float marginBottom;
    float marginLeft;
    float marginRight;
    bool fitBoxCollider;
    TE::Vector3 colliderCentre;
    TE::Vector3 colliderHalfSize;

private:
    // Area and pin from the old scale and where the entry's rectangle lies about its origin.
    // An entry without its untrimmed centre and size keeps the flag set, with one error naming
    // the object, and the stored area and pin stay.
    void UpgradeLegacyLayout();
    void RefreshShape();
};

void RegisterSlicedSprite(Tarnix::Image* game);
} // namespace Pennaro
