#pragma once
// The CPU kernels the Metal stand-in runs for the data builder's Metal test shaders
// (Tools/DataBuilder/MetalStandInShaders.h), by their function names: "vertex colour"
// (trelm_vertex_color_vert/_frag) and "texture x tint" (trelm_texture_tint_vert/_frag). They read
// the layouts those shaders' texts declare. Register before drawing; unregister in TearDown.

void RegisterMetalStandInKernels();
void UnregisterMetalStandInKernels();
