// The fader canvas scenes: Game.SceneFader through the player, on a pair of scenes. The first,
// "Level0", shows a camera's clear with a green square drawn by an overlay canvas; its
// Game.SceneFaderProbe makes the loader from a prefab (a root whose child "Overlay" holds a
// second overlay canvas, above the first, with a canvas group and a veil over the whole screen)
// and asks it for loads at listed frames. The second, "Level1", is a camera's clear of another
// colour. Each captured frame is probed at a corner and at the square's middle against the veil
// blended over what lies below it by the alpha the fader's constants give for that frame, and
// the probe's lines (the requests, the loading flag, the progress, the alpha reaching 1 and 0,
// the loader gone, the active scene) must be exactly the expected ones, each in its frame. The
// load itself takes the frames the headless player's deterministic loading gives it (pinned
// below). The scenes:
// - fader: the defaults (0.25 s each) and the scene set in the data; an empty request, and a
//   second one during the fade-in, which is ignored;
// - fader-quick: the fade-in time -1 in the data (0 after the start), the fade-out time 0, a
//   request naming "Level1" over a configured "Nowhere": the first warning, the named scene
//   loaded, the alpha at 1 in the request's frame and at 0 in the activation's;
// - fader-no-canvas: a loader without an overlay: the load starts with the request, and the
//   loader goes after the activation;
// - fader-refused: no scene in the data: an empty request (the second warning), then "Nowhere",
//   which the engine refuses (its error): the overlay stays up, the loader stays loading, and a
//   third request is ignored.

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/SceneFaderProbe.h"
#include "Scripts/Game/Screens/SceneFader.h"
#include "Scripts/Game/UIShape.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using Game::SceneFader;
using Tarnix::Collector;

constexpr int kWidth = 160, kHeight = 120;
constexpr KitTexel kFirstClear = {20, 40, 60, 255};
constexpr KitTexel kSquare = {40, 200, 80, 255};
constexpr KitTexel kSecondClear = {120, 30, 30, 255};
constexpr KitTexel kVeil = {240, 240, 240, 255};
constexpr float kSquareSize = 40;
// The probed pixels: a corner (the clear) and the square's middle.
constexpr int kCornerX = 4, kCornerY = 4, kMiddleX = kWidth / 2, kMiddleY = kHeight / 2;

constexpr char kFirstScene[] = "Level0";
constexpr char kSecondScene[] = "Level1";
constexpr char kMissingScene[] = "Nowhere";
// The headless frame.
constexpr double kFrame = 1.0 / 30.0;
// The headless player's deterministic loading of the second scene: the frames from the load's
// start to the frame whose progress reads 0.9, and from the activation to the frame the new
// scene is active.
constexpr int kReadyFrames = 1;
constexpr int kActivationFrames = 1;
// A completed scene load restarts the frame clock: the next frame does not advance it (its delta
// stays the last frame's), the one after is a nominal frame of 0.02 s.
constexpr int kNominalFrameAfterLoad = 2;
constexpr double kNominalFrame = 0.02;
// Captured frame k shows the engine's frame k + 1.
constexpr int kCaptureLag = 1;
// The frames run after the last expected change.
constexpr int kTrailingFrames = 3;

struct Request
{
    int frame;
    const char* name;
};

struct FaderCase
{
    const char* configured; // sceneName in the scene data (null: none)
    float fadeInTime, fadeOutTime;
    bool overlay;
    std::vector<Request> requests;
    // The request that starts the sequence, and the scene it loads (null: the engine refuses it).
    int startingRequest;
    const char* loaded;
};

const FaderCase kDefaults = {kSecondScene, 0.25f, 0.25f, true, {{3, ""}, {5, ""}}, 0, kSecondScene};
const FaderCase kQuick = {kMissingScene, -1.0f, 0.0f, true, {{3, kSecondScene}}, 0, kSecondScene};
const FaderCase kNoCanvas = {kSecondScene, 0.25f, 0.25f, false, {{3, ""}}, 0, kSecondScene};
const FaderCase kRefused = {nullptr, 0.25f, 0.25f, true, {{3, ""}, {4, kMissingScene}, {30, ""}}, 1, nullptr};

// The frames of the sequence as the fader's constants give them, on headless frames. A frame
// number of 0 never comes.
struct Timeline
{
    int request;    // the request that starts it: the overlay shown, alpha 0 (or 1 without a fade)
    int alphaOne;   // the fade-in's end
    int loadStart;  // after the hold
    int ready;      // the progress read 0.9
    int activation; // activationDelay after it: the fade-out starts
    int sceneChange;
    int alphaZero; // the fade-out's end: the loader destroyed 0.01 s later
    int gone;
    int last; // the run's last frame
};

// Frames from a start until `seconds` of whole frames: the first with elapsed >= seconds (or >
// with `beyond`), on frames of 1/30 s. The scenes' times keep clear of frame boundaries.
int FramesFor(double seconds, bool beyond)
{
    const double frames = seconds / kFrame;
    return beyond ? int(std::floor(frames)) + 1 : int(std::ceil(frames));
}

// The delta time scripts read in engine frame n.
double DeltaOf(const Timeline& t, int n)
{
    return t.sceneChange != 0 && n == t.sceneChange + kNominalFrameAfterLoad ? kNominalFrame : kFrame;
}

Timeline TimelineOf(const FaderCase& c)
{
    Timeline t{};
    t.request = c.requests[c.startingRequest].frame;
    const float fadeIn = std::max(c.fadeInTime, 0.0f), fadeOut = std::max(c.fadeOutTime, 0.0f);
    // The fade-in ends at the first step whose progress is past 1 (fadeInTime by frames of
    // 1/30 s); the hold ends at the first frame it has lasted overlayHoldSeconds.
    t.alphaOne = c.overlay ? t.request + (fadeIn > 0 ? FramesFor(fadeIn, true) : 0) : 0;
    t.loadStart = c.overlay ? t.alphaOne + FramesFor(SceneFader::kDefaultSeconds, false) : t.request;
    if (c.loaded == nullptr)
    {
        t.last = std::max(t.loadStart, c.requests.back().frame) + kTrailingFrames;
        return t;
    }
    t.ready = t.loadStart + kReadyFrames;
    t.activation = t.ready + FramesFor(SceneFader::kDefaultSeconds, false);
    t.sceneChange = t.activation + kActivationFrames;
    // The fade-out ends at the first step whose progress reaches 1, on the frames' deltas.
    t.alphaZero = t.activation;
    for (double progress = 0; c.overlay && fadeOut > 0 && progress < 1;)
        progress += DeltaOf(t, t.alphaZero++) / fadeOut;
    t.gone = (c.overlay ? t.alphaZero : t.activation) + 1;
    t.last = std::max(t.gone, t.sceneChange) + kTrailingFrames;
    return t;
}

// The overlay's alpha in engine frame n: -1 while it is not drawn.
float AlphaAt(const FaderCase& c, const Timeline& t, int n)
{
    if (!c.overlay || n < t.request)
        return -1.0f;
    const float fadeIn = std::max(c.fadeInTime, 0.0f), fadeOut = std::max(c.fadeOutTime, 0.0f);
    if (n < t.alphaOne)
        return float((n - t.request) * kFrame / fadeIn);
    if (c.loaded == nullptr || n < t.activation)
        return 1.0f;
    if (n < t.alphaZero)
    {
        double progress = 0;
        for (int frame = t.activation; frame < n; ++frame)
            progress += DeltaOf(t, frame) / fadeOut;
        return float(1.0 - progress);
    }
    return n < t.gone ? 0.0f : -1.0f;
}

std::string Line(int frame, const std::string& what)
{
    return "fader " + std::to_string(frame) + ": " + what;
}

std::string Seconds(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::vector<std::string> LinesOf(const FaderCase& c)
{
    const Timeline t = TimelineOf(c);
    const std::string fades = ", fade in " + Seconds(std::max(c.fadeInTime, 0.0f)) + " out " + Seconds(std::max(c.fadeOutTime, 0.0f));
    const std::string started = c.requests[c.startingRequest].name[0] != 0 ? c.requests[c.startingRequest].name : c.configured;
    // Each frame's lines in the probe's order: requests (Update), then the loading flag, the
    // progress, the alpha, the loader gone, the scene.
    std::vector<std::string> lines;
    for (int n = 1; n <= t.last; ++n)
    {
        for (const Request& request : c.requests)
            if (request.frame == n)
                lines.push_back(Line(n, std::string("request \"") + request.name + "\"" + fades));
        if (n == t.request)
            lines.push_back(Line(n, "loading " + started));
        if (n == 1)
            lines.push_back(Line(n, "progress -1"));
        if (c.loaded != nullptr && n == t.loadStart && t.ready > t.loadStart)
            lines.push_back(Line(n, "progress below 0.9"));
        if (c.loaded != nullptr && n == t.ready)
            lines.push_back(Line(n, "progress 0.9"));
        if (c.loaded != nullptr && n == t.activation)
            lines.push_back(Line(n, "progress -1"));
        if (c.overlay && n == t.alphaOne)
            lines.push_back(Line(n, "alpha 1"));
        if (c.overlay && c.loaded != nullptr && n == t.alphaZero)
            lines.push_back(Line(n, "alpha 0"));
        if (c.loaded != nullptr && n == t.gone)
            lines.push_back(Line(n, "loader gone"));
        if (n == 1)
            lines.push_back(Line(n, std::string("scene ") + kFirstScene));
        if (c.loaded != nullptr && n == t.sceneChange)
            lines.push_back(Line(n, std::string("scene ") + c.loaded));
    }
    if (c.loaded == nullptr)
        lines.push_back(Line(t.last, "report: loading 1, progress -1, overlay shown, alpha 1, loader alive"));
    return lines;
}

// The veil drawn over below at the group's alpha, blended by its source alpha: the frame's
// alpha channel takes the same factors, so it holds alpha * alpha over below's.
KitTexel Blend(KitTexel veil, KitTexel below, float alpha)
{
    auto channel = [alpha](float a, uint8_t b) { return uint8_t(std::lround(a * alpha + b * (1.0f - alpha))); };
    return {channel(veil.r, below.r), channel(veil.g, below.g), channel(veil.b, below.b), channel(veil.a * alpha, below.a)};
}

std::vector<KitProbe> ProbesOf(const FaderCase& c)
{
    const Timeline t = TimelineOf(c);
    std::vector<KitProbe> probes;
    for (int frame = 1; frame + kCaptureLag <= t.last; ++frame)
    {
        const int n = frame + kCaptureLag;
        const bool second = c.loaded != nullptr && n >= t.sceneChange;
        const float alpha = AlphaAt(c, t, n);
        const std::string when = " in engine frame " + std::to_string(n) + (alpha >= 0 ? ", the veil at alpha " + Seconds(alpha) : ", no veil");
        const KitTexel corner = second ? kSecondClear : kFirstClear, middle = second ? kSecondClear : kSquare;
        const KitTexel cornerShown = alpha >= 0 ? Blend(kVeil, corner, alpha) : corner;
        const KitTexel middleShown = alpha >= 0 ? Blend(kVeil, middle, alpha) : middle;
        probes.push_back({frame, kCornerX, kCornerY, cornerShown.r, cornerShown.g, cornerShown.b, cornerShown.a, 2, "the corner" + when});
        probes.push_back({frame, kMiddleX, kMiddleY, middleShown.r, middleShown.g, middleShown.b, middleShown.a, 2, "the square's middle" + when});
    }
    return probes;
}

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

bool AddCamera(KitSceneBuilder& builder, KitTexel clear)
{
    TE::GameObject* object = builder.AddGameObject("Camera", Vector3f(0, 0, -10), {"Camera"});
    auto* camera = static_cast<::Camera*>(static_cast<::GameObject*>(object->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    if (camera == nullptr)
        return false;
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kHeight * 0.5f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, 1.0f));
    return true;
}

// An overlay canvas on the object, drawn in sorting order `order`.
bool AddOverlayCanvas(TE::GameObject* object, int16_t order)
{
    UI::CanvasStoredValues overlay;
    overlay.renderMode = UI::kScreenSpaceOverlay;
    overlay.sortingOrder = order;
    return AddCanvas(*static_cast<::GameObject*>(object->m_CachedPtr), overlay) != nullptr;
}

// A shape of the colour under parent (a canvas): its size centred on it, or stretched over it
// when width is 0.
bool AddShape(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, KitTexel color, float width, float height)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(0, 0, 0), {}, parent);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto* rect = dynamic_cast<UI::RectTransform*>(native.GetTransformPtr());
    if (rect == nullptr || AddCanvasRenderer(native, false) == nullptr)
        return false;
    if (width == 0)
    {
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetSizeDelta(Vector2f(0, 0));
    }
    else
        rect->SetSizeDelta(Vector2f(width, height));
    auto* shape = builder.AddScript<Game::UIShape>(object);
    if (shape == nullptr)
        return false;
    shape->m_Color = ColorOf(color);
    return true;
}

// The loader's prefab: the fader on its root and, with an overlay, the canvas above the scene's
// with its group and the veil.
TE::GameObject* AddLoader(KitSceneBuilder& builder, const FaderCase& c, std::string& error)
{
    TE::GameObject* root = builder.AddPrefab("Loader");
    auto* fader = builder.AddScript<SceneFader>(root);
    if (fader == nullptr)
    {
        error = "the fader could not be added";
        return nullptr;
    }
    Collector::StoreReference(&fader->sceneName, c.configured != nullptr ? Tarnix::String::New(c.configured) : nullptr);
    fader->fadeInTime = c.fadeInTime;
    fader->fadeOutTime = c.fadeOutTime;
    if (!c.overlay)
        return root;
    TE::GameObject* overlay = builder.AddGameObject("Overlay", Vector3f(0, 0, 0), {}, root);
    if (!AddOverlayCanvas(overlay, 1) || AddCanvasGroup(*static_cast<::GameObject*>(overlay->m_CachedPtr), CanvasGroupStoredValues{}) == nullptr ||
        !AddShape(builder, "Veil", overlay, kVeil, 0, 0))
    {
        error = "the loader's overlay could not be made";
        return nullptr;
    }
    return root;
}

template<class T>
Tarnix::ArrayOf<T>* MakeArray(const std::vector<T>& values)
{
    auto* array = Tarnix::ArrayOf<T>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        if constexpr (std::is_pointer_v<T>)
            Collector::StoreReference(&(*array)[int32_t(i)], values[i]);
        else
            (*array)[int32_t(i)] = values[i];
    return array;
}

bool WriteFirst(KitSceneBuilder& builder, const FaderCase& c, std::string& error)
{
    TE::GameObject* content = AddCamera(builder, kFirstClear) ? builder.AddGameObject("Content", Vector3f(0, 0, 0)) : nullptr;
    if (content == nullptr || !AddOverlayCanvas(content, 0) || !AddShape(builder, "Square", content, kSquare, kSquareSize, kSquareSize))
    {
        error = "the first scene's camera and square could not be made";
        return false;
    }
    TE::GameObject* loader = AddLoader(builder, c, error);
    auto* probe = loader != nullptr ? builder.AddScript<Game::SceneFaderProbe>(builder.AddGameObject("Probe", Vector3f(0, 0, 0))) : nullptr;
    if (probe == nullptr)
    {
        error = error.empty() ? "the probe could not be added" : error;
        return false;
    }
    std::vector<int32_t> frames;
    std::vector<Tarnix::String*> names;
    for (const Request& request : c.requests)
    {
        frames.push_back(request.frame);
        names.push_back(Tarnix::String::New(request.name));
    }
    Collector::StoreReference(&probe->loaderPrefab, loader);
    Collector::StoreReference(&probe->requestFrames, MakeArray(frames));
    Collector::StoreReference(&probe->requestNames, MakeArray(names));
    probe->reportFrame = c.loaded == nullptr ? TimelineOf(c).last : 0;
    return true;
}

bool WriteSecond(KitSceneBuilder& builder, std::string& error)
{
    if (AddCamera(builder, kSecondClear))
        return true;
    error = "the second scene's camera could not be made";
    return false;
}

// The engine's error for a scene outside the build list, its first line.
const std::string kRefusedLoad = std::string("Scene '") + kMissingScene +
                                 "' couldn't be loaded because it has not been added to the build settings or the RoruzEzizud has not been loaded.";
} // namespace


extern const KitScene kFaderScene = {
    "fader", "a loader with the default times fading its overlay over the first scene, loading the second, fading out there and going; a second request ignored",
    TimelineOf(kDefaults).last, kWidth, kHeight, [](KitSceneBuilder& builder, std::string& error) { return WriteFirst(builder, kDefaults, error); },
    [] { return ProbesOf(kDefaults); }, LinesOf(kDefaults), nullptr, false, true, nullptr, "fader ", nullptr, &WriteSecond,
};

extern const KitScene kFaderQuickScene = {
    "fader-quick", "a loader without fade times (-1 clamped to 0) whose request names the second scene over the configured one: one warning, the overlay at once",
    TimelineOf(kQuick).last, kWidth, kHeight, [](KitSceneBuilder& builder, std::string& error) { return WriteFirst(builder, kQuick, error); },
    [] { return ProbesOf(kQuick); }, LinesOf(kQuick), nullptr, false, true, nullptr, "fader ", nullptr, &WriteSecond, {SceneFader::kOverrideWarning},
};

extern const KitScene kFaderNoCanvasScene = {
    "fader-no-canvas", "a loader without an overlay: the load starts with the request, the loader goes after the activation",
    TimelineOf(kNoCanvas).last, kWidth, kHeight, [](KitSceneBuilder& builder, std::string& error) { return WriteFirst(builder, kNoCanvas, error); },
    [] { return ProbesOf(kNoCanvas); }, LinesOf(kNoCanvas), nullptr, false, true, nullptr, "fader ", nullptr, &WriteSecond,
};

extern const KitScene kFaderRefusedScene = {
    "fader-refused", "a loader asked for no scene (a warning), then for one the engine refuses (its error): the overlay stays up and a later request is ignored",
    TimelineOf(kRefused).last, kWidth, kHeight, [](KitSceneBuilder& builder, std::string& error) { return WriteFirst(builder, kRefused, error); },
    [] { return ProbesOf(kRefused); }, LinesOf(kRefused), nullptr, false, true, nullptr, "fader ", nullptr, nullptr, {SceneFader::kNoSceneWarning, kRefusedLoad},
};
