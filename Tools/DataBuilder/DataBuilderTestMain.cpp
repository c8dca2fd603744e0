// The data builder's tests run inside the engine's start-up order with the core types, the
// global managers (audio settings included), the built-in skin's script asset host, the grid and shaders they write, the textures and
// render textures they draw, the sprites and atlases they write, the built-in font and the grid's notice
// recorder.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Grid/GridModule.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/Grid/Public/GridTestTypes.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/UI/UIModule.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterInputTypes();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
        AnimatorOverrideController::RegisterClass();
        Avatar::RegisterClass();
        Animator::RegisterClass();
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterShaderTypes();
        RegisterGridTypes();
        RegisterTilemapTypes();
        RegisterGridTestTypes();
        RegisterPhysicsTypes();
        RegisterPhysics2DTypes();
        RegisterRendererTypes();
        RegisterParticleSystemTypes();
        RegisterAudioTypes();
        RegisterTextRenderingTypes();
        RegisterCameraTypes();
        RegisterUITypes();
        RegisterTextureClasses();
        Mesh::RegisterClass();
        Sprite::RegisterClass();
        SpriteAtlas::RegisterClass();
    }, [] {
        // Clips built from their curves bind them as the animation module's start-up lets them.
        orvane::InitHumanoidBindingNames();
        GenericAnimationBindingCache::Create();
    }, [] {
        GenericAnimationBindingCache::Destroy();
        orvane::ReleaseHumanoidBindingNames();
    });
}
