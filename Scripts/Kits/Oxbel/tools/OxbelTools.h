#pragma once
// OxbelTools: the kit's static helpers. Here: the captions of key codes, both ways, and the keys
// the event camera scans when any key goes down (OxbelToolsKeys.cpp); the screen size, a
// camera's side midpoints and corners at a depth, and rounded vectors (OxbelToolsScreen.cpp).
// Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
class Transform;
} // namespace TrelmEngine

namespace Oxbel
{
class OxbelTools : public Tarnix::Object
{
    TARNIX_CLASS(OxbelTools, Tarnix::Object)
public:
    // The key's caption ("/" for the slash key, a backslash for the backslash key); none for a
    // code without one.
    static Tarnix::String* GetKeyCaption(int32_t keyCode);
    // The code whose caption is exactly the text (ordinal, case-sensitive); the pause and colon
    // keys answer to second captions of their own. 0 for none, an empty text or no match.
    static int32_t KeyCodeFromCaption(Tarnix::String* caption);

    static TrelmEngine::Vector2 GetScreenSize();
    // The camera's left, top, right and bottom side midpoints at the depth (the middle of its
    // clip range when not given), in world space or the reference transform's. An orthographic
    // camera's sides shift by one pixel's worth where the screen's width or height is odd.
    // Answers the one shared array, which the next GetSides or GetWorldCorners overwrites.
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, float depth);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, TrelmEngine::Transform* relativeTo);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, float depth, TrelmEngine::Transform* relativeTo);
    // The bottom-left, top-left, top-right and bottom-right corners, likewise.
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, float depth);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, TrelmEngine::Transform* relativeTo);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, float depth,
                                                                   TrelmEngine::Transform* relativeTo);
    // Each component rounded, halves to even.
    static TrelmEngine::Vector3 RoundVector(TrelmEngine::Vector3 value);

    static void Cctor();
    static void FillKeys();
    // The scan list: every captioned key but the three lock keys, whose held state is a toggle.
    static inline Tarnix::ArrayOf<int32_t>* keys = nullptr;
    // What GetSides and GetWorldCorners answer.
    static inline Tarnix::ArrayOf<TrelmEngine::Vector3>* sharedPoints = nullptr;
};

void RegisterOxbelTools(Tarnix::Image* game);
} // namespace Oxbel
