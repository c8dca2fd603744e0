#pragma once
// The values a selectable shows its five states with (0 normal, 1 highlighted, 2 pressed,
// 3 selected, 4 disabled): SelectionColors, the tint colours with their multiplier and fade
// duration (a value type compared with the colours' tolerance and the floats exactly), and
// TransitionTriggers, the animation trigger names. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace CanvasUI
{
struct SelectionColors
{
    TARNIX_VALUE_TYPE(SelectionColors)

    // White, 245 grey, 200 grey, 245 grey, 200 grey at 128/255 alpha; multiplier 1, 0.1 s.
    static SelectionColors GetDefaultColorBlock();

    TrelmEngine::Color GetNormalColor() const { return m_NormalColor; }
    void SetNormalColor(TrelmEngine::Color value) { m_NormalColor = value; }
    TrelmEngine::Color GetHighlightedColor() const { return m_HighlightedColor; }
    void SetHighlightedColor(TrelmEngine::Color value) { m_HighlightedColor = value; }
    TrelmEngine::Color GetPressedColor() const { return m_PressedColor; }
    void SetPressedColor(TrelmEngine::Color value) { m_PressedColor = value; }
    TrelmEngine::Color GetSelectedColor() const { return m_SelectedColor; }
    void SetSelectedColor(TrelmEngine::Color value) { m_SelectedColor = value; }
    TrelmEngine::Color GetDisabledColor() const { return m_DisabledColor; }
    void SetDisabledColor(TrelmEngine::Color value) { m_DisabledColor = value; }
    float GetColorMultiplier() const { return m_ColorMultiplier; }
    void SetColorMultiplier(float value) { m_ColorMultiplier = value; }
    float GetFadeDuration() const { return m_FadeDuration; }
    void SetFadeDuration(float value) { m_FadeDuration = value; }

    bool Equals(const SelectionColors& other) const;
    // False unless the object is a boxed SelectionColors.
    bool Equals(Tarnix::Object* other) const;

    TrelmEngine::Color m_NormalColor;
    TrelmEngine::Color m_HighlightedColor;
    TrelmEngine::Color m_PressedColor;
    TrelmEngine::Color m_SelectedColor;
    TrelmEngine::Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;
};

inline bool operator==(SelectionColors a, SelectionColors b) { return a.Equals(b); }
inline bool operator!=(SelectionColors a, SelectionColors b) { return !a.Equals(b); }

class TransitionTriggers : public Tarnix::Object
{
    TARNIX_CLASS(TransitionTriggers, Tarnix::Object)
public:
    void Ctor();
    static TransitionTriggers* New();

    Tarnix::String* GetNormalTrigger() const { return m_NormalTrigger; }
    void SetNormalTrigger(Tarnix::String* value);
    Tarnix::String* GetHighlightedTrigger() const { return m_HighlightedTrigger; }
    void SetHighlightedTrigger(Tarnix::String* value);
    Tarnix::String* GetPressedTrigger() const { return m_PressedTrigger; }
    void SetPressedTrigger(Tarnix::String* value);
    Tarnix::String* GetSelectedTrigger() const { return m_SelectedTrigger; }
    void SetSelectedTrigger(Tarnix::String* value);
    Tarnix::String* GetDisabledTrigger() const { return m_DisabledTrigger; }
    void SetDisabledTrigger(Tarnix::String* value);

    Tarnix::String* m_NormalTrigger;
    Tarnix::String* m_HighlightedTrigger;
    Tarnix::String* m_PressedTrigger;
    Tarnix::String* m_SelectedTrigger;
    Tarnix::String* m_DisabledTrigger;
};

void RegisterSelectionColors(Tarnix::Image* image);
} // namespace CanvasUI
