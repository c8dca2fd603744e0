/*
 * Shows one immediate-mode window and remembers its state between GUI passes. The first OnGUI pass
 * builds the label, the callback and the starting values; every pass then hands the stored rect
 * and callback to the window call and keeps the rect it returns. DrawWindow is that callback: it
 * draws the contents and carries the player's name from one pass to the next.
 */
#include "Scripts/Game/BoardWindow.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Game/BoardWindowLayout.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr int32_t kWindowID = 1;

TE::Rect ToRect(const GameNames::BoardRect& rect)
{
    return TE::Rect{rect.x, rect.y, rect.width, rect.height};
}

// Hands back a missing texture as null after reporting it. OnGUI calls this only during its setup,
// so a missing image is reported once rather than on every pass.
TE::Texture2D* BuiltinTexture(const char* name)
{
    TE::Texture2D* texture = TE::Resources::GetBuiltinResource<TE::Texture2D>(Tarnix::String::New(name));
    if (TE::Object::op_Equality(texture, nullptr))
    {
        std::printf("BoardWindow: no built-in texture %s\n", name);
        std::fflush(stdout);
    }
    return texture;
}

} // namespace

void BoardWindow::OnGUI()
{
    using namespace GameNames;
    // The callback doubles as the mark that setup has been done. Running this block again would
    // put the window back at its starting rect and empty the name.
    if (m_Function == nullptr)
    {
        Tarnix::Collector::StoreReference(&m_Label, TE::GUIContent::New(Tarnix::String::New("Next"), BuiltinTexture(kBoardLabelImage), nullptr));
        // The method is looked up by its name and its count of one parameter, so both have to
        // match DrawWindow as RegisterBoardWindow binds it; renaming it means changing both
        // strings.
        Tarnix::Collector::StoreReference(&m_Function, Tarnix::Delegate::Create(TE::GUI::WindowFunction::StaticClass(), this,
                                                                                StaticClass()->FindOwnMethod("DrawWindow", 1)));
        m_WindowRect = ToRect(kBoardWindowRect);
        Tarnix::Collector::StoreReference(&m_PlayerName, Tarnix::String::Empty());
    }
    m_WindowRect = TE::GUI::ShowWindow(kWindowID, m_WindowRect, static_cast<TE::GUI::WindowFunction*>(m_Function), Tarnix::String::New("Board"));
}

void BoardWindow::DrawWindow(int32_t)
{
    using namespace GameNames;
    TE::GUISkin* skin = TE::GUI::GetSkin();
    TE::GUI::DrawLabel(ToRect(kBoardLabelRect), m_Label, skin->GetLabel());
    Tarnix::String* name = TE::GUI::EditTextField(ToRect(kBoardNameFieldRect), m_PlayerName);
    // Compares the pointers first, then the text, so a new string object with the same characters
    // writes nothing. The test has to come before the store below, which overwrites the old name:
    // going from "An" to "Ann" writes one line, and the next pass with "Ann" writes none.
    if (name != m_PlayerName && (name == nullptr || !name->Equals(m_PlayerName)))
    {
        std::printf("Player name in frame %d: \"%s\"\n", TE::Time::GetFrameCount(), Tarnix::Utf8Of(name).c_str());
        std::fflush(stdout);
    }
    Tarnix::Collector::StoreReference(&m_PlayerName, name);
    TE::GUI::DrawButton(ToRect(kBoardButtonRect), Tarnix::String::New("Drop"));
}

void RegisterBoardWindow(Tarnix::Image* game)
{
    typedef BoardWindow B;
    Tarnix::ClassBuilder<B>(game, GameNames::kNamespace, GameNames::kBoardWindowClass)
        .Field("m_Label", &B::m_Label)
        .Field("m_Function", &B::m_Function)
        .Field("m_WindowRect", &B::m_WindowRect)
        .Field("m_PlayerName", &B::m_PlayerName)
        .Method("OnGUI", &B::OnGUI)
        .Method("DrawWindow", &B::DrawWindow);
}
} // namespace Game
