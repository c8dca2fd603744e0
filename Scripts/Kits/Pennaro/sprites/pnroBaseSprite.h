#pragma once
// pnroBaseSprite: the base of every drawable sprite. It holds which collection and entry are
// drawn (through the collection's effective collection), the tint, a scale applied to the mesh
// (not the transform), the renderer's sorting order, the geometry-changed event and the
// colliders the entry asks for. Setters compare first and run the cheapest rebuild a change
// needs; the sprite kinds supply the geometry through the build slots. Main thread.
//
// Other names callers may know these members by:
//   SetSprite (collection, sprite id)       is SetSpriteFrom (collection, index);
//   the scale setter                        is set_meshScale;
//   the build operation                     is BuildMesh;
//   the last-built sprite id                is spriteIndex, -1 while the collection is switched;
//   pnroBaseSprite::AddComponent<T>         is AttachSprite<T> (sprites/pnroSpriteForms.h);
//   pnroBaseSprite::CreateFromTextureRegion<T> is CreateFromTexture<T> (sprites/pnroSpriteForms.h).
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class BoxCollider2D;
class EdgeCollider2D;
class Mesh;
class PolygonCollider2D;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroSpriteCollectionData;
class pnroSpriteEntry;

// (pnroBaseSprite sprite) -> nothing.
class pnroSpriteSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroSpriteSignal, Tarnix::MulticastDelegate)
};

class pnroBaseSprite : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroBaseSprite, TE::MonoBehaviour)
public:
    // White, scale (1, 1, 1), index 0, the two 2-D collider lists (capacity 1).
    void Ctor();

    // The slots, in slot order. RefreshMaterial to BuildMesh belong to the sprite kinds (the
    // base's raise InvalidOperationException: it draws nothing itself).
    virtual bool UsesCollection(pnroSpriteCollectionData* collection);
    // Nothing without a collection; else the effective collection again, an index outside its
    // entries set to 0, BuildMesh and the event.
    virtual void ForceRebuild();
    virtual void RefreshMaterial();
    virtual void RefreshColors();
    // Positions (and what follows them) in the existing buffers; the vertex count stays.
    virtual void RefreshVertices();
    virtual void RefreshGeometry();
    virtual int32_t GetVertexCount();
    // Buffers, colours, bounds, material and, last, SetUpCollider.
    virtual void BuildMesh();
    // Moves the lower and upper corners; nothing in the base.
    virtual void ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax);
    virtual bool RequiresBoxCollider();
    // Fits the colliders on the object to the entry and meshScale.
    virtual void RefreshCollider();
    // Makes the colliders the entry asks for, then RefreshCollider.
    virtual void SetUpCollider();

    pnroSpriteCollectionData* get_spriteCollection() { return spriteCollection; }
    // Null raises NullReferenceException after the field is stored.
    void set_spriteCollection(pnroSpriteCollectionData* collection);
    void add_GeometryChanged(pnroSpriteSignal* handler);
    void remove_GeometryChanged(pnroSpriteSignal* handler);
    // The effective collection again when the cached one is gone and a collection is set.
    void RefreshActiveCollection();

    TE::Color get_color() { return spriteColor; }
    void set_color(TE::Color value);
    TE::Vector3 get_meshScale() { return meshScale; }
    void set_meshScale(TE::Vector3 value);
    int32_t get_spriteIndex() { return spriteIndex; }
    // Clamped into the effective collection's entries; vertices only when the old entry was
    // valid, the vertex count agrees and both agree on customGeometry, else the whole geometry.
    void set_spriteIndex(int32_t value);
    bool get_mirrorX() { return meshScale.x < 0.0f; }
    void set_mirrorX(bool mirrored);
    bool get_mirrorY() { return meshScale.y < 0.0f; }
    void set_mirrorY(bool mirrored);

    // The object's renderer, looked up again once the one found is gone; null without one.
    TE::Renderer* GetRenderer();
    // The renderer's sorting order; a renderer missing raises NullReferenceException.
    int32_t get_renderOrder();
    void set_renderOrder(int32_t order);

    void SetSprite(int32_t index) { set_spriteIndex(index); }
    // False with one error naming the sprite when the collection lacks the name.
    bool SetSprite(Tarnix::String* name);
    void SetSpriteFrom(pnroSpriteCollectionData* collection, int32_t index);
    bool SetSpriteFrom(pnroSpriteCollectionData* collection, Tarnix::String* name);
    // The name's index in the effective collection, 0 when it lacks it.
    int32_t LookUpSpriteIndex(Tarnix::String* name);
    // Null without an effective collection; an index outside its entries raises
    // IndexOutOfRangeException.
    pnroSpriteEntry* get_activeEntry();
    pnroSpriteEntry* GetActiveEntry() { return get_activeEntry(); }
    int32_t EntryVertexCount();
    int32_t EntryIndexCount();

    // Positions scaled by meshScale; normals and tangents copied when the array matches the
    // entry's non-empty list exactly.
    void FillVertexData(Tarnix::ArrayOf<TE::Vector3>* positions, Tarnix::ArrayOf<TE::Vector3>* normals, Tarnix::ArrayOf<TE::Vector4>* tangents);
    // The tint (premultiplied for such collections) into the first EntryVertexCount colours.
    void FillVertexColors(Tarnix::ArrayOf<TE::Color32>* colors);
    TE::Bounds ComputeLocalBounds();
    TE::Bounds ComputeUntrimmedLocalBounds();
    // Centre z = -order * 0.01.
    static TE::Bounds ShiftBoundsByOrder(TE::Bounds bounds, int32_t order);
    // meshScale (signs kept) so one texel of the collection covers one screen pixel.
    void ScaleToPixelSize();
    // The object's box collider of the entry's space: the other space's box destroyed at once.
    void SwapBoxColliderKind();
    // Resolves the effective collection and gives the renderer renderOrder.
    void Awake();

    pnroSpriteCollectionData* spriteCollection;
    pnroSpriteCollectionData* activeCollection;
    TE::Color spriteColor;
    TE::Vector3 meshScale;
    int32_t spriteIndex;
    TE::BoxCollider2D* flatBoxCollider;
    Tarnix::List<TE::PolygonCollider2D*>* flatPolygonColliders;
    Tarnix::List<TE::EdgeCollider2D*>* flatEdgeColliders;
    // The 3-D box and mesh colliders, reached through SpriteColliderCalls.
    TE::Component* solidBoxCollider;
    TE::Component* solidMeshCollider;
    Tarnix::ArrayOf<TE::Vector3>* colliderPoints;
    TE::Mesh* colliderMesh;
    pnroSpriteSignal* geometryChanged;
    TE::Renderer* rendererRef;
    int32_t renderOrder;

protected:
    // The entry at spriteIndex of the effective collection: NullReferenceException without one,
    // IndexOutOfRangeException outside its entries.
    pnroSpriteEntry* CurrentEntry();
    void RaiseGeometryChanged();

private:
    void RefreshSolidBox(pnroSpriteEntry& entry);
    void RefreshFlatColliders(pnroSpriteEntry& entry);
    void SetUpSolidMesh(pnroSpriteEntry& entry);
};

void RegisterBaseSprite(Tarnix::Image* game);
} // namespace Pennaro
