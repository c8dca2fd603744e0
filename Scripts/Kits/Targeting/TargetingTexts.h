#pragma once
// The targeting kit's fixed texts (the list separator every text form joins with, the hit
// effect's text form, the default setting name, the comparer's messages) and its text helpers.
// Main thread.
#include <initializer_list>
#include <string>

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class Object;
}

namespace Targeting
{
inline constexpr char kListSeparator[] = ", ";
inline constexpr char kDefaultHitEffectName[] = "Effect";
inline constexpr char kStyleNoneMessage[] = "The sorting style None is not a sorting style";
// Followed by the style's value.
inline constexpr char kUnknownStylePrefix[] = "No sorting style has the value ";

// Appended to a tracker's name for its area object's name.
inline constexpr char kAreaNameSuffix[] = "_DetectionArea";
inline constexpr char kUnsupportedColliderWarning[] =
    "The detection area has no capsule, box or sphere collider: its range cannot be applied";
inline constexpr char kAreaIndexerWriteMessage[] = "The records of a detection area are written by the area alone";
inline constexpr char kGoneTargetText[] = "(gone)";
inline constexpr char kDetonationStartMessage[] = "detonating";
inline constexpr char kLaunchMessage[] = "launched";
inline constexpr char kFireControllerStartMessage[] = "firing started";
inline constexpr char kFireControllerStopMessage[] = "firing stopped";
inline constexpr char kNoCollisionColliderError[] = "A collision target tracker needs a collider on its own object";
inline constexpr char kTriggerCollisionColliderError[] =
    "A collision target tracker's collider must not be a trigger: triggers report no collisions";
// Followed by the object's name.
inline constexpr char kMissingTrackerError[] = "No TargetTracker on the object, the component is disabled: ";

// Filled by the engine's format text with the values named.
inline constexpr char kTrackerLogFormat[] = "{0}: {1}";                          // name, message
inline constexpr char kDetonatorHitFormat[] = "hitting {0}";                      // targets
inline constexpr char kProjectileDetonationFormat[] = "{0}: detonating on {1}";   // name, candidates
inline constexpr char kFireLogFormat[] = "firing at {0} with {1}";                // targets, effects
inline constexpr char kNoProjectileFormat[] = "The ammunition {0} has no Projectile: no target passed";
inline constexpr char kMessengerFormat[] = "Sending {0} to {1}";                  // message, receiver
inline constexpr char kMessengerArgumentFormat[] = "Sending {0} to {1} with {2}"; // message, receiver, argument
inline constexpr char kAreaTextFormat[] = "[{0}]";                               // entries
inline constexpr char kAreaEntryFormat[] = "{0} (layer {1})";                     // name, layer name
inline constexpr char kSqrDistanceFormat[] = " sqrDist {0}";
inline constexpr char kSqrDestinationFormat[] = " sqrDistToDest {0}";

bool IsLive(TrelmEngine::Object* object);
// "" for null.
std::string Utf8(Tarnix::String* text);
Tarnix::String* Text(const std::string& utf8);
// A float as the text forms show it: shortest round-trip digits.
std::string FloatText(float value);
// The format with "{0}", "{1}", ... replaced by the values.
std::string Fill(const char* format, std::initializer_list<std::string> values);
// The object's name, "null" for a gone one.
std::string NameOf(TrelmEngine::Object* object);
} // namespace Targeting
