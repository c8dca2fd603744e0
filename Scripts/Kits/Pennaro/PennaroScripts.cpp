/*
 * One call fills the game image with the kit's script classes, then points the kit's 3-D physics
 * calls at the engine. The registrations take the same image and each adds its own part;
 * RegisterCamera shows the pattern, a ClassBuilder that names the fields, the methods and the
 * static initializer. They run one after another, roughly from the core through cameras, sprites,
 * text and tile maps to the UI, and the order counts, because a class goes in after the types its
 * fields hold. The physics binding goes in last and takes no image.
 */
#include "Scripts/Kits/Pennaro/PennaroScripts.h"

#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraAnchor.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/core/pnroRebuildable.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/pnroAnimatedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBatchEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollection.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAttachPoint.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteFromTexture.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"
#include "Scripts/Kits/Pennaro/sprites/pnroTiledSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteSourceRecords.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider2DBuilder.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider3DBuilder.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMeshBuilder.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"
#include "Scripts/Kits/Pennaro/ui/pnroTouchRecord.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDragItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownMenu.h"
#include "Scripts/Kits/Pennaro/ui/pnroUISoundItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUISpriteAnimator.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButtonGroup.h"
#include "Scripts/Kits/Pennaro/ui/pnroUITweenItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIHoverItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayoutGroup.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMultiStateToggleButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollableArea.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollbar.h"
#include "Scripts/Kits/Pennaro/ui/pnroUITextInput.h"
#include "Scripts/Kits/Pennaro/ui/MaskedLogScope.h"

// The image has to exist already, and scripts that build on the kit go into it after this returns,
// as the kit's test program does. Nothing here records that it has run, so calling it once is left
// to the caller. Test doubles for physics must be installed after this call, or the binding at the
// end replaces them. A fixture that wants the engine's physics back calls
// InstallPennaroPhysicsBinding again, as PennaroPhysicsBindingTests does.
void RegisterPennaroScripts(Tarnix::Image* game)
{
    // Field types before the classes that hold them.
    Pennaro::RegisterPin(game);
    Pennaro::RegisterSystem(game);
    Pennaro::RegisterUtil(game);
    Pennaro::RegisterUpdateHub(game);
    // pnroCamera has a view setup and an array of resolution overrides among its fields, so the
    // settings types go in before the camera.
    Pennaro::RegisterCameraSettings(game);
    // This describes the class only. The camera's static state, its list and the current camera,
    // is set by Cctor, which the camera's methods bring about through EnsureInitialized.
    Pennaro::RegisterCamera(game);
    Pennaro::RegisterCameraAnchor(game);
    Pennaro::RegisterCollectionSize(game);
    Pennaro::RegisterSpriteEntry(game);
    Pennaro::RegisterSpriteCollectionData(game);
    Pennaro::RegisterRebuildable(game);
    Pennaro::RegisterSpriteMeshBuilder(game);
    Pennaro::RegisterRuntimeCollectionBuilder(game);
    // The base sprite goes in ahead of the plain, sliced, clipped and tiled sprites; a further
    // kind of sprite belongs after it too.
    Pennaro::RegisterBaseSprite(game);
    Pennaro::RegisterSprite(game);
    Pennaro::RegisterSlicedSprite(game);
    Pennaro::RegisterClippedSprite(game);
    Pennaro::RegisterTiledSprite(game);
    Pennaro::RegisterSpriteAnimation(game);
    Pennaro::RegisterSpriteAnimator(game);
    Pennaro::RegisterSpriteFromTexture(game);
    Pennaro::RegisterSpriteAttachPoint(game);
    Pennaro::RegisterAnimatedSprite(game);
    Pennaro::RegisterSpriteSourceRecords(game);
    Pennaro::RegisterSpriteCollection(game);
    // Registering presses no button, so the calls that give it colliders and rays can wait until
    // the end of the function.
    Pennaro::RegisterButton(game);
    Pennaro::RegisterFontData(game);
    Pennaro::RegisterTextRecord(game);
    Pennaro::RegisterTextMeshBuilder(game);
    Pennaro::RegisterTextMesh(game);
    Pennaro::RegisterBatchEntry(game);
    Pennaro::RegisterStaticSpriteBatcher(game);
    Pennaro::RegisterTileLayer(game);
    Pennaro::RegisterColorChannel(game);
    Pennaro::RegisterTileMapData(game);
    Pennaro::RegisterTileMap(game);
    // Second step of the tile layer's registration. RegisterTileLayer ran four calls earlier, and
    // this part waits until the tile map data and the tile map are in the image. Merging the two
    // steps would put it ahead of the classes it now follows.
    Pennaro::RegisterTileLayerMapMethods(game);
    Pennaro::RegisterTileBuildUtil(game);
    Pennaro::RegisterTileMeshBuilder(game);
    Pennaro::RegisterTileCollider2DBuilder(game);
    Pennaro::RegisterTileCollider3DBuilder(game);
    // The event types, touch record and clock lead the UI group, then the item, camera and
    // manager, then the controls and layouts. A new control goes after these first six.
    Pennaro::RegisterUIEvents(game);
    Pennaro::RegisterTouchRecord(game);
    Pennaro::RegisterUIClock(game);
    Pennaro::RegisterUIItem(game);
    Pennaro::RegisterUICamera(game);
    Pennaro::RegisterUIManager(game);
    Pennaro::RegisterUIBaseItemControl(game);
    Pennaro::RegisterUIToggleButton(game);
    Pennaro::RegisterUIToggleButtonGroup(game);
    Pennaro::RegisterUIUpDownButton(game);
    Pennaro::RegisterUIUpDownHoverButton(game);
    Pennaro::RegisterUITweenItem(game);
    Pennaro::RegisterUISoundItem(game);
    Pennaro::RegisterUISpriteAnimator(game);
    Pennaro::RegisterUIDragItem(game);
    Pennaro::RegisterUIAudioManager(game);
    Pennaro::RegisterUIMask(game);
    Pennaro::RegisterUILayout(game);
    Pennaro::RegisterUILayoutGroup(game);
    Pennaro::RegisterUIDropDownItem(game);
    Pennaro::RegisterUIDropDownMenu(game);
    Pennaro::RegisterUIHoverItem(game);
    Pennaro::RegisterUIMultiStateToggleButton(game);
    Pennaro::RegisterUIProgressBar(game);
    // The scroll axis is needed ahead of both the scrollbar and the scrollable area, so it has a
    // call of its own before them.
    Pennaro::RegisterScrollAxis(game);
    Pennaro::RegisterUIScrollbar(game);
    Pennaro::RegisterUIScrollableArea(game);
    Pennaro::RegisterMaskedLogHandler(game);
    Pennaro::RegisterUITextInput(game);
    // The seams to 3-D physics, over the engine's colliders and queries.
    Pennaro::InstallPennaroPhysicsBinding();
}
