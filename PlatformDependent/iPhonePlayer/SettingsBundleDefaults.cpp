#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr size_t kMaxPaneDepth = 32;

    // The panes from the root to the one being read.
    typedef std::vector<std::string> PanePath;

    void AddPane(const NSURL* pane, NSDictionary& defaults, const NSBundle& settings, PanePath& path)
    {
        if (pane == nullptr || path.size() >= kMaxPaneDepth)
            return;
        const std::string name = pane->absoluteString();
        if (std::find(path.begin(), path.end(), name) != path.end())
            return;
        NSDictionary* list = NSDictionaryWithContentsOfURL(pane);
        if (list == nullptr)
            return;
        path.push_back(name);
        if (const NSArray* specifiers = dynamic_cast<const NSArray*>(list->objectForKey("PreferenceSpecifiers")))
        {
            for (size_t i = 0; i < specifiers->count(); ++i)
            {
                const NSDictionary* specifier = dynamic_cast<const NSDictionary*>(specifiers->objectAtIndex(i));
                if (specifier == nullptr)
                    continue;
                const NSString* key = dynamic_cast<const NSString*>(specifier->objectForKey("Key"));
                NSObject* value = specifier->objectForKey("DefaultValue");
                if (key != nullptr && value != nullptr)
                    defaults.setObjectForKey(value, key->UTF8String());
                const NSString* type = dynamic_cast<const NSString*>(specifier->objectForKey("Type"));
                const NSString* file = dynamic_cast<const NSString*>(specifier->objectForKey("File"));
                if (type != nullptr && std::strcmp(type->UTF8String(), "PSChildPaneSpecifier") == 0 && file != nullptr)
                {
                    NSURL* child = settings.URLForResource(file->UTF8String(), "plist");
                    AddPane(child, defaults, settings, path);
                    NSReleaseAndClear(child);
                }
            }
        }
        path.pop_back();
        list->release();
    }
}

void AddSettingsPaneDefaults(const NSURL* pane, NSDictionary& defaults, const NSBundle& settings)
{
    PanePath path;
    AddPane(pane, defaults, settings, path);
}

NSDictionary* CollectSettingsBundleDefaults()
{
    NSURL* url = NSBundle::mainBundle().URLForResource("Settings", "bundle");
    std::unique_ptr<NSBundle> settings = NSBundle::bundleWithURL(url);
    NSReleaseAndClear(url);
    if (settings == nullptr)
        return nullptr;
    NSURL* root = settings->URLForResource("Root", "plist");
    NSDictionary* defaults = new NSDictionary();
    AddSettingsPaneDefaults(root, *defaults, *settings);
    NSReleaseAndClear(root);
    if (defaults->count() == 0)
        NSReleaseAndClear(defaults);
    return defaults;
}

void RegisterSettingsBundleDefaults()
{
    if (NSDictionary* defaults = CollectSettingsBundleDefaults())
    {
        NSUserDefaults::standardUserDefaults().registerDefaults(*defaults);
        defaults->release();
    }
}
