#pragma once
// Registers the native classes of Runtime/Shaders with the type manager (before type numbering).
void RegisterShaderTypes();
