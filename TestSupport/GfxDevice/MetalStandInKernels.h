#pragma once
// The CPU kernels the Metal stand-in runs for the data builder's Metal test shaders
// (Tools/DataBuilder/MetalStandInShaders.h), by their function names: "vertex colour"
// (trelm_vertex_color_vert/_frag) and "texture x tint" (trelm_texture_tint_vert/_frag). They read
// the layouts those shaders' texts declare. Register before drawing; unregister in TearDown.

void RegisterMetalStandInKernels();
void UnregisterMetalStandInKernels();

// The compute kernel of the data builder's Metal test compute shader
// (Tools/DataBuilder/MetalStandInComputeShaders.h), under its entry "computeMain": element i of
// buffer 0 becomes i * 2. One compute kernel at a time: the entry name is every program's.
void RegisterMetalStandInComputeKernel();
void UnregisterMetalStandInComputeKernel();

// The patch kernel of the data builder's tessellated test shader, "patchKernel": the first
// thread of each patch writes the patch's factors (edges 4, inside 2, as halves) into buffer 25,
// the patch count and control points read from buffer 26 (buffer 24 takes the control points,
// which the stand-in, drawing no patches, leaves unwritten).
void RegisterMetalStandInPatchKernel();
void UnregisterMetalStandInPatchKernel();
