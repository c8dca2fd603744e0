#pragma once
// Achievement descriptions of the GameKit stand-in, as the profile's "descriptions" list gives
// them, each with its image (a PNG file, or a failure). Handlers run on the "GameKit" completion
// thread; an image's after its call's delay ("loadImage"). Any thread for the accessors.

#include "Platform/Foundation/NSObject.h"

#include <functional>
#include <string>
#include <vector>

class NSError;
class UIImage;

class GKAchievementDescription : public NSObject
{
public:
    typedef std::function<void(const std::vector<GKAchievementDescription*>& descriptions, NSError* error)> LoadHandler;
    typedef std::function<void(UIImage* image, NSError* error)> ImageHandler;

    const std::string& identifier() const { return m_Identifier; }
    const std::string& title() const { return m_Title; }
    const std::string& achievedDescription() const { return m_AchievedDescription; }
    const std::string& unachievedDescription() const { return m_UnachievedDescription; }
    bool isHidden() const { return m_Hidden; }
    long maximumPoints() const { return m_MaximumPoints; }
    void loadImageWithCompletionHandler(ImageHandler handler);

    // The descriptions are the handler's for the call (it retains what it keeps).
    static void loadAchievementDescriptionsWithCompletionHandler(LoadHandler handler);

private:
    std::string m_Identifier;
    std::string m_Title;
    std::string m_AchievedDescription;
    std::string m_UnachievedDescription;
    bool m_Hidden = false;
    long m_MaximumPoints = 0;
    std::string m_Image;
    bool m_ImageFails = false;
};
