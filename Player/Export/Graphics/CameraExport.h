#pragma once
// The internal calls of TrelmEngine.Camera: the camera component's settings, its projection
// and conversions, the main camera, the camera list and the input events' ray casts. Main
// thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetCameraBindings();
