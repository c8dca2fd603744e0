#pragma once
// The internal calls of TrelmEngine.Mesh: meshes made for script code, their vertex channels
// and indices to and from script arrays, submesh counts, bounds, clearing and recalculation.
// A count outside its managed array raises ArgumentException before anything changes. Main
// thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMeshBindings();
