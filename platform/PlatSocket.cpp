/*
 * Wraps IPv4 UDP sockets, address queries and the system random source in plain functions that
 * report failure by return value. UdpOpen makes a socket that SocketReadable, SocketReceiveFrom
 * and SocketSendTo then work on, until the caller ends it with SocketClose. Addresses are swapped
 * between host and network byte order at this boundary, so callers work with host order
 * throughout.
 */
#include "platform/PlatSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

// Interface flags of the interface list (IFF_UP and IFF_LOOPBACK on Linux).
constexpr unsigned kInterfaceUp = 0x1;
constexpr unsigned kInterfaceLoopback = 0x8;

// The error number is passed in, so the caller reads errno at the failing call, before another
// call can change it.
void LogFailure(const char* call, int err)
{
    std::fprintf(stderr, "socket: %s failed: %s\n", call, std::strerror(err));
}

sockaddr_in ToSockaddr(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

}  // namespace

int UdpOpen(uint32_t address, uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) {
        LogFailure("socket", errno);
        return -1;
    }
    // The present flags are read first so that O_NONBLOCK is added to them and does not replace
    // them.
    const int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        LogFailure("fcntl(O_NONBLOCK)", errno);
        ::close(s);
        return -1;
    }
    const sockaddr_in sa = ToSockaddr(address, port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) < 0) {
        // Logged before the close, which may itself change errno.
        LogFailure("bind", errno);
        ::close(s);
        return -1;
    }
    return s;
}

void SocketClose(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

// A pending error can also make poll answer 1, so POLLIN is tested by itself; without it the
// answer is false.
bool SocketReadable(int socket)
{
    if (socket < 0)
        return false;
    pollfd p{socket, POLLIN, 0};
    const int r = ::poll(&p, 1, 0);
    if (r < 0) {
        LogFailure("poll", errno);
        return false;
    }
    return r > 0 && (p.revents & POLLIN);
}

int SocketReceiveFrom(int socket, void* buffer, int size, Ipv4Endpoint* source)
{
    if (socket < 0 || size <= 0)
        return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // MSG_TRUNC answers the datagram's real length, so one that did not
    // fit is seen as too long rather than cut to a plausible frame.
    const ssize_t n =
        ::recvfrom(socket, buffer, static_cast<size_t>(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) {
        // An empty queue is the normal case on a non-blocking socket and is not logged.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            LogFailure("recvfrom", errno);
        return 0;
    }
    // source may be null. It is filled for an empty datagram too, although the answer is then 0,
    // the same as when none waits.
    if (source) {
        source->address = sa.sin_family == AF_INET ? ntohl(sa.sin_addr.s_addr) : 0;
        source->port = sa.sin_family == AF_INET ? ntohs(sa.sin_port) : 0;
    }
    // With size 512, a datagram of 600 bytes answers 513 and the buffer holds its first 512 bytes.
    return n > size ? size + 1 : static_cast<int>(n);
}

int SocketSendTo(int socket, const void* bytes, int length, const Ipv4Endpoint& to)
{
    if (socket < 0 || length <= 0)
        return 0;
    const sockaddr_in sa = ToSockaddr(to.address, to.port);
    const ssize_t n =
        ::sendto(socket, bytes, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n < 0) {
        LogFailure("sendto", errno);
        return 0;
    }
    return static_cast<int>(n);
}

bool SocketSetBroadcast(int socket)
{
    const int on = 1;
    if (::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
        LogFailure("setsockopt(SO_BROADCAST)", errno);
        return false;
    }
    return true;
}

// After UdpOpen with port 0 this is the way to learn which port the system chose.
bool SocketLocalEndpoint(int socket, Ipv4Endpoint* out)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &len) < 0) {
        LogFailure("getsockname", errno);
        return false;
    }
    out->address = ntohl(sa.sin_addr.s_addr);
    out->port = ntohs(sa.sin_port);
    return true;
}

uint32_t PrimaryIpv4Address()
{
    // The loopback address stays the answer when the list cannot be read or no interface
    // qualifies.
    uint32_t found = 0x7F000001u;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) < 0) {
        LogFailure("getifaddrs", errno);
        return found;
    }
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & kInterfaceUp) ||
            (i->ifa_flags & kInterfaceLoopback))
            continue;
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        break;
    }
    ::freeifaddrs(list);
    return found;
}

bool ParseNumericIpv4(const char* text, uint32_t* out)
{
    in_addr a{};
    // inet_pton answers 1 only for four full decimal parts, so a short form such as "127.1" is
    // refused. On failure out is left untouched.
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return false;
    *out = ntohl(a.s_addr);
    return true;
}

// Takes the first address the resolver lists. On failure the reason is logged and out is left
// untouched.
bool LookUpHostOnce(const char* name, uint32_t* out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    const int r = ::getaddrinfo(name, nullptr, &hints, &res);
    if (r != 0 || !res) {
        std::fprintf(stderr, "socket: cannot find host \"%s\": %s\n", name, ::gai_strerror(r));
        return false;
    }
    *out = ntohl(reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(res);
    return true;
}

int IpxOpen(uint16_t)
{
    // Kept across calls so that repeated attempts do not repeat the message.
    static bool logged = false;
    if (!logged) {
        std::fprintf(stderr, "socket: IPX unavailable\n");
        logged = true;
    }
    return -1;
}

std::string HostName()
{
    // The buffer starts as zeros and its last byte is never offered to gethostname, so even a cut
    // name ends in a zero.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) < 0) {
        LogFailure("gethostname", errno);
        return "";
    }
    return name;
}

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

// getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped. With
// GRND_NONBLOCK it fails, and does not wait, when the source is not ready. After a failure the
// front of out may already be written, so the caller must discard it.
bool SystemRandomBytes(void* out, int count)
{
    auto* p = static_cast<unsigned char*>(out);
    while (count > 0) {
        const ssize_t n = ::getrandom(p, static_cast<size_t>(count), GRND_NONBLOCK);
        if (n < 0) {
            // A signal interrupted the call before any byte came; it is simply repeated.
            if (errno == EINTR)
                continue;
            LogFailure("getrandom", errno);
            return false;
        }
        p += n;
        count -= static_cast<int>(n);
    }
    return true;
}

}  // namespace plat
