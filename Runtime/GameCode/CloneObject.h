#pragma once
// Cloning: a live copy of an engine object. For a game object, or a component attached to one,
// the copy is the whole sub-hierarchy below that game object (game objects, transforms and
// every component), with references between the copied objects redirected to the copies and
// references to anything else left as they are.
//
//   Produce ....... new objects and the sorted (source, clone) remap table; game objects and
//                   transforms are copied straight through the hierarchy storage
//   Copy .......... every other object: written to an in-memory stream, read into its clone,
//                   its references remapped through the table
//   Wake .......... every clone awoken together (mode 4); the result named "...(Clone)"
//
// Main thread. Awaking runs callbacks that may destroy the clone: results are re-checked.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct Quaternionf;
class Transform;
struct Vector3f;

// (source instance ID, clone instance ID), sorted by source ID before it is used.
struct CloneRemapPair
{
    int32_t source;
    int32_t clone;
};
typedef dynamic_array<CloneRemapPair> CloneRemapTable;

// The clone's ID for a source ID, or the ID itself when it was not cloned.
int32_t RemapClonedInstanceID(const CloneRemapTable& table, int32_t instanceID);

// The clone named "<name>(Clone)", awoken; null when the source is null or the clone did not
// survive its awake.
Object* CloneObject(Object& source);
// Under parent (appended as its last child); worldSpace keeps the source's world pose. A
// persistent parent is refused with an error and the clone made without one.
Object* CloneObject(Object& source, Transform& parent, bool worldSpace);
// Placed at the world position and rotation.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);

// The steps, for callers that wake the clones themselves.
Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table);
Object* AwakeAndActivateClonedObjects(Object* instance, const CloneRemapTable& table);
// The clone's transform gets the source's world pose (a rect transform also its rect size and
// world pivot position).
void CopyWorldPose(Object& source, Object& clone);
