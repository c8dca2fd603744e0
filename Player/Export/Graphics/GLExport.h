#pragma once
// The internal calls of TrelmEngine.GL: immediate-mode drawing from scripts between a begin and
// an end, in the pass the last material SetPass applied. Main thread, inside a camera's render
// (OnPostRender, OnRenderObject) or a GUI pass.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetGLBindings();
