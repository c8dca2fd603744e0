/*
 * Counts updates and prints that count whenever a visibility callback arrives, so the output shows
 * when a change came relative to the updates.
 */
#include "Scripts/Game/VisibilityLogger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace
{
void WriteLine(int32_t updates, const char* what)
{
    // The number is of updates already counted: a callback between the third and fourth Update
    // prints 3.
    std::printf("VisibilityLogger: after update %d: %s\n", int(updates), what);
    std::fflush(stdout);
}
} // namespace

void VisibilityLogger::Update() { ++updates; }
void VisibilityLogger::OnBecameVisible() { WriteLine(updates, "became visible"); }
void VisibilityLogger::OnBecameInvisible() { WriteLine(updates, "became invisible"); }

void RegisterVisibilityLogger(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    // The count is marked as not serialized, since it describes the current run and is not scene
    // data.
    Tarnix::ClassBuilder<VisibilityLogger>(game, GameNames::kNamespace, GameNames::kVisibilityLoggerClass)
        .Field("updates", &VisibilityLogger::updates, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("Update", &VisibilityLogger::Update)
        .Method("OnBecameVisible", &VisibilityLogger::OnBecameVisible)
        .Method("OnBecameInvisible", &VisibilityLogger::OnBecameInvisible);
}
} // namespace Game
