#pragma once
// The animation module's fixed texts: the defaults its constructors give and the messages of the
// exceptions its script classes raise themselves.
namespace TrelmEngine
{
namespace AnimationTexts
{
// The name of a new controller parameter, and the function name and string parameter of a new
// animation event.
inline constexpr char kDefaultParameterName[] = "";
inline constexpr char kDefaultEventText[] = "";
// A valid playable handle of another playable class given to a typed playable.
inline constexpr char kIncompatiblePlayable[] = "The playable handle is of another playable type.";
// A controller playable whose handle is set already.
inline constexpr char kHandleAlreadySet[] = "The controller playable has a valid handle already.";
} // namespace AnimationTexts
} // namespace TrelmEngine
