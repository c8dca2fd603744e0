/*
 * Works out two numbers, a scale factor and a reference pixels per unit, and hands them to the
 * canvas on the same object. OnEnable finds that canvas and runs Handle, and Update runs Handle
 * again; Handle picks one branch by render mode, then by scale mode. Those branches and OnDisable
 * end in the same two writers, which compare with the m_Prev fields and skip a repeat. The m_Prev
 * fields hold what this component last wrote, which may differ from what the canvas shows. The
 * property setters only store, so a change reaches the canvas at the next Handle.
 */
#include "Scripts/Engine/UI/CanvasScaler.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UIModule/Canvas.h"

#include <algorithm>
#include <cmath>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
constexpr float kTinyResolution = 0.00001f;

// Keeps a component usable as a divisor, since HandleScaleWithScreen divides the screen size by
// both. The bounds are exclusive: -0.000001 becomes -0.00001, while 0.00001 itself passes through
// unchanged.
float AwayFromZero(float component)
{
    // Negative zero compares equal to zero, so it takes the positive value.
    if (component > -kTinyResolution && component < kTinyResolution)
        return component >= 0.0f ? kTinyResolution : -kTinyResolution;
    return component;
}

// Units of the physical unit in one inch; values past the last unit count as inches.
float UnitsPerInch(PhysicalUnit unit)
{
    switch (unit)
    {
        case PhysicalUnit::Centimeters:
            return 2.54f;
        case PhysicalUnit::Millimeters:
            return 25.4f;
        case PhysicalUnit::Points:
            return 72.0f;
        case PhysicalUnit::Picas:
            return 6.0f;
        // Inches has no case of its own and gets its 1 here.
        default:
            return 1.0f;
    }
}
} // namespace

// Sets the defaults that are not zero. The scale mode is not among them, and the fixed-size test
// relies on it starting as FixedPixelSize, which is 0.
void CanvasScaler::Ctor()
{
    m_ReferencePixelsPerUnit = 100.0f;
    m_ScaleFactor = 1.0f;
    m_ReferenceResolution = {800.0f, 600.0f};
    m_PhysicalUnit = PhysicalUnit::Points;
    m_FallbackScreenDPI = 96.0f;
    m_DefaultSpriteDPI = 96.0f;
    m_DynamicPixelsPerUnit = 1.0f;
    // The same pair that OnDisable writes. Until something else is computed, 1 and 100 count as
    // already written and the canvas is left as it is.
    m_PrevScaleFactor = 1.0f;
    m_PrevReferencePixelsPerUnit = 100.0f;
}

void CanvasScaler::SetScaleFactor(float value)
{
    // The comparison is false for a NaN, so a NaN also ends as 0.01.
    m_ScaleFactor = std::max(0.01f, value);
}

void CanvasScaler::SetReferenceResolution(TE::Vector2 value)
{
    m_ReferenceResolution = {AwayFromZero(value.x), AwayFromZero(value.y)};
}

void CanvasScaler::SetDefaultSpriteDPI(float value)
{
    // HandleFixedPhysicalSize divides by this value; the lower bound keeps the quotient finite and
    // positive for ordinary inputs.
    m_DefaultSpriteDPI = std::max(1.0f, value);
}

void CanvasScaler::OnEnable()
{
    CanvasBehaviour::OnEnable();
    // Has to come before Handle, which returns at once without a live canvas. The reference is
    // stored through the collector, not by plain assignment.
    Tarnix::Collector::Store(&m_Canvas, GetComponent<TE::Canvas>());
    Handle();
}

// Resets through the change-only writers, so a value that is already the last one written is not
// sent again. The m_Prev fields then hold 1 and 100, and the next enable compares against those. A
// nested canvas that was never written stays untouched for the same reason.
void CanvasScaler::OnDisable()
{
    SetCanvasScaleFactor(1.0f);
    SetCanvasReferencePixelsPerUnit(100.0f);
    CanvasBehaviour::OnDisable();
}

void CanvasScaler::Handle()
{
    // The live check comes first because the root check dereferences the canvas.
    if (!IsAlive(m_Canvas) || !m_Canvas->GetIsRootCanvas())
        return;
    // Tested before the scale mode, so a world canvas ignores that mode altogether.
    if (m_Canvas->GetRenderMode() == TE::RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
        case CanvasScaleMode::FixedPixelSize:
            HandleFixedPixelSize();
            break;
        case CanvasScaleMode::ScaleWithScreen:
            HandleScaleWithScreen();
            break;
        case CanvasScaleMode::FixedPhysicalSize:
            HandleFixedPhysicalSize();
            break;
        // An unknown mode writes nothing and the canvas keeps its last values.
        default:
            break;
    }
}

// m_ScaleFactor plays no part here: with a dynamic value of 4 and a scale factor of 9, the canvas
// gets 4.
void CanvasScaler::HandleWorldCanvas()
{
    SetCanvasScaleFactor(m_DynamicPixelsPerUnit);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleFixedPixelSize()
{
    SetCanvasScaleFactor(m_ScaleFactor);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreen()
{
    // Only display 0 exists here, so a canvas's display is the screen.
    const float width = static_cast<float>(TE::Screen::GetWidth());
    const float height = static_cast<float>(TE::Screen::GetHeight());
    // Ratios of actual to reference size: a 1600 x 600 screen against 800 x 600 gives 2 by width
    // and 1 by height.
    const float byWidth = width / m_ReferenceResolution.x;
    const float byHeight = height / m_ReferenceResolution.y;
    float scale = 0.0f;
    switch (m_ScreenMatchMode)
    {
        case ScreenMatch::BlendWidthHeight:
            // Blends the logarithms so that doubling and halving cancel out. Ratios of 2 and 0.5
            // at weight 0.5 have logs 1 and -1, which blend to 0 and give scale 1, where a plain
            // average would give 1.25. Weight 0 follows the width and 1 the height.
            scale = std::pow(2.0f, TE::Mathf::Lerp(std::log2(byWidth), std::log2(byHeight), m_MatchWidthOrHeight));
            break;
        case ScreenMatch::ExpandCanvas:
            // With ratios 2 and 1 this takes 1: the screen divided by the scale is 1600 x 600, at
            // least the 800 x 600 reference on both axes.
            scale = std::min(byWidth, byHeight);
            break;
        case ScreenMatch::ShrinkCanvas:
            // With the same ratios this takes 2: the screen divided by the scale is 800 x 300, no
            // larger than the reference on either axis.
            scale = std::max(byWidth, byHeight);
            break;
        default:
            break;
    }
    SetCanvasScaleFactor(scale);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleFixedPhysicalSize()
{
    const float screenDpi = TE::Screen::GetDpi();
    // A DPI of exactly 0 means the screen's density is unknown.
    const float dpi = screenDpi == 0.0f ? m_FallbackScreenDPI : screenDpi;
    const float unitsPerInch = UnitsPerInch(m_PhysicalUnit);
    // Pixels per inch over units per inch gives pixels per unit: 96 DPI in points is 96 / 72,
    // about 1.333.
    SetCanvasScaleFactor(dpi / unitsPerInch);
    // Independent of the screen: with the defaults it is 72 x 100 / 96 = 75.
    SetCanvasReferencePixelsPerUnit(unitsPerInch * m_ReferencePixelsPerUnit / m_DefaultSpriteDPI);
}

// Compares exactly with this component's own last write, not with the canvas. If the canvas is set
// to 3 elsewhere while the computed value stays 1, the 3 remains. m_Prev moves only together with
// a real write, so a skipped one is not remembered as done.
void CanvasScaler::SetCanvasScaleFactor(float value)
{
    if (value == m_PrevScaleFactor || !IsAlive(m_Canvas))
        return;
    m_Canvas->SetScaleFactor(value);
    m_PrevScaleFactor = value;
}

// Keeps its own memory apart from the scale factor's, so one of the two can be written while the
// other is skipped.
void CanvasScaler::SetCanvasReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit || !IsAlive(m_Canvas))
        return;
    m_Canvas->SetReferencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}

void RegisterCanvasScaler(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kStored = FieldAttributes::Family;
    // The canvas reference and the two m_Prev fields are run-time state and stay out of
    // serialization.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kVirtual = MethodAttributes::Family | MethodAttributes::Virtual;
    using S = CanvasScaler;
    // The enums are registered ahead of the class whose fields and accessors use them.
    ClassBuilder<CanvasScaleMode>(image, kNamespace, "CanvasScaleMode");
    ClassBuilder<ScreenMatch>(image, kNamespace, "ScreenMatch");
    ClassBuilder<PhysicalUnit>(image, kNamespace, "PhysicalUnit");
    // Mind the near-identical names: "set_scaleFactor" is the bounded property setter, while
    // "SetScaleFactor" is bound to SetCanvasScaleFactor, which writes the canvas. The reference
    // pixels per unit has the same pair. Each SerializeField attribute belongs to the field just
    // before it, so the two must move together.
    ClassBuilder<S>(image, kNamespace, "CanvasScaler")
        .Field("m_UiScaleMode", &S::m_UiScaleMode, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ReferencePixelsPerUnit", &S::m_ReferencePixelsPerUnit, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ScaleFactor", &S::m_ScaleFactor, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ReferenceResolution", &S::m_ReferenceResolution, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ScreenMatchMode", &S::m_ScreenMatchMode, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MatchWidthOrHeight", &S::m_MatchWidthOrHeight, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_PhysicalUnit", &S::m_PhysicalUnit, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FallbackScreenDPI", &S::m_FallbackScreenDPI, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_DefaultSpriteDPI", &S::m_DefaultSpriteDPI, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_DynamicPixelsPerUnit", &S::m_DynamicPixelsPerUnit, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Canvas", &S::m_Canvas, kState)
        .Field("m_PrevScaleFactor", &S::m_PrevScaleFactor, kState)
        .Field("m_PrevReferencePixelsPerUnit", &S::m_PrevReferencePixelsPerUnit, kState)
        .Constructor<&S::Ctor>()
        .Method("get_uiScaleMode", &S::GetScaleMode, RH::kAccessor)
        .Method("set_uiScaleMode", &S::SetScaleMode, RH::kAccessor)
        .Method("get_referencePixelsPerUnit", &S::GetReferencePixelsPerUnit, RH::kAccessor)
        .Method("set_referencePixelsPerUnit", &S::SetReferencePixelsPerUnit, RH::kAccessor)
        .Method("get_scaleFactor", &S::GetScaleFactor, RH::kAccessor)
        .Method("set_scaleFactor", &S::SetScaleFactor, RH::kAccessor)
        .Method("get_referenceResolution", &S::GetReferenceResolution, RH::kAccessor)
        .Method("set_referenceResolution", &S::SetReferenceResolution, RH::kAccessor)
        .Method("get_screenMatchMode", &S::GetScreenMatch, RH::kAccessor)
        .Method("set_screenMatchMode", &S::SetScreenMatch, RH::kAccessor)
        .Method("get_matchWidthOrHeight", &S::GetMatchWidthOrHeight, RH::kAccessor)
        .Method("set_matchWidthOrHeight", &S::SetMatchWidthOrHeight, RH::kAccessor)
        .Method("get_physicalUnit", &S::GetPhysicalUnit, RH::kAccessor)
        .Method("set_physicalUnit", &S::SetPhysicalUnit, RH::kAccessor)
        .Method("get_fallbackScreenDPI", &S::GetFallbackScreenDPI, RH::kAccessor)
        .Method("set_fallbackScreenDPI", &S::SetFallbackScreenDPI, RH::kAccessor)
        .Method("get_defaultSpriteDPI", &S::GetDefaultSpriteDPI, RH::kAccessor)
        .Method("set_defaultSpriteDPI", &S::SetDefaultSpriteDPI, RH::kAccessor)
        .Method("get_dynamicPixelsPerUnit", &S::GetDynamicPixelsPerUnit, RH::kAccessor)
        .Method("set_dynamicPixelsPerUnit", &S::SetDynamicPixelsPerUnit, RH::kAccessor)
        .Method("OnEnable", &S::OnEnable, kVirtual)
        .Method("OnDisable", &S::OnDisable, kVirtual)
        .Method("Update", &S::Update, kVirtual)
        .Method("Handle", &S::Handle, kVirtual)
        .Method("HandleWorldCanvas", &S::HandleWorldCanvas, kVirtual)
        .Method("HandleFixedPixelSize", &S::HandleFixedPixelSize, kVirtual)
        .Method("HandleScaleWithScreen", &S::HandleScaleWithScreen, kVirtual)
        .Method("HandleFixedPhysicalSize", &S::HandleFixedPhysicalSize, kVirtual)
        .Method("SetScaleFactor", &S::SetCanvasScaleFactor, MethodAttributes::Family)
        .Method("SetReferencePixelsPerUnit", &S::SetCanvasReferencePixelsPerUnit, MethodAttributes::Family);
}
} // namespace CanvasUI
