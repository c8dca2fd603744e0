/*
 * Fills the game's script image with the natively compiled script classes. RegisterGameScriptImage
 * creates the image, runs the kits' registrars and then passes the same image to
 * RegisterGameScripts, which a test program with an image of its own calls directly. Every
 * registrar receives the one image pointer and adds to it, so the order of the calls is the order
 * in which classes become available to later ones. That order matters at the end of the list,
 * where the online screens depend on the screens.
 */
#include "Scripts/Game/GameScripts.h"

#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Game/Board/BoardScripts.h"
#include "Scripts/Game/BoardPainter.h"
#include "Scripts/Game/BoardWindow.h"
#include "Scripts/Game/MeshRewriter.h"
#include "Scripts/Game/Online/OnlineScripts.h"
#include "Scripts/Game/PhysicsDropScripts.h"
#include "Scripts/Game/MouseProbe.h"
#include "Scripts/Game/PhysicsTapper.h"
#include "Scripts/Game/SaveProbe.h"
#include "Scripts/Game/AnalyticsProbe.h"
#include "Scripts/Game/AnimationApiProbe.h"
#include "Scripts/Game/AnimationProbe.h"
#include "Scripts/Game/XRInputProbe.h"
#include "Scripts/Game/XRProbe.h"
#include "Scripts/Game/AnimatorDriver.h"
#include "Scripts/Game/HumanoidIK.h"
#include "Scripts/Game/CommandBufferEffects.h"
#include "Scripts/Game/DepthTextureRequest.h"
#include "Scripts/Game/ImageEffectBlit.h"
#include "Scripts/Game/LightDimmer.h"
#include "Scripts/Game/StepMover.h"
#include "Scripts/Game/CircleMover.h"
#include "Scripts/Game/GLLines.h"
#include "Scripts/Game/LineColourSetter.h"
#include "Scripts/Game/VisualiserLines.h"
#include "Scripts/Game/NetVisualiserSession.h"
#include "Scripts/Game/StreamingCameraMover.h"
#include "Scripts/Game/ParticleStateProbe.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/ScreenScripts.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Screens/StartupServices.h"
#include "Scripts/Game/Screens/WebRequester.h"
#include "Scripts/Game/Services/Vendor/VendorScripts.h"
#include "Scripts/Game/Shell/WebUtil.h"
#include "Scripts/Game/Shell/ShellScripts.h"
#include "Scripts/Game/Spawner.h"
#include "Scripts/Game/ScoreCounter.h"
#include "Scripts/Game/SpriteSwitcher.h"
#include "Scripts/Game/VisibilityLogger.h"
#include "Scripts/Game/UIEventLogger.h"
#include "Scripts/Game/UIShape.h"
#include "Scripts/Game/CanvasTextDrawer.h"
#include "Scripts/Game/SceneFaderProbe.h"
#include "Scripts/Game/TapCounter.h"
#include "Scripts/Game/SelectionLogger.h"
#include "Scripts/Game/AnimatorStateLogger.h"
#include "Scripts/Game/EchoField.h"
#include "Scripts/Game/WidgetArranger.h"
#include "Scripts/Game/WidgetEventPrinter.h"
#include "Scripts/Game/GameCenterCaller.h"
#include "Scripts/Game/MenuPlay.h"
#include "Scripts/Game/CollectionFiller.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Common/CommonKitScripts.h"
#include "Scripts/Kits/Constraints/ConstraintsScripts.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pooling/PoolingScripts.h"
#include "Scripts/Kits/Targeting/TargetingScripts.h"

void RegisterGameScriptImage()
{
    // Created under the shared file name constant, which is also what the test programs give to
    // Image::Find to reach this image afterwards.
    Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
    // The kits go in before the game, so their classes are already in the image when the game's
    // registrars run.
    RegisterCommonKitScripts(game);
    RegisterPoolingScripts(game);
    RegisterConstraintsScripts(game);
    RegisterTargetingScripts(game);
    RegisterPennaroScripts(game);
    RegisterOxbelScripts(game);
    RegisterGameScripts(game);
}

// Neither creates nor looks up an image: the caller must pass one that exists, as the pointer goes
// straight on to each registrar. Call it once per image, since registering the same classes a
// second time would clash.
void RegisterGameScripts(Tarnix::Image* game)
{
    // A new script class needs its header included above and its registrar called from this list,
    // unless one of the registrars called here already covers it. Without that the class compiles
    // but this function does not put it into the image.
    Game::RegisterSpawner(game);
    Game::RegisterMeshRewriter(game);
    Game::RegisterBoardPainter(game);
    Game::RegisterBoardWindow(game);
    Game::RegisterSpriteSwitcher(game);
    Game::RegisterVisibilityLogger(game);
    Game::RegisterScoreCounter(game);
    Game::RegisterWidgetSwatch(game);
    Game::RegisterWidgetArranger(game);
    Game::RegisterWidgetEventPrinter(game);
    Game::RegisterPhysicsTapper(game);
    Game::RegisterMouseProbe(game);
    Game::RegisterUIEventLogger(game);
    Game::RegisterUIShape(game);
    Game::RegisterCanvasTextDrawer(game);
    Game::RegisterSceneFaderProbe(game);
    Game::RegisterTapCounter(game);
    Game::RegisterSelectionLogger(game);
    Game::RegisterAnimatorStateLogger(game);
    Game::RegisterEchoField(game);
    Game::RegisterPhysicsDropScripts(game);
    Game::RegisterGameCenterCaller(game);
    Game::RegisterMenuPlay(game);
    Game::RegisterCollectionFiller(game);
    Game::RegisterSaveProbe(game);
    Game::RegisterAnimationApiProbe(game);
    Game::RegisterAnalyticsProbe(game);
    Game::RegisterXRProbe(game);
    Game::RegisterXRInputProbe(game);
    Game::RegisterAnimationProbe(game);
    Game::RegisterAnimatorDriver(game);
    Game::RegisterHumanoidIK(game);
    Game::RegisterParticleStateProbe(game);
    Game::RegisterLightDimmer(game);
    Game::RegisterImageEffectBlit(game);
    Game::RegisterDepthTextureRequest(game);
    Game::RegisterCommandBufferEffects(game);
    Game::RegisterStepMover(game);
    Game::RegisterCircleMover(game);
    Game::RegisterGLLines(game);
    Game::RegisterLineColourSetter(game);
    Game::RegisterVisualiserLines(game);
    Game::RegisterNetVisualiserSession(game);
    Game::RegisterStreamingCameraMover(game);
    Game::RegisterShellScripts(game);
    Game::RegisterVendorScripts(game);
    Game::RegisterAds(game);
    Game::RegisterWebRequester(game);
    Game::RegisterWebUtil(game);
    Game::RegisterSocialServices(game);
    Game::RegisterStartupServices(game);
    // Online registration comes in two parts. This one runs ahead of the board and the screens,
    // while the online screens wait for the last call of the function. Joining the two here would
    // register the online screens' fields before the screen types they are declared with.
    Game::RegisterOnlineScripts(game);
    Game::RegisterBoardScripts(game);
    Game::RegisterScreenScripts(game);
    // After the screens: the online screens' fields are of their types.
    Game::RegisterOnlineScreens(game);
}
