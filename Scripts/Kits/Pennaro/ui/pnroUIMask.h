#pragma once
// pnroUIMask: a flat four-vertex rectangle on its own object's MeshFilter, placed by a pin and
// set nearOffset in front of the object's plane, with an optional thin 3-D box collider fitted
// to it (through the sprite collider calls). What draws it is the object's renderer: a
// depth-only material hides what lies behind. Layouts resize it through their slots. Main
// thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Mesh;
class MeshFilter;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;

// The collider's depth: thin enough to stay flat, thick enough to be hit.
inline constexpr float kMaskColliderDepth = 0.0002f;

class pnroUIMask : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIMask, TE::MonoBehaviour)
public:
    void Ctor();
    static void Cctor();

    // The mesh made on the first build (dynamic, hide flags 52) or refilled; then the collider
    // added and fitted, or removed when addsCollider is clear. No MeshFilter is a null reference.
    void Build();
    TE::Mesh* FillMesh(TE::Mesh* mesh);
    // Moves the corners in local space; the pin keeps its place in the rectangle, so the object
    // moves to keep the new lower-left corner where the old one plus deltaMin was.
    void ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax);
    // Looked up again when the cache is none or destroyed.
    TE::MeshFilter* get_MeshFilterRef();
    TE::Component* get_BoxColliderRef();

    void Awake() { Build(); }
    void OnDestroy();

    pnroPin pin;
    TE::Vector2 extent;
    float nearOffset;
    bool addsCollider;
    TE::MeshFilter* meshFilterCache;
    TE::Component* boxColliderCache;

    static inline Tarnix::ArrayOf<TE::Vector2>* quadUvs = nullptr;
    static inline Tarnix::ArrayOf<int32_t>* quadIndices = nullptr;
};

// Where the lower-left corner of a w x h rectangle lies from the pin's point: (0, 0) for a value
// outside the pins.
TE::Vector3 MaskPinOffset(int32_t pin, float width, float height);

void RegisterUIMask(Tarnix::Image* game);
} // namespace Pennaro
