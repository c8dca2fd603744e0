#pragma once
// The internal calls of TrelmEngine.Renderer and TrelmEngine.SpriteRenderer: materials,
// property blocks, the enabled and shadow switches, sorting, and a sprite renderer's sprite and
// tint. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetRendererBindings();
