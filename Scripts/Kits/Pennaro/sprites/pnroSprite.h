#pragma once
// pnroSprite: the plain sprite. It draws the current entry of its collection as the entry
// stores it (positions scaled by meshScale, the entry's own texture coordinates and triangles,
// optional normals and tangents) into a mesh of its own on the object's MeshFilter, which it
// destroys with itself, with its collider mesh. Main thread.
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

namespace TrelmEngine
{
class Texture;
struct Rect;
} // namespace TrelmEngine

namespace Pennaro
{
class pnroCollectionSize;

class pnroSprite : public pnroBaseSprite
{
    TARNIX_CLASS(pnroSprite, pnroBaseSprite)
public:
    // A new pnroSprite on the object (with the MeshFilter and MeshRenderer it draws through when
    // the object lacks them) showing that entry, built once.
    static pnroSprite* AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, int32_t index);
    // Null, with one error naming the sprite and the collection, when the collection lacks it.
    static pnroSprite* AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, Tarnix::String* name);
    // A new object showing the region as entry 0 of a collection built from the texture; null
    // when no collection could be built.
    static TE::GameObject* CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, TE::Rect region, TE::Vector2 anchor);

    void ForceRebuild() override;
    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override;
    void RefreshGeometry() override;
    int32_t GetVertexCount() override;
    void BuildMesh() override;
    // meshScale takes the new size of the untrimmed rectangle (never under a tenth of a texel)
    // and the object moves so the lower-left corner moves by deltaMin.
    void ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax) override;

    // The index is clamped into the effective collection's entries before the build; a
    // collection without entries builds an empty mesh with one error.
    void Awake();
    void OnDestroy();

    TE::Mesh* mesh;
    Tarnix::ArrayOf<TE::Vector3>* meshPositions;
    Tarnix::ArrayOf<TE::Vector3>* meshNormals;
    Tarnix::ArrayOf<TE::Vector4>* meshTangents;
    Tarnix::ArrayOf<TE::Color32>* meshColours;

private:
    // A new dynamic mesh (hide flags 52) given to the MeshFilter.
    void CreateMesh();
};

void RegisterSprite(Tarnix::Image* game);
} // namespace Pennaro
