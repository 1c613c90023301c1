#include "servicemanager.h"

// systemd starts the program as it is and reads its exit status: nothing to tell.
struct ServiceManagerLink::Private
{ };

ServiceManagerLink::ServiceManagerLink() = default;

ServiceManagerLink::~ServiceManagerLink() = default;

void ServiceManagerLink::onStop(QObject *, std::function<void()>)
{ }

void ServiceManagerLink::ended(int)
{ }
