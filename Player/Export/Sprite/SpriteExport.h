#pragma once
// The internal calls of TrelmEngine.Sprite: sprites made for script code from a texture
// rectangle. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetSpriteBindings();
