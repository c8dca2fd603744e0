#pragma once
// The internal calls of TrelmEngine.Font: its material, names, kind and size, glyph presence and
// glyph records, requests into its texture and a new font made by script code. Instance calls
// refuse a null or destroyed font with an empty NullReferenceException before anything else
// happens. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetFontBindings();
