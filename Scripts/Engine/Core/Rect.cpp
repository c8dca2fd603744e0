#include "Scripts/Engine/Core/Rect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
void RegisterRect(Tarnix::Image* coreModule)
{
    Tarnix::ClassBuilder<Rect>(coreModule, "TrelmEngine", "Rect", RegistrationHelpers::kValueType)
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
}
} // namespace TrelmEngine
