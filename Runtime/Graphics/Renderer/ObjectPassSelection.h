#pragma once
// Per-object decisions of the render loops: which sub-shader draws a material under a camera's
// replacement shader, and loading an object's world matrix with its mirroring. Main thread (or
// the thread that drives the device).

#include <cstdint>

class Material;
class SharedMaterialData;
class Matrix4x4f;
class Shader;

// Without a replacement shader: the shader's active sub-shader. With one but no tag
// (replacementTag <= 0): 0. With a tag: the first sub-shader of the replacement whose tag has
// the value the material (its own tags first, then its shader's active sub-shader) gives it;
// -1 when there is no value or no such sub-shader (the object is not drawn).
int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag, const Material& material);
// The same over the material's shared data (what render nodes hold).
int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag, const SharedMaterialData& material);

// The device's world matrix, with back faces inverted when bit 2 of transformType (the
// mirroring bit) is set.
void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
