#pragma once
// pnroClippedSprite: shows a rectangular window of its entry, the window's corners given as
// fractions of the entry's untrimmed rectangle ((0, 0) lower left, (1, 1) upper right). The
// quad is cut geometrically by the sprite mesh builder (positions and texture coordinates
// together), into a mesh of the sprite's own, with an optional box collider fitted to the
// visible quad. Entries that are not plain quads draw as four vertices at the origin (their
// colours still follow the tint). Main thread.
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

namespace Pennaro
{
class pnroClippedSprite : public pnroBaseSprite
{
    TARNIX_CLASS(pnroClippedSprite, pnroBaseSprite)
public:
    // Window (0, 0)-(1, 1).
    void Ctor();

    TE::Vector2 get_clipMin() { return clipMin; }
    // The whole mesh and the collider; the same value (engine tolerance) does nothing.
    void set_clipMin(TE::Vector2 value);
    TE::Vector2 get_clipMax() { return clipMax; }
    void set_clipMax(TE::Vector2 value);
    // clipArea recomputed from the corners.
    TE::Rect get_clipArea();
    // Both corners through their setters (two builds when both change).
    void set_clipArea(TE::Rect rect);
    bool get_fitBoxCollider() { return fitBoxCollider; }
    void set_fitBoxCollider(bool value);

    void FillMeshColours(Tarnix::ArrayOf<TE::Color32>* colours);
    // The cut quad, its texture coordinates and the collider box of the active entry; normals
    // blended where the sprite has them.
    void WriteMeshGeometry(Tarnix::ArrayOf<TE::Vector3>* positions);

    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override;
    void RefreshGeometry() override;
    int32_t GetVertexCount() override { return 4; }
    void BuildMesh() override;
    // As the plain sprite's: meshScale follows the untrimmed rectangle; the window stays.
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
    TE::Vector2 clipMin;
    TE::Vector2 clipMax;
    TE::Rect clipArea;
    bool fitBoxCollider;
    TE::Vector3 colliderCentre;
    TE::Vector3 colliderHalfSize;

private:
    void RefreshShape();
};

void RegisterClippedSprite(Tarnix::Image* game);
} // namespace Pennaro
