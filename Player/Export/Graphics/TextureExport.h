#pragma once
// The internal calls of TrelmEngine.Texture and Texture2D (less the pixel calls): sizes, sampler
// settings and readability of any texture; 2-D textures made for script code and bound to the
// script's object, their format and their raw bytes. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTextureBindings();
