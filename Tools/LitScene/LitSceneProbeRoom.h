#pragma once
// The lit scene's probe variants: a closed box room of six unlit walls, each one colour, a
// realtime reflection probe at its centre (resolution 64, refreshed every frame, box-projected
// over the room) and a mirror sphere ("Lit/Reflective") around the probe, seen by a camera
// inside the room; the probe sits inside the sphere, whose faces it sees from behind. The probes are the colour of the wall each pixel's ray reflected off the sphere meets,
// from the first capture on (the probe's first refresh runs after the start-up frame), and the
// walls the camera sees directly.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

constexpr int kProbeRoomFrames = 12;

// slicing: the probe's "m_TimeSlicingMode". With deferred the camera draws by deferred shading
// (rendering path 3): the sphere's reflection comes from the deferred reflections pass.
bool WriteProbeRoom(KitSceneBuilder& builder, int slicing, std::string& error, bool deferred = false);
std::vector<KitProbe> ProbeRoomProbes(int slicing);
