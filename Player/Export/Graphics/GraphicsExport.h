#pragma once
// The internal calls of TrelmEngine.Graphics: immediate texture drawing in GUI points (the
// script GUI's DrawTexture and Graphics.DrawTexture in a GUI pass). Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGraphicsBindings();
