#pragma once
// CPU kernels the Metal stand-in runs for the data builder's Metal test shaders whose kernels
// it does not hold itself (its render kernels are built in: Platform/Metal/MTLDataShaderKernels.h).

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
