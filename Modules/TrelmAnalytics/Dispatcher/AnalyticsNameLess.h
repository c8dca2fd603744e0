#pragma once
// The order of the analytics maps keyed by names (limits, event counts): byte by byte, so what
// they write comes out the same on every run.
#include "Runtime/Core/Containers/String.h"

#include <string_view>

struct AnalyticsNameLess
{
    bool operator()(const core::string& a, const core::string& b) const
    {
        return std::string_view(a.c_str(), a.size()) < std::string_view(b.c_str(), b.size());
    }
};
