#pragma once

#include <QString>

// What a Windows library file was built for, read off its PE header: a
// 32-bit library cannot be loaded into a 64-bit program, nor the other way.
enum class PeMachine { NotPe, I386, Amd64, Other };

PeMachine peMachineOf(const QString &path);

// "32 bits (i386)", "64 bits (x64)"..., for messages.
QString describePeMachine(PeMachine machine);

// The machine this program was built for.
constexpr PeMachine ownPeMachine()
{
    return sizeof(void *) == 8 ? PeMachine::Amd64 : PeMachine::I386;
}
