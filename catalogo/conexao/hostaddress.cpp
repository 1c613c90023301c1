/*
 * Resolves a host name on a detached thread while the caller waits for the answer, the deadline or
 * the leaving flag. Both sides share one Answer under its mutex, so the caller can give up at any
 * moment.
 */
#include "catalogo/conexao/hostaddress.h"

#include "catalogo/conexao/netsystem.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Nothing signals the condition when leaving is set, so this bounds how late it is noticed.
constexpr int sliceMs = 50;

// What the resolver's thread leaves for whoever still waits for it.
struct Answer
{
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    HostAddress result;
};

HostAddress resolve(const QByteArray &host)
{
    if (!NetSystem::startUp())
        return {};
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // One socket type, so the resolver does not list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0)
        return {};
    HostAddress result;
    for (const addrinfo *each = found; each; each = each->ai_next) {
        char numeric[NI_MAXHOST] = {};
        if (::getnameinfo(each->ai_addr, each->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) == 0
            && !result.addresses.contains(QByteArray(numeric)))
            result.addresses << QByteArray(numeric);
    }
    ::freeaddrinfo(found);
    result.outcome = result.addresses.isEmpty() ? HostAddress::Outcome::NotFound : HostAddress::Outcome::Found;
    return result;
}

} // namespace

bool HostAddress::needsLookup(const QByteArray &host)
{
    in_addr v4;
    in6_addr v6;
    return !host.isEmpty() && !host.startsWith('/') && ::inet_pton(AF_INET, host.constData(), &v4) != 1
           && ::inet_pton(AF_INET6, host.constData(), &v6) != 1;
}

HostAddress HostAddress::of(const QByteArray &host, const QDeadlineTimer &deadline, const std::atomic<bool> *leaving)
{
    // Shared ownership keeps the answer alive for the thread after the caller has given up.
    auto answer = std::make_shared<Answer>();
    std::thread([answer, host] {
        // Resolved before taking the lock, or the waiting caller could not wake to check its
        // deadline.
        HostAddress result = resolve(host);
        const std::lock_guard lock(answer->mutex);
        answer->result = std::move(result);
        answer->done = true;
        answer->ready.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    while (!answer->done) {
        if (deadline.hasExpired() || (leaving && leaving->load()))
            return {Outcome::NotInTime, {}};
        answer->ready.wait_for(lock, std::chrono::milliseconds(sliceMs));
    }
    return answer->result;
}
