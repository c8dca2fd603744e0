#pragma once
// Registers every texture class of this library with the type manager: Texture, Texture2D,
// Cubemap, Texture3D, Texture2DArray and CubemapArray. Before the type indices are built.

void RegisterTextureClasses();
