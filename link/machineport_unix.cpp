/*
 * Every take succeeds at once and holds nothing, whatever the port.
 */
#include "machineport.h"

MachinePort::MachinePort() = default;
MachinePort::~MachinePort() = default;

QString MachinePort::take(quint16)
{
    return {};
}

void MachinePort::release()
{ }
