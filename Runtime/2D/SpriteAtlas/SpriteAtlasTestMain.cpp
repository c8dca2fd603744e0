// The atlas tests run inside the engine's start-up order with the texture, sprite and atlas
// classes registered and a job system for the texture uploads.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            Texture2D::RegisterClass();
            Sprite::RegisterClass();
            SpriteAtlas::RegisterClass();
        },
        [] { InitializeJobSystem(); },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
