#pragma once
// The names of the graphics device's built-in shader parameters: per-draw matrices, vectors,
// matrices and textures, each by position in its table (the device's built-in values are indexed
// the same way). The tables are built once, on InitBuiltinShaderParamNames or the first lookup,
// and searched by binary search. Any thread.

#include <cstdint>

constexpr int kBuiltinPerDrawMatrixCount = 6;
constexpr int kBuiltinVectorParamCount = 121;
constexpr int kBuiltinMatrixParamCount = 21;
constexpr int kBuiltinTextureParamCount = 25;

// A second call does nothing; Cleanup frees the tables (a later lookup builds them again).
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True, with the position when position is not null, when name is a primary name, an alias or an
// array name of the table; else false, position untouched.
bool FindBuiltinPerDrawMatrix(const char* name, int* position = nullptr);
bool FindBuiltinVectorParam(const char* name, int* position = nullptr);
bool FindBuiltinMatrixParam(const char* name, int* position = nullptr);
bool FindBuiltinTextureParam(const char* name, int* position = nullptr);
// The position of name as the finds above take it; -1 when it is not in the table.
int BuiltinVectorParamIndex(const char* name);
int BuiltinMatrixParamIndex(const char* name);
// The primary name at position (never an alias), "<noninit>" outside the table.
const char* GetBuiltinPerDrawMatrixName(int position);
const char* GetBuiltinVectorParamName(int position);
const char* GetBuiltinMatrixParamName(int position);
const char* GetBuiltinTextureParamName(int position);
// Element count of the array starting at position (1 for other positions, 0 outside the table).
uint16_t GetBuiltinVectorArraySize(int position);
uint16_t GetBuiltinMatrixArraySize(int position);
