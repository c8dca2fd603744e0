#pragma once
// TrelmEngine.Gizmos: debug shapes and the colour and matrix they are drawn with. The player
// draws no gizmos: each member passes its values (by address) to an internal call that does
// nothing. Static; main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Gizmos : public Tarnix::Object
{
    TARNIX_CLASS(Gizmos, Tarnix::Object)
public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static void SetColor(Color value);
    static void SetMatrix(Matrix4x4 value);

    // The internal calls behind them.
    static void DrawLine_Injected(const Vector3* from, const Vector3* to);
    static void DrawWireSphere_Injected(const Vector3* center, float radius);
    static void DrawSphere_Injected(const Vector3* center, float radius);
    static void DrawWireCube_Injected(const Vector3* center, const Vector3* size);
    static void DrawCube_Injected(const Vector3* center, const Vector3* size);
    static void set_color_Injected(const Color* value);
    static void set_matrix_Injected(const Matrix4x4* value);
};

void RegisterGizmos(Tarnix::Image* coreModule);
} // namespace TrelmEngine
