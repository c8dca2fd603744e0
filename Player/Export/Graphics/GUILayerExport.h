#pragma once
// The internal call of TrelmEngine.GUILayer: the legacy GUI element under a screen position.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGUILayerBindings();
