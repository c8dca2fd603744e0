#pragma once
// The script API's creation of cube maps, 3-D textures, 2-D arrays and cube-map arrays.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTextureKindBindings();
