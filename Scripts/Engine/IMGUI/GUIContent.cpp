/*
 * Builds and edits the text, image and tooltip held by a GUIContent, keeps four shared instances
 * and reads the clip rectangle through an internal call. The other constructors end in the
 * three-argument Ctor, which stores the references through the collector. EnsureStatics makes the
 * shared instances, and each static method that touches them calls it first. TempContent hands out
 * the same instance again and again, so a caller that wants to keep the values must take a Copy.
 */
#include "Scripts/Engine/IMGUI/GUIContent.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

#include <new>

namespace TrelmEngine
{
namespace GUIContentCallSites
{
Tarnix::InternalCallSite<void(Rect*)> s_GetVisibleRect("TrelmEngine.GUIClip::get_visibleRect_Injected(TrelmEngine.Rect&)");

// The four shared contents, made together on first use (the class initialiser's order).
void EnsureStatics()
{
    // s_None is stored last, so a non-null value means that all four exist. If an allocation
    // throws part way, s_None stays null and the next call makes the set again.
    if (GUIContent::s_None != nullptr)
        return;
    Tarnix::Collector::StoreReference(&GUIContent::s_Text, GUIContent::New());
    Tarnix::Collector::StoreReference(&GUIContent::s_Image, GUIContent::New());
    Tarnix::Collector::StoreReference(&GUIContent::s_TextImage, GUIContent::New());
    Tarnix::Collector::StoreReference(&GUIContent::s_None, GUIContent::New(Tarnix::String::Empty(), nullptr, Tarnix::String::Empty()));
}
} // namespace GUIContentCallSites

void GUIContent::Ctor()
{
    Ctor(Tarnix::String::Empty(), nullptr, Tarnix::String::Empty());
}

void GUIContent::Ctor(Tarnix::String* text)
{
    Ctor(text, nullptr, Tarnix::String::Empty());
}

void GUIContent::Ctor(Tarnix::String* text, Texture* image, Tarnix::String* tooltip)
{
    Tarnix::Collector::StoreReference(&m_Text, text);
    Tarnix::Collector::StoreReference(&m_Image, image);
    Tarnix::Collector::StoreReference(&m_Tooltip, tooltip);
}

void GUIContent::Ctor(GUIContent* source)
{
    // Tested here because the next call reads three fields of the source; Copy relies on this and
    // has no check of its own.
    if (source == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    Ctor(source->m_Text, source->m_Image, source->m_Tooltip);
}

GUIContent* GUIContent::New()
{
    return New(Tarnix::String::Empty(), nullptr, Tarnix::String::Empty());
}

GUIContent* GUIContent::New(Tarnix::String* text, Texture* image, Tarnix::String* tooltip)
{
    auto* content = static_cast<GUIContent*>(StaticClass()->NewObject());
    if (content == nullptr)
        throw std::bad_alloc();
    content->Ctor(text, image, tooltip);
    return content;
}

GUIContent* GUIContent::Copy(GUIContent* source)
{
    auto* content = static_cast<GUIContent*>(StaticClass()->NewObject());
    if (content == nullptr)
        throw std::bad_alloc();
    // Takes over the three references, not the string or texture behind them. Later setter calls
    // on the source leave the copy as it was.
    content->Ctor(source);
    return content;
}

void GUIContent::SetText(Tarnix::String* text) { Tarnix::Collector::StoreReference(&m_Text, text); }
void GUIContent::SetImage(Texture* image) { Tarnix::Collector::StoreReference(&m_Image, image); }
void GUIContent::SetTooltip(Tarnix::String* tooltip) { Tarnix::Collector::StoreReference(&m_Tooltip, tooltip); }

GUIContent* GUIContent::TempContent(Tarnix::String* text)
{
    GUIContentCallSites::EnsureStatics();
    s_Text->SetText(text);
    // Reset on each call so that a tooltip set earlier on the shared object does not appear with
    // the new text. After TempContent("A") and TempContent("B") both results are the same object,
    // with the text "B".
    s_Text->SetTooltip(Tarnix::String::Empty());
    return s_Text;
}

void GUIContent::ClearTempContents()
{
    GUIContentCallSites::EnsureStatics();
    // The shared objects outlive this call, so clearing their text and image drops references that
    // would otherwise keep a string or texture alive.
    s_Text->SetText(nullptr);
    s_Text->SetTooltip(Tarnix::String::Empty());
    s_Image->SetImage(nullptr);
    s_Image->SetTooltip(Tarnix::String::Empty());
    s_TextImage->SetText(nullptr);
    s_TextImage->SetImage(nullptr);
}

GUIContent* GUIContent::GetNone()
{
    GUIContentCallSites::EnsureStatics();
    return s_None;
}

Rect GUIClip::GetVisibleRect()
{
    // The call site writes its result through the pointer, so the rectangle is made here and
    // returned by value.
    Rect rect{};
    GUIContentCallSites::s_GetVisibleRect(&rect);
    return rect;
}

void RegisterGUIContent(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUIContent C;
    // The quoted names are what the runtime sees, separate from the C++ ones: s_None is published
    // as "none". Member picks one Ctor overload by its signature.
    ClassBuilder<C>(module, "TrelmEngine", "GUIContent", TypeAttributes::Public)
        .Field("m_Text", &C::m_Text, FieldAttributes::Private)
        .FieldAs("m_Image", &C::m_Image, GetClassType(Texture::StaticClass()), FieldAttributes::Private)
        .Field("m_Tooltip", &C::m_Tooltip, FieldAttributes::Private)
        .StaticField("s_Text", &C::s_Text, kPrivateStatic)
        .StaticField("s_Image", &C::s_Image, kPrivateStatic)
        .StaticField("s_TextImage", &C::s_TextImage, kPrivateStatic)
        .StaticField("none", &C::s_None, FieldAttributes::Public | FieldAttributes::Static)
        .Method(".ctor", Member<C, void()>(&C::Ctor), kConstructor)
        .Method(".ctor", Member<C, void(String*)>(&C::Ctor), kConstructor)
        .Method(".ctor", Member<C, void(String*, Texture*, String*)>(&C::Ctor), kConstructor)
        .Method(".ctor", Member<C, void(C*)>(&C::Ctor), kConstructor)
        .Method("get_text", &C::GetText, kAccessor)
        .Method("set_text", &C::SetText, kAccessor)
        .Method("set_image", &C::SetImage, kAccessor)
        .Method("get_tooltip", &C::GetTooltip, kAccessor)
        .Method("set_tooltip", &C::SetTooltip, kAccessor)
        .Method("TempContent", Static<C*(String*)>(&C::TempContent), kInternal)
        .Method("ClearTempContents", &C::ClearTempContents, kInternal);
    ClassBuilder<GUIClip>(module, "TrelmEngine", "GUIClip", kStaticClass).Method("get_visibleRect", &GUIClip::GetVisibleRect, kAccessor);
}
} // namespace TrelmEngine
