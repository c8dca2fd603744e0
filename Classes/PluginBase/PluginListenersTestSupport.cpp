/*
 * Turns what a recorder has heard into text a test can compare, the URL call included.
 */
#include "Classes/PluginBase/PluginListenersTestSupport.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"

void RecordingAppDelegateListener::onOpenURL(const NSNotification& notification)
{
    const NSDictionary* info = dynamic_cast<const NSDictionary*>(notification.userInfo);
    // Null passes through each cast, so missing userInfo, a missing key and a foreign type all end
    // as "(no url)".
    const NSURL* url = info != nullptr ? dynamic_cast<const NSURL*>(info->objectForKey("url")) : nullptr;
    calls.push_back(std::string("onOpenURL:") + (url != nullptr ? url->absoluteString() : "(no url)"));
}

std::string SummariseCalls(const std::vector<std::string>& calls)
{
    std::string line;
    for (size_t i = 0; i < calls.size();)
    {
        // Counts adjacent repeats, so "a b b a" gives "a, b x2, a".
        size_t run = 1;
        while (i + run < calls.size() && calls[i + run] == calls[i])
            ++run;
        if (!line.empty())
            line += ", ";
        line += calls[i];
        if (run > 1)
            line += " x" + std::to_string(run);
        i += run;
    }
    return line;
}
