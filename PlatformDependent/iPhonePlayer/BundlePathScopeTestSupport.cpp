/*
 * Swaps the bundle path in the environment for the scope's lifetime, and has the overrides forget
 * their answers after each change so the next query sees it.
 */
#include "PlatformDependent/iPhonePlayer/BundlePathScopeTestSupport.h"

#include "Platform/Foundation/FoundationPaths.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <cstdlib>

namespace
{
    void ForgetAnswers()
    {
        FoundationPathsOverride::Reset();
        DeviceSettingsOverride::Reset();
        SystemQueriesOverride::Reset();
    }
}

BundlePathScope::BundlePathScope(const std::string& folder)
{
    const char* previous = std::getenv("TRELM_BUNDLE_PATH");
    m_HadBundle = previous != nullptr;
    m_PreviousBundle = previous != nullptr ? previous : "";
    setenv("TRELM_BUNDLE_PATH", folder.c_str(), 1);
    ForgetAnswers();
}

BundlePathScope::~BundlePathScope()
{
    // A variable that was unset is removed again rather than left as an empty string.
    if (m_HadBundle)
        setenv("TRELM_BUNDLE_PATH", m_PreviousBundle.c_str(), 1);
    else
        unsetenv("TRELM_BUNDLE_PATH");
    ForgetAnswers();
}
