#pragma once
// The internal calls of TrelmEngine.Random (the process-wide generator), TrelmEngine.Matrix4x4
// (the TRS matrix), TrelmEngine.Quaternion (conversions and interpolations) and TrelmEngine.Mathf (colour-space conversions). They raise
// nothing and allocate nothing; single precision throughout. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMathBindings();
