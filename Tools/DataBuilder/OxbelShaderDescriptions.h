#pragma once
// The widget kit's shaders as the data builder writes them, by their place in the kit's list of
// shader names (Oxbel::Texts::kShaderNames): 0 the plain one, 1 to 4 the hidden variants of that
// many soft clip rectangles, 5 the mask-page variant, 6 the old single-clip one.
#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>

constexpr int32_t kOxbelShaderCount = 7;
ShaderDescription DescribeOxbelShader(int32_t index);
