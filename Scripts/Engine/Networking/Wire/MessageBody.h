#pragma once
// TrelmEngine.Networking.MessageBody: the base of every message payload. ReadFrom reads exactly
// what WriteTo wrote; both are empty here (slot order: ReadFrom, WriteTo).
#include "Platform/Tarnix/Object.h"

namespace TrelmEngine
{
namespace Networking
{
class PackedIntReader;
class PackedIntWriter;

class MessageBody : public Tarnix::Object
{
    TARNIX_CLASS(MessageBody, Tarnix::Object)
public:
    void Ctor() {}
    virtual void ReadFrom(PackedIntReader* /*reader*/) {}
    virtual void WriteTo(PackedIntWriter* /*writer*/) {}
};
} // namespace Networking
} // namespace TrelmEngine
