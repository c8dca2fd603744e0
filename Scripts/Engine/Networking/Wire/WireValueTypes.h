#pragma once
// Declarations of what PackedIntReader and PackedIntWriter carry: the engine's value and object
// types and the wire's own ids, for headers that name them without their definitions.

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class GameObject;
class Transform;
struct Color;
struct Color32;
struct Matrix4x4;
struct Plane;
struct Quaternion;
struct Ray;
struct Rect;
struct Vector2;
struct Vector3;
struct Vector4;

namespace Networking
{
class MessageBody;
class NetworkIdentity;
struct AssetHash128;
struct NetDecimal;
struct NetObjectId;
struct SceneObjectId;
} // namespace Networking
} // namespace TrelmEngine
