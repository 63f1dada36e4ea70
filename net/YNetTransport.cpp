/*
 * Supplies the protocol-independent half of a transport: shutdown, polling the listening socket,
 * and passing a packet's buffer and length to the virtual socket calls that a derived transport
 * implements.
 */
#include "net/YNetTransport.h"

#include "net/YNetPacket.h"

void YNetTransport::Close()
{
    if (!m_open)
        return;
    // m_open must still be true here: YUdpTransport::SetListening returns at once on a closed
    // transport and would leave the listening socket open.
    CloseAll();
    m_open = false;
}

void YNetTransport::CloseAll()
{
    SetListening(false);
    CloseSocket(m_mainSocket);
    m_mainSocket = -1;
}

int YNetTransport::CloseSocket(int) { return 0; }

int YNetTransport::PollListening()
{
    return m_listeningSocket >= 0 && IsReadable(m_listeningSocket) ? m_listeningSocket : -1;
}

int YNetTransport::ReceivePacket(int socket, YNetPacket& packet, YNetAddress* source)
{
    return ReceiveFrom(socket, packet.Data(), packet.Capacity(), source);
}

int YNetTransport::SendPacket(int socket, const YNetPacket& packet, const YNetAddress& to)
{
    return SendTo(socket, packet.Data(), packet.Size(), to);
}

int YNetTransport::BroadcastPacket(int socket, const YNetPacket& packet)
{
    return Broadcast(socket, packet.Data(), packet.Size());
}
