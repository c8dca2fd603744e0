#pragma once
// The internal calls of the 3-D physics script API that the colliders and queries serve: the
// collider properties and its own ray cast, the box, sphere and capsule setters, and the scene
// queries of PhysicsScene and Physics (a scene crosses as its int32 handle). Instance calls on a
// null or destroyed object raise System.NullReferenceException before any engine change.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPhysicsBindings();
