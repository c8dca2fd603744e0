/*
 * Passes a camera's picture through one material on its way down the image-effect chain.
 */
#include "Scripts/Game/ImageEffectBlit.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Graphics.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RenderTexture.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

void ImageEffectBlit::OnRenderImage(TE::RenderTexture* source, TE::RenderTexture* destination)
{
    // This blit is what fills the destination; without it the next step of the chain would get no
    // picture from here.
    TE::Graphics::Blit(source, destination, material);
}

void RegisterImageEffectBlit(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<ImageEffectBlit>(game, GameNames::kNamespace, GameNames::kImageEffectBlitClass)
        .Field("material", &ImageEffectBlit::material)
        .Method("OnRenderImage", &ImageEffectBlit::OnRenderImage);
}
} // namespace Game
