#pragma once
// The 30 internal calls of the 2-D physics script API: the scene queries (casts, ray
// intersections, overlaps) with their array, list and all-results forms, the settings' trigger
// flag, Rigidbody2D motion, and the collider properties and shape setters. A scene crosses as
// its int32 handle, values by address, results by address or in the caller's container.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPhysics2DBindings();
