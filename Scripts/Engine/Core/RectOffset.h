#pragma once
// TrelmEngine.RectOffset: a script handle of a native record of four integer margins (left,
// right, top, bottom). Made by script code it owns the record and frees it in its finaliser
// (finaliser pump); made for a GUI style it shares the style's record, keeps the style alive
// through m_OwnerStyle and never frees the record. Main thread.
#include "Scripts/Engine/Core/Rect.h"

namespace TrelmEngine
{
class RectOffset : public Tarnix::Object
{
    TARNIX_CLASS(RectOffset, Tarnix::Object)
public:
    void Ctor();
    void Ctor(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // Shares the owner's record: no allocation, never freed here.
    void Ctor(Tarnix::Object* ownerStyle, void* source);
    static RectOffset* New();
    void Finalize();

    // A zero record or a null receiver raises ArgumentNullException "_trelm_self".
    int32_t GetLeft();
    void SetLeft(int32_t value);
    int32_t GetRight();
    void SetRight(int32_t value);
    int32_t GetTop();
    void SetTop(int32_t value);
    int32_t GetBottom();
    void SetBottom(int32_t value);
    int32_t GetHorizontal();
    int32_t GetVertical();
    // The rectangle shrunk by the margins; extents may come out negative.
    Rect Remove(Rect rect);
    Tarnix::String* ToString() override;

    // Frees an owned or shared record alike and zeroes the pointer; nothing when already zero.
    void DestroyNative();
    static void* InternalCreate();
    static void InternalDestroy(void* record);
    void Remove_Injected(Rect& rect, Rect& result);

    void* m_Ptr;
    Tarnix::Object* m_OwnerStyle;
};

void RegisterRectOffset(Tarnix::Image* coreModule);
} // namespace TrelmEngine
