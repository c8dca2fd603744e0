#pragma once
// The sliced, clipped and tiled sprite tests' doubles and fixture: each kind counting its
// vertex and geometry refreshes, full builds and collider refreshes, a behaviour widening a
// sliced sprite every frame, entries with a texel scale of their own, and the mesh on a sprite's
// filter read back through the script Mesh.
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroTiledSprite.h"

#include <vector>

namespace PennaroTest
{
class CountingSlicedSprite : public Pennaro::pnroSlicedSprite
{
    TARNIX_CLASS(CountingSlicedSprite, Pennaro::pnroSlicedSprite)
public:
    void RefreshVertices() override;
    void RefreshGeometry() override;
    void BuildMesh() override;
    void RefreshCollider() override;

    int32_t vertexRefreshes;
    int32_t geometryRefreshes;
    int32_t builds;
    int32_t colliderRefreshes;
};

class CountingClippedSprite : public Pennaro::pnroClippedSprite
{
    TARNIX_CLASS(CountingClippedSprite, Pennaro::pnroClippedSprite)
public:
    void RefreshVertices() override;
    void RefreshGeometry() override;
    void BuildMesh() override;
    void RefreshCollider() override;

    int32_t vertexRefreshes;
    int32_t geometryRefreshes;
    int32_t builds;
    int32_t colliderRefreshes;
};

class CountingTiledSprite : public Pennaro::pnroTiledSprite
{
    TARNIX_CLASS(CountingTiledSprite, Pennaro::pnroTiledSprite)
public:
    void RefreshVertices() override;
    void RefreshGeometry() override;
    void BuildMesh() override;
    void RefreshCollider() override;

    int32_t vertexRefreshes;
    int32_t geometryRefreshes;
    int32_t builds;
    int32_t colliderRefreshes;
};

// Widens its panel by one texel at each Update, as the game's tweens write areaSize.
class AreaTweener : public TE::MonoBehaviour
{
    TARNIX_CLASS(AreaTweener, TE::MonoBehaviour)
public:
    void Update();

    Pennaro::pnroSlicedSprite* panel;
};

void RegisterShapedSpriteTestScripts(Tarnix::Image* game);

class ShapedSpriteFixture : public SpriteFixture
{
protected:
    // A quad entry width x height units centred on its origin, with that texel scale.
    Pennaro::pnroSpriteEntry* TexelQuad(const char* name, float width, float height, float texel);
    // The entry's normals (and tangents when asked) all set to that value.
    void GiveNormals(Pennaro::pnroSpriteEntry* entry, TE::Vector3 normal, bool tangents = false);
    // The mesh on the component's MeshFilter and its streams (the first sub-mesh's indices).
    static TE::Mesh* FilterMesh(TE::Component* drawn);
    static std::vector<TE::Vector3> Vertices(TE::Component* drawn);
    static std::vector<int32_t> Indices(TE::Component* drawn);
    // Each colour as 0xRRGGBBAA.
    static std::vector<uint32_t> Colours(TE::Component* drawn);
    // Registered engine objects of every kind.
    static size_t ObjectCount();
};
} // namespace PennaroTest
