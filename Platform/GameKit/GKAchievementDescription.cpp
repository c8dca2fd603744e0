/*
 * Loads achievement descriptions from the GameKit profile, and later their images. A list load
 * copies each profile entry into a new object before the handler sees it, and this file does not
 * write to the object again. The image is kept as the profile's text and turned into a picture
 * when loadImageWithCompletionHandler is called on the description.
 */
#include "Platform/GameKit/GKAchievementDescription.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"

void GKAchievementDescription::loadImageWithCompletionHandler(ImageHandler handler)
{
    if (!handler)
        return;
    // Holds the description until the completion has run; a caller may release it right after
    // asking for the image.
    NSStrong<GKAchievementDescription> self(this);
    RunGameKitCompletion("loadImage", [self, handler = std::move(handler)](const std::string& failure) {
        // Two failures can reach the answer: the one set for this image in the profile and the one
        // of the completion itself.
        GameKitAnswerPhoto(self->m_Image, self->m_ImageFails, failure, handler);
    });
}

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(LoadHandler handler)
{
    if (!handler)
        return;
    RunGameKitCompletion("loadAchievementDescriptions", [handler = std::move(handler)](const std::string& failure) {
        std::vector<GKAchievementDescription*> loaded;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        if (error == nullptr)
            for (const GameKitDescription& entry : GetGameKitProfile().descriptions)
            {
                GKAchievementDescription* description = new GKAchievementDescription();
                description->m_Identifier = entry.identifier;
                description->m_Title = entry.title;
                description->m_AchievedDescription = entry.achievedDescription;
                description->m_UnachievedDescription = entry.unachievedDescription;
                description->m_Hidden = entry.hidden;
                description->m_MaximumPoints = entry.maximumPoints;
                description->m_Image = entry.image;
                description->m_ImageFails = entry.imageFails;
                loaded.push_back(description);
            }
        handler(loaded, error);
        // Drops the creating references; a description the handler retained lives on.
        for (GKAchievementDescription* description : loaded)
            description->release();
        if (error != nullptr)
            error->release();
    });
}
