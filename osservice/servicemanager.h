#pragma once

#include <functional>
#include <memory>

class QObject;

// What the program, serving as a service, tells the system's service manager
// and hears from it. Started by Windows' Service Control Manager, it reports
// the service running from the start and, at its end, stopped with the
// program's exit status (not 0: failed, so that the manager's recovery actions
// start it again); the manager's stop and the system's shutdown call the stop
// given by onStop. Started any other way (by hand, by systemd, which reads the
// exit status itself) there is nobody to tell. Made on the main thread, before
// the program's application object or after it. Platform code:
// servicemanager_unix.cpp, servicemanager_win.cpp.
class ServiceManagerLink
{
public:
    ServiceManagerLink();
    ~ServiceManagerLink();
    ServiceManagerLink(const ServiceManagerLink &) = delete;
    ServiceManagerLink &operator=(const ServiceManagerLink &) = delete;

    // What the manager's stop calls, on the main thread's event loop, while
    // `context` lives.
    void onStop(QObject *context, std::function<void()> stop);
    // The program ends with `exitCode`: told once, before main returns.
    void ended(int exitCode);

    struct Private;

private:
    std::unique_ptr<Private> d;
};
