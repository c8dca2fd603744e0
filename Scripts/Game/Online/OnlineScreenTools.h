#pragma once
// Small helpers the online screens share (texts, active flags, the signed-in test). Main thread.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/Shell/AppData.h"

#include <string>

namespace Game::OnlineTools
{
inline Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

inline std::string Utf8(Tarnix::String* text)
{
    return text ? Tarnix::Utf8Of(text) : std::string();
}

// Ordinal equality of two present texts.
inline bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    return a != nullptr && b != nullptr && a->Equals(b);
}

inline void SetActive(TrelmEngine::GameObject* object, bool active)
{
    if (TrelmEngine::Object::op_Implicit(object))
        object->SetActive(active);
}

inline bool SignedIn()
{
    return !Tarnix::IsNullOrEmpty(AppData::get_Current()->userId);
}
} // namespace Game::OnlineTools
