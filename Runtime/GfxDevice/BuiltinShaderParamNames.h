#pragma once
// The names of the graphics device's built-in shader parameters: vectors, matrices and
// textures, each by position in its table. Constant data, any thread.

constexpr int kBuiltinVectorParamCount = 121;
constexpr int kBuiltinMatrixParamCount = 21;
constexpr int kBuiltinTextureParamCount = 25;

// True with the position when name is a primary name, an alias or an array name of the table;
// else false, position untouched.
bool GetBuiltinVectorParamIndex(const char* name, int& position);
bool GetBuiltinMatrixParamIndex(const char* name, int& position);
bool GetBuiltinTextureParamIndex(const char* name, int& position);
// The primary name at position, "<noninit>" outside the table.
const char* GetBuiltinVectorParamName(int position);
const char* GetBuiltinMatrixParamName(int position);
const char* GetBuiltinTextureParamName(int position);
