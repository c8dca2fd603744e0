#pragma once
// The immediate-mode GUI's four materials, each made on first request from its hidden shader
// (none while the shader cannot be found), and the clip texture they sample: "TrelmGUIClip",
// 16 x 16 alpha, opaque but for its transparent outermost ring, point-filtered and clamped,
// published as the global texture "_GUIClipTexture"; and the white texture a quad without one
// draws with ("TrelmGUIWhite", 4 x 4 RGBA). Kept by reference, so an object that was
// destroyed is made again; forgotten when the GUI module unloads. Main thread.

#include "Modules/IMGUI/GUIRenderer.h"

class Material;
class Texture2D;

// Null when the kind's shader is not found.
Material* GetGUIMaterial(GUIMaterialKind kind);
Texture2D* GetGUIClipTexture();
Texture2D* GetGUIWhiteTexture();
void ForgetGUIMaterials();
