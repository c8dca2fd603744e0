/*
 * Registers the module's five enumerations with the script class system under the TrelmEngine
 * namespace; a new enumeration needs its own line here to be registered with them.
 */
#include "Scripts/Engine/TextRendering/TextEnums.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterTextEnums(Tarnix::Image* module)
{
    Tarnix::ClassBuilder<FontStyle>(module, "TrelmEngine", "FontStyle");
    Tarnix::ClassBuilder<TextAnchor>(module, "TrelmEngine", "TextAnchor");
    Tarnix::ClassBuilder<HorizontalWrapMode>(module, "TrelmEngine", "HorizontalWrapMode");
    Tarnix::ClassBuilder<VerticalWrapMode>(module, "TrelmEngine", "VerticalWrapMode");
    Tarnix::ClassBuilder<TextLayoutError>(module, "TrelmEngine", "TextLayoutError");
}
} // namespace TrelmEngine
