#pragma once
// The kinds of GL context the back end drives: ES levels 1-5, desktop core levels 6-13.

#include <cstdint>

enum ContextLevelGLES : uint32_t
{
    kContextLevelNone = 0,
    kContextLevelES20 = 1,
    kContextLevelES30 = 2,
    kContextLevelES31 = 3,
    kContextLevelES31AEP = 4,
    kContextLevelES32 = 5,
    kContextLevelGL32 = 6,
    kContextLevelGL33 = 7,
    kContextLevelGL40 = 8,
    kContextLevelGL41 = 9,
    kContextLevelGL42 = 10,
    kContextLevelGL43 = 11,
    kContextLevelGL44 = 12,
    kContextLevelGL45 = 13,
    kContextLevelCount
};

// The GL version of a level and its feature mask (the initial shader-capability word).
struct ContextLevelDescriptor
{
    int major;
    int minor;
    uint32_t featureMask;
};

// The row of a level 1-13; any other level reads as level 1's row.
const ContextLevelDescriptor& GetLevelDescriptor(ContextLevelGLES level);

inline bool IsLevelBetween(ContextLevelGLES level, ContextLevelGLES low, ContextLevelGLES high) { return level >= low && level <= high; }
inline bool IsESLevel(ContextLevelGLES level) { return level >= kContextLevelES20 && level <= kContextLevelES32; }
inline bool IsDesktopLevel(ContextLevelGLES level) { return level >= kContextLevelGL32 && level <= kContextLevelGL45; }
