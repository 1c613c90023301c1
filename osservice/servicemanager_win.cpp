#include "servicemanager.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <windows.h>

#include <atomic>
#include <future>
#include <thread>

// The control dispatcher runs on a thread of its own (StartServiceCtrlDispatcher
// returns only when the service has stopped), and calls the service's main
// function on another; Qt keeps the program's main thread.
struct ServiceManagerLink::Private
{
    QPointer<QObject> context;
    std::function<void()> stop;
    QObject receiver; // on the main thread, where `stop` is called
    std::promise<bool> started;
    std::thread dispatcher;
    SERVICE_STATUS_HANDLE status = nullptr;
    HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD exitCode = 0;
    bool connected = false;
    std::atomic<bool> mainCalled = false; // set before the dispatcher can return

    ~Private() { ::CloseHandle(ended); }
};

namespace {

wchar_t serviceName[] = L"Lumicador";        // unused by the manager for a service of its own process
ServiceManagerLink::Private *link = nullptr; // the service's main function is given no context

void report(ServiceManagerLink::Private &d, DWORD state)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    if (state == SERVICE_STOPPED && d.exitCode != 0) {
        status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
        status.dwServiceSpecificExitCode = d.exitCode;
    }
    status.dwWaitHint = state == SERVICE_STOP_PENDING ? 10000 : 0;
    ::SetServiceStatus(d.status, &status);
}

DWORD WINAPI control(DWORD code, DWORD, void *, void *context)
{
    auto &d = *static_cast<ServiceManagerLink::Private *>(context);
    switch (code) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        report(d, SERVICE_STOP_PENDING);
        QMetaObject::invokeMethod(
            &d.receiver,
            [&d] {
                if (d.context)
                    d.stop();
            },
            Qt::QueuedConnection);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI serviceMain(DWORD, wchar_t **)
{
    ServiceManagerLink::Private &d = *link;
    d.mainCalled = true;
    d.status = ::RegisterServiceCtrlHandlerExW(serviceName, control, &d);
    if (!d.status) {
        d.started.set_value(false);
        return;
    }
    report(d, SERVICE_RUNNING);
    d.started.set_value(true);
    ::WaitForSingleObject(d.ended, INFINITE);
    report(d, SERVICE_STOPPED);
}

} // namespace

ServiceManagerLink::ServiceManagerLink() : d(std::make_unique<Private>())
{
    link = d.get();
    std::future<bool> started = d->started.get_future();
    d->dispatcher = std::thread([this] {
        SERVICE_TABLE_ENTRYW services[] = {{serviceName, serviceMain}, {nullptr, nullptr}};
        // Not started by the manager, this fails at once.
        if (!::StartServiceCtrlDispatcherW(services) && !d->mainCalled)
            d->started.set_value(false);
    });
    d->connected = started.get();
    if (!d->connected)
        d->dispatcher.detach(); // ended, or held by a manager that will end the process
}

ServiceManagerLink::~ServiceManagerLink()
{
    if (!d->connected)
        return;
    ended(0);
    d->dispatcher.join();
    link = nullptr;
}

void ServiceManagerLink::onStop(QObject *context, std::function<void()> stop)
{
    d->context = context;
    d->stop = std::move(stop);
}

void ServiceManagerLink::ended(int exitCode)
{
    if (!d->connected || ::WaitForSingleObject(d->ended, 0) == WAIT_OBJECT_0)
        return;
    d->exitCode = static_cast<DWORD>(exitCode);
    ::SetEvent(d->ended);
}
