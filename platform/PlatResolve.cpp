/*
 * Turns a host name into dotted IPv4 text by asking the system resolver and formatting the first
 * address it lists. On success only dotted is written, on failure only error.
 */
#include "platform/PlatResolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace plat {

bool ResolveHostIPv4(const std::string& name, std::string& dotted, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        error = rc != 0 ? gai_strerror(rc) : "no IPv4 address";
        return false;
    }
    char text[INET_ADDRSTRLEN] = "";
    const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(list);
    if (!ok) {
        error = "no IPv4 address";
        return false;
    }
    dotted = text;
    return true;
}

}  // namespace plat
