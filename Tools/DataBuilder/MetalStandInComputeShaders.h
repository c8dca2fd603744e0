#pragma once
// Test data for the Metal device's compute path: a compute shader with a GLES form and a Metal
// form whose "computeMain" the Metal stand-in runs as the CPU kernel the Metal test support
// registers (RegisterMetalStandInComputeKernel): kernel "DoubleIndex" writes i * 2 into element
// i of "outData" (bind point 0), 64 threads a group. The game's compute shaders carry GLES only.

#include "Tools/DataBuilder/ComputeShaderWriter.h"

ComputeShaderDescription DescribeMetalDoubleIndexComputeShader();
