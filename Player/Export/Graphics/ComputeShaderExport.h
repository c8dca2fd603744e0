#pragma once
// The script API's compute shaders: kernel look-up by name.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetComputeShaderBindings();
