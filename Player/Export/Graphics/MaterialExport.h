#pragma once
// The internal calls of TrelmEngine.Material, Shader and MaterialPropertyBlock: materials made
// for script code and bound to the script's object, their shader, queue, keywords, passes and
// property values by property id; shaders by name; a property block's own sheet. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMaterialBindings();
