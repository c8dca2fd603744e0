#pragma once
// The base of a back end's GPU program: destroyed through its own destructor and freed under
// the "Shader" label by the device's DeleteGpuProgram.

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
};
