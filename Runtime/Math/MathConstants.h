#pragma once
// Float constants shared by the math units.

constexpr float kPI = 3.14159265358979323846f;  // the float 3.1415927
