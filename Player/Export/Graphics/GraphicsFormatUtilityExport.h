#pragma once
// The internal calls of TrelmEngine.Experimental.Rendering.GraphicsFormatUtility: the graphics
// format of a texture or render-texture format, and the sRGB and compressed tests. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGraphicsFormatUtilityBindings();
