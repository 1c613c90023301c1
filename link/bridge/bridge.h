#pragma once

class HostedDriver;
class PipeServer;

// Serves the program's driver calls, one answer a request, in order, until
// the program closes its end of the pipe.
void serveDriverCalls(PipeServer &pipe, HostedDriver &driver);
