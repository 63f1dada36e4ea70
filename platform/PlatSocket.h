#pragma once
// Datagram sockets of the network transports: IPv4 UDP over POSIX sockets.
// Every socket is non-blocking and polled with zero waiting, so no call here
// waits for the network, except LookUpHostOnce, which is for the start-up
// before any window opens. A failed call is logged on standard error with
// the system's error text; a call that would block is not a failure.
// Addresses and ports are in host byte order (127.0.0.1 is 0x7F000001).
// Main thread only.

#include <cstdint>
#include <string>

namespace plat {

/// An IPv4 endpoint in host byte order.
struct Ipv4Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

/// A UDP socket bound to address:port (0 = any address, any free port),
/// non-blocking; -1 when it cannot be created, made non-blocking or bound
/// (a partly made socket is closed).
int UdpOpen(uint32_t address, uint16_t port);
/// Closes a socket; negative handles are ignored.
void SocketClose(int socket);
/// True when a datagram waits (zero-wait readiness test).
bool SocketReadable(int socket);
/// Receives one datagram of at most size bytes into buffer; the bytes
/// received, 0 when none waits or the call fails. A datagram longer than
/// size answers size + 1, so a caller sees that it did not fit.
int SocketReceiveFrom(int socket, void* buffer, int size, Ipv4Endpoint* source);
/// Sends one datagram; the bytes sent, 0 on failure.
int SocketSendTo(int socket, const void* bytes, int length, const Ipv4Endpoint& to);
/// Lets the socket send to the broadcast address.
bool SocketSetBroadcast(int socket);
/// The socket's own address and port.
bool SocketLocalEndpoint(int socket, Ipv4Endpoint* out);
/// The first IPv4 address of an interface that is up and not loopback,
/// else 127.0.0.1 (read from the interface list; no name look-up).
uint32_t PrimaryIpv4Address();
/// A numeric dotted address ("192.168.1.7") in host order; false for
/// anything else (never a name look-up).
bool ParseNumericIpv4(const char* text, uint32_t* out);
/// Looks a host name up once; this may wait for the resolver, so only the
/// start-up calls it, before any window opens.
bool LookUpHostOnce(const char* name, uint32_t* out);
/// The IPX family: Linux has none here, so opening answers -1 and logs
/// "unavailable" once.
int IpxOpen(uint16_t socketNumber);
/// This computer's name (no look-up), or "" when it has none.
std::string HostName();
/// Process id, mixed into session ids.
uint32_t ProcessId();
/// Fills out with bytes of the system's random source; false when it
/// cannot.
bool SystemRandomBytes(void* out, int count);

}  // namespace plat
