#pragma once
// The lit scene's gi variants: a room of a white floor, a white back wall and a red side wall in
// one realtime-GI system baked by the GI baker, a directional light shining on the red wall, the
// render settings' flat ambient as the GI's environment, and a sphere outside the system lit by
// the realtime light probes about it. With realtime lightmaps on ("gi") the surfaces draw with
// the realtime lightmap the GI kit fills (the bounce off the red wall reddens the floor beside
// it) and the sphere with the probes' realtime harmonics; with them off ("gi-off") everything
// draws by the forward formula over the flat ambient. The probes compute what the pixels show
// from the same bake: the kit's converged radiosity solved directly.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

class KitSceneBuilder;

bool WriteLitGIScene(KitSceneBuilder& builder, std::string& error);
bool WriteLitGIOffScene(KitSceneBuilder& builder, std::string& error);
std::vector<KitProbe> LitGIProbes();
std::vector<KitProbe> LitGIOffProbes();
// The frame the gi variants run to and capture last.
constexpr int kLitGIFrames = 60;
