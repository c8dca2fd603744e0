#pragma once
// The runtime's TLS-interface hook: the engine's TLS module hands over the address of its
// operations table at initialisation; the class library's secure streams read it from here.
// The runtime stores the pointer only. Any thread.
namespace Tarnix
{
void SetTLSInterface(const void* table);
const void* GetTLSInterface();
} // namespace Tarnix
