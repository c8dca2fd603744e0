#pragma once
// pnroBatchEntry: one sprite or text of a static sprite batcher, a plain record the batcher
// stores: what it draws (pnroBatchKind), where its geometry comes from, its shape values and
// its placement relative to a parent entry or the batcher; with the option bits of an entry
// (pnroBatchOption) and of the batcher (pnroBatcherOption). Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroSpriteCollectionData;
class pnroSpriteEntry;

enum class pnroBatchKind : int32_t
{
    Empty = 0,
    Plain = 1,
    Tiled = 2,
    Sliced = 3,
    Clipped = 4,
    Text = 5,
};
TARNIX_ENUM(pnroBatchKind)

// Bits of an entry's options.
enum class pnroBatchOption : int32_t
{
    // A tiled, sliced or clipped entry gives the collider its box.
    BoxCollider = 1,
    // A sliced entry leaves its centre cell out.
    BorderOnly = 2,
};
TARNIX_ENUM(pnroBatchOption)

// Bits of the batcher's options.
enum class pnroBatcherOption : int32_t
{
    GenerateCollider = 1,
    // Render vertices at z = 0; the collider drops the z translation.
    FlattenDepth = 2,
};
TARNIX_ENUM(pnroBatcherOption)

class pnroBatchEntry : public Tarnix::Object
{
    TARNIX_CLASS(pnroBatchEntry, Tarnix::Object)
public:
    // Plain, parent -1, sprite 0, text -1, identity placement, white, depth half size 1.
    void Ctor();
    static pnroBatchEntry* New();

    TE::Vector2 get_clipMin() { return shapeA; }
    void set_clipMin(TE::Vector2 value) { shapeA = value; }
    TE::Vector2 get_clipMax() { return shapeB; }
    void set_clipMax(TE::Vector2 value) { shapeB = value; }
    TE::Vector2 get_borderMin() { return shapeA; }
    void set_borderMin(TE::Vector2 value) { shapeA = value; }
    TE::Vector2 get_borderMax() { return shapeB; }
    void set_borderMax(TE::Vector2 value) { shapeB = value; }
    TE::Vector2 get_size() { return size; }
    void set_size(TE::Vector2 value) { size = value; }
    float get_depthOffset() { return depthOffset; }
    void set_depthOffset(float value) { depthOffset = value; }
    float get_depthHalfSize() { return depthHalfSize; }
    void set_depthHalfSize(float value) { depthHalfSize = value; }
    Tarnix::String* get_text() { return text; }
    void set_text(Tarnix::String* value);
    TE::Vector3 get_boundsCentre() { return boundsCentre; }
    void set_boundsCentre(TE::Vector3 value) { boundsCentre = value; }
    TE::Vector3 get_boundsHalfSize() { return boundsHalfSize; }
    void set_boundsHalfSize(TE::Vector3 value) { boundsHalfSize = value; }

    bool HasGeometry() { return kind != pnroBatchKind::Empty; }
    bool HasOption(pnroBatchOption option) { return (options & int32_t(option)) != 0; }
    void SetOption(pnroBatchOption option, bool on);
    // Null without a collection or with sprite index -1; else that entry of the collection's
    // effective collection (an index outside its entries raises IndexOutOfRangeException).
    pnroSpriteEntry* GetSpriteEntry();

    pnroBatchKind kind;
    Tarnix::String* label;
    int32_t parentIndex;
    int32_t spriteIndex;
    int32_t textIndex;
    pnroSpriteCollectionData* collection;
    TE::Quaternion localRotation;
    TE::Vector3 localPosition;
    TE::Vector3 localScale;
    TE::Color tint;
    TE::Vector3 meshScale;
    TE::Vector2 shapeA;
    TE::Vector2 shapeB;
    TE::Vector2 size;
    float depthOffset;
    float depthHalfSize;
    Tarnix::String* text;
    int32_t options;
    int32_t anchor;
    TE::Matrix4x4 localToBatch;
    TE::Vector3 boundsCentre;
    TE::Vector3 boundsHalfSize;
};

void RegisterBatchEntry(Tarnix::Image* game);
} // namespace Pennaro
