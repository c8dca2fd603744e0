#pragma once
// Game.CollectionFiller, the behaviour of the widget kit's effects scene: at Start it adds the
// three entries of its sprite collection (keys "left", "middle", "right", sprites "dot a" to
// "dot c", 24 x 24 at x -40, 0 and 40), and in its eighth update it hides the middle one.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Oxbel
{
class UISpriteCollection;
}

namespace Game
{
class CollectionFiller : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CollectionFiller, TrelmEngine::MonoBehaviour)
public:
    static constexpr int kHideUpdate = 8;
    static constexpr float kSpacing = 40.0f, kSize = 24.0f;

    void Start();
    void Update();

    Oxbel::UISpriteCollection* collection;
    int32_t updates;
};

void RegisterCollectionFiller(Tarnix::Image* game);
} // namespace Game
