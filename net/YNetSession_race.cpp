/*
 * Starts a session as host or as joining client, then carries race traffic in both directions. The
 * server pumps its sockets through PumpServer and addresses state blocks to a client by session
 * id. A client sends its control records with SendClientKeys and picks up the server's packets
 * with ReceiveFromServer. Outgoing keys are built in the shared m_packet, so a packet has to be
 * sent before the next one is built.
 */
#include "net/YNetSession.h"

#include <algorithm>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "platform/PlatSocket.h"

void YNetSession::OpenFromCommandLine(bool host, uint16_t gamePort, const std::string& address, const std::string& name)
{
    // An empty name leaves the earlier sessionName in place; a longer one is cut to kNetNameChars.
    if (!name.empty())
        sessionName = name.substr(0, kNetNameChars);
    if (host && gamePort != 0)
        port = gamePort;
    if (!StartNetwork())
        return;
    if (host) {
        Listen();
        StartServer();
        return;
    }
    YNetAddress a;
    a.family = YNetAddress::kFamilyIpv4;
    // When joining, gamePort goes into the target address alone and leaves port unchanged; 0 falls
    // back to port.
    a.port = gamePort != 0 ? gamePort : port;
    if (!plat::ParseNumericIpv4(address.c_str(), &a.ip)) {
        YLog("net", "cannot join \"%s\": not a dotted IPv4 address", address.c_str());
        Post(kEvNetJoinFailed);
        return;
    }
    ConnectToAddress(a);
    Post(kEvNetConnectStep);
}

void YNetSession::PumpServer(int maxPackets)
{
    if (state != kServer)
        return;
    ServerReceive();
    SendLevelUpdate();
    ServerProcessClients(maxPackets);
}

YNetPlayerInfo* YNetSession::PlayerAt(int index)
{
    return index >= 0 && static_cast<size_t>(index) < players.size() ? players[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

void YNetSession::SendClientKeys(int32_t step, int count, const uint8_t* localIndices, const uint8_t (*records)[36])
{
    YNetClientKeys k;
    k.step = static_cast<uint32_t>(step);
    // A negative count becomes 0 and an oversized one kNetMaxLocalPlayers, which bounds the reads
    // from both caller arrays. With no keys left, nothing is sent.
    k.keys.resize(static_cast<size_t>(std::clamp(count, 0, kNetMaxLocalPlayers)));
    for (size_t i = 0; i < k.keys.size(); ++i) {
        k.keys[i].localIndex = localIndices[i];
        std::copy(records[i], records[i] + kNetControlRecordSize, k.keys[i].control);
    }
    if (k.keys.empty())
        return;
    NetBeginPacket(m_packet, P_I_CLIENT_KEY, sessionId);
    k.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
}

void YNetSession::SendPositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length)
{
    if (YNetClient* c = FindClient(clientSessionId))
        SendData(P_A_SERVER_POSITION, step, block, std::clamp(length, 0, kNetMaxStateBlock), c);
}

void YNetSession::SendNodePositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length)
{
    if (YNetClient* c = FindClient(clientSessionId))
        SendData(P_A_SERVER_NODE_POSITION, step, block, std::clamp(length, 0, kNetMaxStateBlock), c);
}

int YNetSession::ReceiveFromServer(const uint8_t** block, int* length)
{
    *block = nullptr;
    *length = 0;
    int type = 0;
    if (!ClientReceive(&type))
        return 0;
    if (type == P_A_SERVER_POSITION) {
        YNetStateBlock b;
        if (!ReadPayload(b))
            return 0;
        *block = b.bytes;
        *length = b.size;
    }
    return type;
}
