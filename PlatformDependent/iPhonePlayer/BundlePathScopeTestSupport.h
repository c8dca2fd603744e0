#pragma once
// Tests: a folder made the application bundle ($TRELM_BUNDLE_PATH) for the scope, the previous
// bundle restored after; the glue's cached answers are forgotten both times.

#include <string>

class BundlePathScope
{
public:
    explicit BundlePathScope(const std::string& folder);
    ~BundlePathScope();
    BundlePathScope(const BundlePathScope&) = delete;
    BundlePathScope& operator=(const BundlePathScope&) = delete;

private:
    bool m_HadBundle;
    std::string m_PreviousBundle;
};
