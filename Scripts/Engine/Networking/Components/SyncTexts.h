/*
 * Holds the log texts as inline constants, so several source files can include them and still
 * share one definition. Some entries are whole lines; others are fragments that are joined around
 * values, and their leading and trailing spaces are part of the text. Changing a fragment
 * therefore changes the lines built from it.
 */
#pragma once
// The synchronising components' fixed texts (transforms, child transforms, the visualiser, the
// animator): log lines, the values they carry appended. One table for the code and the tests.
namespace TrelmEngine
{
namespace Networking
{
namespace SyncTexts
{
// NetworkTransform.
inline constexpr const char* kMissingBody = "NetworkTransform: motionSource ";
// Stands between two values, hence a space at both ends: the motionSource value comes before it
// and the type after it.
inline constexpr const char* kMissingBodyNeeds = " needs a component of the type ";
inline constexpr const char* kMovementUnknownObject = "NetworkTransform: a movement message for an object the server does not know";
// Unlike the text above, the object was found here but lacks the component.
inline constexpr const char* kMovementNoTransform = "NetworkTransform: a movement message for an object without NetworkTransform";
// The object itself refuses movement from its owner, whichever connection sent it;
// kMovementNotOwned is about the wrong connection.
inline constexpr const char* kMovementNoOwnerAuthority = "NetworkTransform: a movement message for an object that does not grant its owner authority";
inline constexpr const char* kMovementNoOwnedObjects = "NetworkTransform: a movement message from a connection that owns no objects";
inline constexpr const char* kMovementNotOwned = "NetworkTransform: a movement message for the object ";
// Closes the line kMovementNotOwned opens. With object 7 it reads "for the object 7 from a
// connection that does not own it; dropped".
inline constexpr const char* kMovementNotOwnedTail = " from a connection that does not own it; dropped";
// Not finite means NaN or an infinity.
inline constexpr const char* kNotFinite = "NetworkTransform: a record with a value that is not finite; not applied";

// NetworkTransformChild.
inline constexpr const char* kChildWithoutParent = "NetworkTransformChild: the target has no parent; it must be a descendant of the networked object";
inline constexpr const char* kChildRootWithoutTransform = "NetworkTransformChild: the target's topmost ancestor has no NetworkTransform";
// Differs from the text above: that one is about a missing NetworkTransform on the topmost
// ancestor, this one about where the child component itself sits.
inline constexpr const char* kChildNotOnRoot = "NetworkTransformChild: the component must sit on the object of the target's topmost ancestor";
inline constexpr const char* kChildUnknownObject = "NetworkTransformChild: a child movement message for an object the server does not know";
inline constexpr const char* kChildNoChildren = "NetworkTransformChild: a child movement message for an object without NetworkTransformChild";
inline constexpr const char* kChildIndexOutOfRange = "NetworkTransformChild: a child movement message with an index beyond the object's children";
// The index is within range here, but the entry it selects no longer has a child; an index that is
// too large has the text above.
inline constexpr const char* kChildMissing = "NetworkTransformChild: a child movement message for a child that is gone";
inline constexpr const char* kChildNoOwnerAuthority = "NetworkTransformChild: a child movement message for an object that does not grant its owner authority";
inline constexpr const char* kChildNoOwnedObjects = "NetworkTransformChild: a child movement message from a connection that owns no objects";
// Ends in a space for the object's value. The child texts have no tail of their own;
// kMovementNotOwnedTail names no component, so its wording fits here too.
inline constexpr const char* kChildNotOwned = "NetworkTransformChild: a child movement message for the object ";

// NetworkAnimator.
inline constexpr const char* kAnimatorStreamedCleared = "NetworkAnimator: the streamed parameters are cleared";
inline constexpr const char* kAnimatorSentPrefix = "Sent: ";
inline constexpr const char* kAnimatorReceivedPrefix = "Received: ";
// Has no spaces around it, so joined values stand directly against the colon.
inline constexpr const char* kAnimatorSeparator = ":";
inline constexpr const char* kAnimatorServerReceived = "NetworkAnimator: the server received a message for the object ";
// Continues kAnimatorServerReceived after the object's value, as in "for the object 7 from
// connection 2".
inline constexpr const char* kAnimatorFromConnection = " from connection ";

// NetworkTransformVisualizer.
inline constexpr const char* kVisualizerNoShader = "NetworkTransformVisualizer: the line shader is missing; no lines can be drawn";
} // namespace SyncTexts
} // namespace Networking
} // namespace TrelmEngine
