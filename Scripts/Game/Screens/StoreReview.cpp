/*
 * Shows the platform's store review prompt and registers the class with its two methods; Ask logs
 * a line and then takes the same path as Request.
 */
#include "Scripts/Game/Screens/SocialServices.h"

#include "Platform/StoreKit/SKStoreReviewController.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
void StoreReview::Ask()
{
    TrelmEngine::Debug::Log(Tarnix::String::New(GameNames::kLogStoreReviewAsk));
    Request();
}

// Where the class lookup gives null, nothing is requested and the caller gets no sign of it.
void StoreReview::Request()
{
    // Bound weakly, as on systems too old for the review controller.
    if (SKStoreReviewController::LookUpClass() != nullptr)
        SKStoreReviewController::requestReview();
}

void RegisterStoreReview(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<StoreReview>(game, GameNames::kNamespace, "StoreReview")
        .Method("Ask", &StoreReview::Ask)
        .Method("Request", &StoreReview::Request);
}
} // namespace Game
