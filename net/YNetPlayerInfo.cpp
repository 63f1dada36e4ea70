/*
 * Puts a player's record on the wire and takes it back, field for field in the same order, so a
 * change to one side needs the same change to the other.
 */
#include "net/YNetPlayerInfo.h"

#include "net/YNetPacket.h"
#include "net/YNetPacketTypes.h"

void YNetPlayerInfo::Write(YNetPacket& p) const
{
    p.WriteString(sessionName);
    p.WriteString(addressText);
    p.WriteString(playerName);
    // Only the low byte goes out: -1 is sent as 255 and comes back as 255, because the reader does
    // not extend the sign.
    p.WriteByte(static_cast<uint8_t>(rank & 0xFF));
    p.WriteByte(static_cast<uint8_t>(carIndex & 0xFF));
    p.WriteByte(static_cast<uint8_t>(carVariant & 0xFF));
    p.WriteByte(static_cast<uint8_t>(menuStage & 0xFF));
    p.WriteInt(silence);
}

bool YNetPlayerInfo::Read(YNetPacket& p)
{
    std::string session, address, player;
    p.ReadStringInto(session, kNetNameChars);
    p.ReadStringInto(address, kNetNameChars);
    p.ReadStringInto(player, kNetNameChars);
    const int32_t r = p.ReadByte();
    const int32_t ci = p.ReadByte();
    const int32_t cv = p.ReadByte();
    const int32_t ms = p.ReadByte();
    const uint32_t s = p.ReadInt();
    // One check after the last read covers all the fields. They went into locals first, so a bad
    // packet leaves the existing record untouched.
    if (p.Bad())
        return false;
    sessionName = std::move(session);
    addressText = std::move(address);
    playerName = std::move(player);
    rank = r;
    carIndex = ci;
    carVariant = cv;
    menuStage = ms;
    silence = s;
    return true;
}
