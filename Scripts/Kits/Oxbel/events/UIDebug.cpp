/*
 * Collects text lines in a static list and draws them as shadowed labels, below optional rows
 * about the input state. The Log overload for values and LogLines both end in Log(String), which
 * trims the list, adds the line and makes sure an overlay object exists; that object's OnGUI draws
 * the list. Because the list and the switch are static, they outlast the object, and the next
 * logged line replaces one that was destroyed.
 */
#include "Scripts/Kits/Oxbel/events/UIDebug.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr int32_t kMaxLines = 21;
constexpr const char* kObjectName = "_Oxbel Debug";
// Removed from the paths shown: what instantiation appends to names.
constexpr const char* kPathMarker = "(Clone)";

// Null gives an empty string, so callers can append the result without a test. The length is
// passed explicitly, so a zero character inside the text doesn't cut it short.
std::u16string Units(Tarnix::String* text)
{
    return text != nullptr ? std::u16string(text->GetChars(), size_t(text->GetLength())) : std::u16string();
}

// With no live object only the prefix is shown, as in "Hover: ".
Tarnix::String* Path(const char* prefix, TE::GameObject* go)
{
    std::u16string path = Units(IsLive(go) ? OxbelTools::GetHierarchyPath(go) : nullptr);
    const std::u16string marker(kPathMarker, kPathMarker + std::char_traits<char>::length(kPathMarker));
    // Each search resumes where the last marker was cut out, so repeated markers go too:
    // "Row(Clone)(Clone)" becomes "Row".
    for (size_t at = path.find(marker); at != std::u16string::npos; at = path.find(marker, at))
        path.erase(at, marker.size());
    std::u16string line(prefix, prefix + std::char_traits<char>::length(prefix));
    line += path;
    return Tarnix::String::NewUtf16(line.data(), int32_t(line.size()));
}

// Draws black, then white one unit up and left on top, and moves r to the next row for the caller.
// From (5, 5) the white text is at (4, 4) and r ends at (5, 22), so rows are 17 apart.
void ShadowedLine(TE::Rect& r, Tarnix::String* text)
{
    TE::GUI::SetColor(TE::Color{0, 0, 0, 1});
    TE::GUI::DrawLabel(r, text);
    r.x -= 1.0f;
    r.y -= 1.0f;
    TE::GUI::SetColor(TE::Color{1, 1, 1, 1});
    TE::GUI::DrawLabel(r, text);
    r.y += 18.0f;
    r.x += 1.0f;
}

const char* SchemeName(InputScheme scheme)
{
    switch (scheme)
    {
    case InputScheme::Mouse: return "Mouse";
    case InputScheme::Touch: return "Touch";
    default: return "Controller";
    }
}
} // namespace

// Switching off leaves the overlay object in place, since it still draws the logged lines; OnGUI
// just leaves out the input rows.
void UIDebug::SetDebugRaycast(bool value)
{
    debugRaycast = value;
    if (value && TE::Application::GetIsPlaying())
        CreateInstance();
}

void UIDebug::CreateInstance()
{
    // The test is for a live object, not just a non-null pointer, so a destroyed overlay is
    // replaced.
    if (IsLive(instance))
        return;
    auto* go = TE::GameObject::New(Tarnix::String::New(kObjectName));
    Collector::StoreReference(&instance, go->AddComponent<UIDebug>());
    TE::Object::DontDestroyOnLoad(go);
}

void UIDebug::Log(Tarnix::String* text)
{
    if (!TE::Application::GetIsPlaying())
    {
        TE::Debug::Log(text);
        return;
    }
    // The list normally comes from the type initializer; this covers a call made before that has
    // run.
    if (lines == nullptr)
        Cctor();
    // Trimming comes before adding: at 21 lines the oldest is removed and the new one makes 21
    // again.
    if (lines->Count() > kMaxLines - 1)
        lines->RemoveAt(0);
    lines->Add(text);
    CreateInstance();
}

// A null value adds nothing between its separators: x, null and 7 give "x, , 7". A null or empty
// array logs one empty line.
void UIDebug::Log(Tarnix::ArrayOf<Tarnix::Object*>* values)
{
    std::u16string text;
    for (int32_t i = 0; values != nullptr && i < values->GetLength(); ++i)
    {
        if (i > 0)
            text += u", ";
        Tarnix::Object* value = (*values)[i];
        text += Units(value != nullptr ? value->ToString() : nullptr);
    }
    Log(Tarnix::String::NewUtf16(text.data(), int32_t(text.size())));
}

// Null or empty text logs nothing, but a trailing line feed does count: "a\n" logs "a" and then an
// empty line.
void UIDebug::LogLines(Tarnix::String* text)
{
    if (text == nullptr || text->GetLength() == 0)
        return;
    const std::u16string all = Units(text);
    size_t start = 0;
    for (;;)
    {
        const size_t end = all.find(u'\n', start);
        const std::u16string piece = all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        Log(Tarnix::String::NewUtf16(piece.data(), int32_t(piece.size())));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
}

// Empties the list but keeps it and the overlay object for later lines.
void UIDebug::Clear()
{
    if (lines != nullptr)
        lines->Clear();
}

// Only x and y of the extents matter. Centre (0, 0, 5) with extents (2, 1, 3) gives a rectangle
// from (-2, -1) to (2, 1), with all four edges at z 5.
void UIDebug::DrawBounds(TE::Bounds bounds)
{
    const TE::Vector3 c = bounds.center;
    const TE::Vector3 lo = c - bounds.extents;
    const TE::Vector3 hi = c + bounds.extents;
    const TE::Color red{1, 0, 0, 1};
    TE::Debug::DrawLine(TE::Vector3{lo.x, lo.y, c.z}, TE::Vector3{hi.x, lo.y, c.z}, red);
    TE::Debug::DrawLine(TE::Vector3{lo.x, lo.y, c.z}, TE::Vector3{lo.x, hi.y, c.z}, red);
    TE::Debug::DrawLine(TE::Vector3{hi.x, lo.y, c.z}, TE::Vector3{hi.x, hi.y, c.z}, red);
    TE::Debug::DrawLine(TE::Vector3{lo.x, hi.y, c.z}, TE::Vector3{hi.x, hi.y, c.z}, red);
}

// ShadowedLine advances the one rectangle, so the order of the calls is the order on screen. With
// the five input rows shown, the logged lines start at y 90, otherwise at y 5.
void UIDebug::OnGUI()
{
    TE::Rect r{5, 5, 1000, 22};
    if (debugRaycast)
    {
        const std::string scheme = std::string("Scheme: ") + SchemeName(UICamera::GetCurrentScheme());
        ShadowedLine(r, Tarnix::String::New(scheme.c_str()));
        ShadowedLine(r, Path("Hover: ", UICamera::GetHoveredObject()));
        ShadowedLine(r, Path("Selection: ", UICamera::GetSelectedObject()));
        ShadowedLine(r, Path("Controller: ", UICamera::GetControllerFocus()));
        std::string count = "Active events: " + std::to_string(UICamera::CountInputSources());
        if (UICamera::GetControllerSuspended())
            count += ", disabled controller";
        if (UICamera::controllerInputBlocked)
            count += ", blocked controller";
        if (UICamera::GetInputFocused())
            count += ", input focus";
        ShadowedLine(r, Tarnix::String::New(count.c_str()));
    }
    // The list may not exist yet, as the object can be made by the raycast switch before anything
    // is logged.
    for (int32_t i = 0; lines != nullptr && i < lines->Count(); ++i)
        ShadowedLine(r, (*lines)[i]);
}

void UIDebug::Cctor()
{
    Collector::StoreReference(&lines, Tarnix::List<Tarnix::String*>::New());
}

void RegisterUIDebug(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIDebug;
    // Log is registered twice; the signature given to RH::Static selects the overload.
    ClassBuilder<Self>(game, "", "UIDebug")
        .StaticField("debugRaycast", &Self::debugRaycast, RH::kPrivateStatic)
        .StaticField("lines", &Self::lines, RH::kPrivateStatic)
        .StaticField("instance", &Self::instance, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Method("get_debugRaycast", &Self::GetDebugRaycast, RH::kAccessor)
        .Method("set_debugRaycast", &Self::SetDebugRaycast, RH::kAccessor)
        .Method("CreateInstance", &Self::CreateInstance)
        .Method("Log", RH::Static<void(Tarnix::String*)>(&Self::Log))
        .Method("Log", RH::Static<void(Tarnix::ArrayOf<Tarnix::Object*>*)>(&Self::Log))
        .Method("LogLines", &Self::LogLines)
        .Method("Clear", &Self::Clear)
        .Method("DrawBounds", &Self::DrawBounds)
        .Method("OnGUI", &Self::OnGUI, MethodAttributes::Private);
}
} // namespace Oxbel
