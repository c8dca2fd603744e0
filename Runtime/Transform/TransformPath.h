#pragma once
// The grammar of transform paths: slash-separated game-object names, ".." for the father, a
// leading '/' for a lookup from the root game objects. The tree walks that resolve a path
// (FindByRelativePath, FindByAbsolutePath, BuildPathFrom on Transform) read a path one step at
// a time through these functions, so every rule of the grammar lives here once.
//
// Main thread only (the depth guard is one counter for the process). Nothing here logs.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>

// What the next step of a relative path asks for.
enum TransformPathStepKind
{
    kPathStepSelf,     // empty path: the transform itself
    kPathStepFather,   // ".." alone
    kPathStepFatherThen, // "../rest": continue with rest from the father
    kPathStepAbsolute, // starts with '/': resolve from the root game objects
    kPathStepChild     // a child named by the segment; rest null when the segment ends the path
};

struct TransformPathStep
{
    TransformPathStepKind kind;
    const char* segment; // kPathStepChild: the name, not terminated
    size_t length;
    const char* rest;    // after the separator; null when nothing follows
};

// A segment that merely begins with ".." ("..x") is an ordinary name.
TransformPathStep ParseTransformPathStep(const char* path);

// Exactly the segment's length and bytes, case-sensitive.
bool TransformNameMatchesSegment(const char* name, const char* segment, size_t length);

// For the absolute lookup: the path (after its leading '/') starts with the game object's name,
// and the name ends at a '/' or at the end of the path ("Roo" does not match "Root/A"). Returns
// what follows the name and one '/', or null when the name does not match.
const char* MatchRootNameInPath(const char* path, const char* name);

// An empty path becomes name; otherwise "/" and name are appended.
void AppendPathComponent(core::string& path, const char* name);

// Bounds the recursion of the relative lookup: a guard that would nest deeper than
// kMaxTransformPathDepth reports Exceeded, and the lookup answers null.
class TransformPathDepthGuard
{
public:
    static constexpr int kMaxTransformPathDepth = 2000;

    TransformPathDepthGuard() { ++s_Depth; }
    ~TransformPathDepthGuard() { --s_Depth; }
    TransformPathDepthGuard(const TransformPathDepthGuard&) = delete;
    TransformPathDepthGuard& operator=(const TransformPathDepthGuard&) = delete;

    bool Exceeded() const { return s_Depth > kMaxTransformPathDepth; }

private:
    static inline int s_Depth = 0;
};
