#pragma once
// The internal calls of TrelmEngine.RenderTexture: render textures made for script code and
// bound to the script's object, and the settings and descriptor they take before their surfaces
// exist. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetRenderTextureBindings();
