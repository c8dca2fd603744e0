#pragma once
// The internal calls of TrelmEngine.U2D: registering an atlas with the atlas manager, and whether
// an atlas holds a sprite's packed data.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetSpriteAtlasBindings();
