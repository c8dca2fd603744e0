#pragma once
// Writes the lit scene (LitSceneLayout.h) through the kit scene builder: the camera, the three
// shapes with their "Lit/Diffuse" materials (forward, or the shader's vertex-lit fallback
// alone), the four lights (LightWriter) and Game.LightDimmer on the directional light. With
// shadows the directional light of the shadows layout casts hard shadows.

#include <string>

class KitSceneBuilder;

// False with error when an object cannot be made.
bool WriteLitScene(KitSceneBuilder& builder, bool vertexLit, bool shadows, std::string& error);
