#pragma once
// The internal calls of TrelmEngine.Mesh and MeshFilter: meshes made for script code, their
// vertex channels and indices to and from script arrays, submesh counts, bounds, clearing and
// recalculation; a filter's shared and own mesh.
// A count outside its managed array raises ArgumentException before anything changes. Main
// thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetMeshBindings();
