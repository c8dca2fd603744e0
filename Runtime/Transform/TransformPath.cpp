/*
 * Parses, matches and joins transform paths on plain C strings. Parsed steps and match results
 * point into the caller's path, so it must outlive them.
 */
#include "Runtime/Transform/TransformPath.h"

#include "Runtime/Core/Containers/String.h"

#include <cstring>

TransformPathStep ParseTransformPathStep(const char* path)
{
    if (path[0] == '\0')
        return { kPathStepSelf, nullptr, 0, nullptr };
    if (path[0] == '/')
        return { kPathStepAbsolute, nullptr, 0, nullptr };
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return { kPathStepFather, nullptr, 0, nullptr };
        if (path[2] == '/')
            return { kPathStepFatherThen, nullptr, 0, path + 3 };
    }
    // "A/B" gives segment "A", length 1, rest "B". "A/" gives an empty rest, not null, which
    // parses as a self step next.
    const char* separator = std::strchr(path, '/');
    if (separator == nullptr)
        return { kPathStepChild, path, std::strlen(path), nullptr };
    return { kPathStepChild, path, size_t(separator - path), separator + 1 };
}

bool TransformNameMatchesSegment(const char* name, const char* segment, size_t length)
{
    // The terminator test rejects longer names, and is reached only once the first length bytes
    // match.
    return std::strncmp(name, segment, length) == 0 && name[length] == '\0';
}

const char* MatchRootNameInPath(const char* path, const char* name)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(path, name, length) != 0)
        return nullptr;
    // A name that is only the front of the path's first segment is another object.
    if (path[length] == '/')
        return path + length + 1;
    // The whole path matched: the result is an empty string, distinct from null for no match.
    if (path[length] == '\0')
        return path + length;
    return nullptr;
}

void AppendPathComponent(core::string& path, const char* name)
{
    if (path.empty())
    {
        path = name;
        return;
    }
    path += '/';
    path += name;
}
