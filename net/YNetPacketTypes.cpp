/*
 * Converts protocol messages to and from packet fields. The Write and Read of a struct must visit
 * the same fields in the same order and widths, because nothing on the wire names them. A sender
 * calls NetBeginPacket, then Write, then the packet's End; a receiver validates the frame before
 * calling Read. Failures collect in the packet's bad mark, so a reader can run on through zeros
 * and test it at the end. Counts are bounded before they size a vector.
 */
#include "net/YNetPacketTypes.h"

#include <cmath>

#include "net/YNetPacket.h"

namespace {

// Indexed by the type byte, so the order is the protocol's numbering: P_Q_CONNECT is 0 and
// P_I_UPDATE_LEVEL is 29.
constexpr const char* kNames[YNetPacket::kTypeCount] = {
    "P_Q_CONNECT",
    "P_Q_SERVER_INFO",
    "P_A_ACCEPT",
    "P_A_ALREADY_ACCEPT",
    "P_A_REJECT",
    "P_A_SERVER_INFO",
    "P_A_PLAYER_INFO",
    "P_A_RULE_INFO",
    "P_I_UPDATE_SERVER_DATA",
    "P_I_NEW_PLAYERS_CONNECTED",
    "P_I_CHAT_MSG",
    "P_I_GLOBAL_STATE",
    "P_I_LOCAL_STATE",
    "P_I_CLIENT_KEY",
    "P_Q_CLIENT_GET_POS",
    "P_A_SERVER_POSITION",
    "P_A_SERVER_NODE_POSITION",
    "P_I_SERVER_SOUND",
    "P_I_MAXNOPING_EXCEED",
    "P_I_PING",
    "P_I_SERVER_EXIT",
    "P_I_CLIENT_EXIT",
    "P_I_CLIENT_DISCONNECTED",
    "P_I_SERVER_DISCONNECTED",
    "P_I_PROPAGATE_STATE",
    "P_I_INITIALIZATION_ERROR",
    "P_I_POST_MESSAGE",
    "P_I_PLAYER_REMOVED",
    "P_I_PLAYER_ADDED",
    "P_I_UPDATE_LEVEL",
};

/// A count read as an int, refused outside lo..hi.
int ReadCount(YNetPacket& p, int lo, int hi)
{
    // Read as signed, so a count of 0xFFFFFFFF becomes -1 and falls below lo. A refused count
    // comes back as 0, which keeps a caller's resize harmless even before it looks at Bad.
    const int32_t n = p.ReadSignedInt();
    if (p.Bad() || n < lo || n > hi) {
        p.MarkBad();
        return 0;
    }
    return n;
}

/// A float that must be finite.
float ReadFinite(YNetPacket& p)
{
    const float v = p.ReadFloat();
    // Infinities and NaN are refused here because a NaN would slip through later range
    // comparisons, which are false for it.
    if (!std::isfinite(v)) {
        p.MarkBad();
        return 0.0f;
    }
    return v;
}

/// n entries of (local index, record) with the given session id; local
/// indices 0..kNetMaxLocalPlayers-1.
bool ReadEntries(YNetPacket& p, int n, bool withSessionId, uint32_t sessionId, std::vector<YNetPlayerEntry>& out)
{
    out.clear();
    // n sizes the vector directly, so callers pass it through ReadCount first.
    out.resize(static_cast<size_t>(n));
    for (YNetPlayerEntry& e : out) {
        e.sessionId = withSessionId ? p.ReadInt() : sessionId;
        e.localIndex = p.ReadSignedInt();
        if (e.localIndex < 0 || e.localIndex >= kNetMaxLocalPlayers)
            p.MarkBad();
        // A bad index does not stop the entry at once; this test ends the loop after it, leaving
        // out partly filled, so callers must drop the result on false.
        if (!e.record.Read(p) || p.Bad()) {
            p.MarkBad();
            return false;
        }
        // The ids of the entry overwrite those in the record, so the two cannot disagree.
        e.record.sessionId = e.sessionId;
        e.record.localIndex = e.localIndex;
    }
    return !p.Bad();
}

}  // namespace

const char* NetPacketName(int type) { return type >= 0 && type < YNetPacket::kTypeCount ? kNames[type] : "?"; }

// Fills bytes 0, 1 and 4 to 8 of the header. The caller appends the type's fields and then calls
// End, which supplies the length in bytes 2 and 3.
void NetBeginPacket(YNetPacket& p, uint8_t type, uint32_t sender)
{
    p.Begin();
    p.WriteByte(type);
    p.WriteInt(sender);
}

void YNetConnectRequest::Write(YNetPacket& p) const
{
    p.WriteString(matchText);
    p.WriteInt(static_cast<uint32_t>(players.size()));
    // The entries carry no session id: Read takes it from the frame's sender field, so the sender
    // given to NetBeginPacket must be the connecting session's.
    for (const YNetPlayerEntry& e : players) {
        p.WriteInt(static_cast<uint32_t>(e.localIndex));
        e.record.Write(p);
    }
    p.WriteString(sessionName);
    p.WriteByte(static_cast<uint8_t>(localPlayState & 0xFF));
}

bool YNetConnectRequest::Read(YNetPacket& p)
{
    // The result can be ignored because a failed read leaves the packet bad, and ReadCount then
    // answers 0.
    p.ReadStringInto(matchText, kNetMatchChars);
    const int n = ReadCount(p, 1, kNetMaxLocalPlayers);
    if (p.Bad() || !ReadEntries(p, n, false, p.Sender(), players))
        return false;
    p.ReadStringInto(sessionName, kNetNameChars);
    // Sign-extended from the one byte written: a state of -1 travels as 255 and reads back as -1,
    // while 200 would come back as -56.
    localPlayState = static_cast<int8_t>(p.ReadByte());
    return !p.Bad();
}

void YNetServerQuery::Write(YNetPacket& p) const { p.WriteString(matchText); }

bool YNetServerQuery::Read(YNetPacket& p) { return p.ReadStringInto(matchText, kNetMatchChars); }

void YNetAccept::Write(YNetPacket& p) const
{
    p.WriteInt(secondSeed);
    p.WriteInt(static_cast<uint32_t>(port));
    p.WriteInt(static_cast<uint32_t>(serverPlayState));
    p.WriteInt(static_cast<uint32_t>(players.size()));
    for (const YNetPlayerEntry& e : players) {
        p.WriteInt(e.sessionId);
        p.WriteInt(static_cast<uint32_t>(e.localIndex));
        e.record.Write(p);
    }
}

bool YNetAccept::Read(YNetPacket& p)
{
    secondSeed = p.ReadInt();
    port = p.ReadSignedInt();
    serverPlayState = p.ReadSignedInt();
    const int m = ReadCount(p, 0, kNetMaxPlayers);
    // Zero players is a valid answer here, unlike in a connect request. Each entry brings its own
    // session id, since the list may span several sessions, so the 0 passed along is unused.
    return !p.Bad() && ReadEntries(p, m, true, 0, players);
}

void YNetText::Write(YNetPacket& p) const { p.WriteString(text); }

bool YNetText::Read(YNetPacket& p, size_t maxChars) { return p.ReadStringInto(text, maxChars); }

void YNetOptions::Write(YNetPacket& p) const
{
    for (int32_t x : v)
        p.WriteByte(static_cast<uint8_t>(x & 0xFF));
}

void YNetOptions::Read(YNetPacket& p)
{
    // Each option survives only within -128..127, as one signed byte; no choice range is applied
    // here.
    for (int32_t& x : v)
        x = static_cast<int8_t>(p.ReadByte());
}

void YNetServerInfo::Write(YNetPacket& p) const
{
    p.WriteString(addressText);
    p.WriteString(sessionName);
    p.WriteString(hostPlayerName);
    p.WriteString(serverName);
    p.WriteInt(static_cast<uint32_t>(missionIndex));
    rules.Write(p);
    options.Write(p);
    p.WriteByte(static_cast<uint8_t>(playerCount & 0xFF));
    p.WriteByte(static_cast<uint8_t>(maxPlayers & 0xFF));
}

bool YNetServerInfo::Read(YNetPacket& p)
{
    p.ReadStringInto(addressText, kNetNameChars);
    p.ReadStringInto(sessionName, kNetNameChars);
    p.ReadStringInto(hostPlayerName, kNetNameChars);
    p.ReadStringInto(serverName, kNetNameChars);
    missionIndex = p.ReadSignedInt();
    rules.Read(p);
    options.Read(p);
    // Both counts are read unsigned, so they come back as 0..255 and never negative, unlike the
    // rule and option bytes before them.
    playerCount = p.ReadByte();
    maxPlayers = p.ReadByte();
    return !p.Bad();
}

void YNetServerData::Write(YNetPacket& p) const
{
    p.WriteString(serverName);
    p.WriteInt(static_cast<uint32_t>(missionIndex));
    rules.Write(p);
    options.Write(p);
    // The player count takes four bytes here but one in YNetServerInfo, so the two layouts are not
    // interchangeable.
    p.WriteInt(static_cast<uint32_t>(playerCount));
}

bool YNetServerData::Read(YNetPacket& p)
{
    p.ReadStringInto(serverName, kNetNameChars);
    missionIndex = p.ReadSignedInt();
    rules.Read(p);
    options.Read(p);
    playerCount = p.ReadSignedInt();
    return !p.Bad();
}

void YNetNewPlayers::Write(YNetPacket& p) const
{
    // Written once for the whole list: Read gives this id to each entry, so one message can
    // announce players of a single session only.
    p.WriteInt(sessionId);
    p.WriteInt(static_cast<uint32_t>(players.size()));
    for (const YNetPlayerEntry& e : players) {
        p.WriteInt(static_cast<uint32_t>(e.localIndex));
        e.record.Write(p);
    }
    p.WriteString(notice);
}

bool YNetNewPlayers::Read(YNetPacket& p)
{
    sessionId = p.ReadInt();
    const int n = ReadCount(p, 1, kNetMaxPlayers);
    if (p.Bad() || !ReadEntries(p, n, false, sessionId, players))
        return false;
    return p.ReadStringInto(notice, kNetNoticeChars);
}

void YNetChat::Write(YNetPacket& p) const
{
    p.WriteInt(static_cast<uint32_t>(lines.size()));
    for (const Line& l : lines) {
        p.WriteString(l.name);
        p.WriteString(l.text);
    }
}

bool YNetChat::Read(YNetPacket& p)
{
    const int k = ReadCount(p, 0, kNetMaxChatLines);
    // A refused count gives k = 0 and empties the list, so lines from an earlier read do not
    // linger.
    lines.assign(static_cast<size_t>(k), Line{});
    for (Line& l : lines) {
        p.ReadStringInto(l.name, kNetChatNameChars);
        p.ReadStringInto(l.text, kNetChatTextChars);
    }
    return !p.Bad();
}

void YNetClientKeys::Write(YNetPacket& p) const
{
    p.WriteInt(step);
    p.WriteByte(static_cast<uint8_t>(keys.size()));
    for (const Key& k : keys) {
        p.WriteByte(k.localIndex);
        p.WriteBlob(k.control, kNetControlRecordSize);
    }
}

bool YNetClientKeys::Read(YNetPacket& p)
{
    step = p.ReadInt();
    const int n = p.ReadByte();
    // A failed read gives 0, which this test refuses as well; at least one key record is required.
    if (n < 1 || n > kNetMaxLocalPlayers)
        p.MarkBad();
    keys.assign(p.Bad() ? 0 : static_cast<size_t>(n), Key{});
    for (Key& k : keys) {
        k.localIndex = p.ReadByte();
        if (k.localIndex >= kNetMaxLocalPlayers)
            p.MarkBad();
        // The block's stored length must equal kNetControlRecordSize exactly. A shorter one is
        // refused too, as it would leave part of control unfilled.
        p.ReadBlob(k.control, kNetControlRecordSize, true);
    }
    return !p.Bad();
}

void YNetValue::Write(YNetPacket& p) const { p.WriteInt(static_cast<uint32_t>(value)); }

bool YNetValue::Read(YNetPacket& p)
{
    value = p.ReadSignedInt();
    return !p.Bad();
}

void YNetStateBlock::Write(YNetPacket& p) const
{
    p.WriteInt(step);
    p.WriteBlob(bytes, size);
}

bool YNetStateBlock::Read(YNetPacket& p)
{
    step = p.ReadInt();
    // bytes points into the packet and is not a copy, so the block must be used before the packet
    // is refilled or grows. On failure it is null and size is 0.
    bytes = p.ReadBlobView(&size, kNetMaxStateBlock);
    return !p.Bad();
}

void YNetClientExit::Write(YNetPacket& p) const
{
    p.WriteByte(static_cast<uint8_t>(reason));
    p.WriteInt(sessionId);
    p.WriteString(notice);
}

bool YNetClientExit::Read(YNetPacket& p)
{
    reason = p.ReadByte();
    // The reason byte reuses packet type numbers, and only these three are accepted.
    if (reason != P_I_CLIENT_EXIT && reason != P_I_CLIENT_DISCONNECTED && reason != P_I_INITIALIZATION_ERROR)
        p.MarkBad();
    sessionId = p.ReadInt();
    p.ReadStringInto(notice, kNetNoticeChars);
    return !p.Bad();
}

void YNetServerDisconnected::Write(YNetPacket& p) const
{
    p.WriteInt(sessionId);
    p.WriteString(notice);
}

bool YNetServerDisconnected::Read(YNetPacket& p)
{
    sessionId = p.ReadInt();
    p.ReadStringInto(notice, kNetNoticeChars);
    return !p.Bad();
}

void YNetPostMessage::Write(YNetPacket& p) const
{
    p.WriteInt(event);
    p.WriteInt(value1);
    p.WriteInt(value2);
}

bool YNetPostMessage::Read(YNetPacket& p)
{
    event = p.ReadInt();
    value1 = p.ReadInt();
    value2 = p.ReadInt();
    return !p.Bad();
}

void YNetPlayerChange::Write(YNetPacket& p, bool withRecord) const
{
    p.WriteInt(sessionId);
    p.WriteInt(static_cast<uint32_t>(localIndex));
    // The flag is not on the wire, so both ends must derive the same withRecord, for example from
    // the packet type; otherwise the reader's fields no longer match the bytes.
    if (withRecord)
        record.Write(p);
}

bool YNetPlayerChange::Read(YNetPacket& p, bool withRecord)
{
    sessionId = p.ReadInt();
    localIndex = p.ReadSignedInt();
    if (localIndex < 0 || localIndex >= kNetMaxLocalPlayers)
        p.MarkBad();
    if (withRecord && !p.Bad())
        record.Read(p);
    // The ids read above replace those of the record, and they are set even when no record was
    // sent.
    record.sessionId = sessionId;
    record.localIndex = localIndex;
    return !p.Bad();
}

void YNetLevelUpdate::Write(YNetPacket& p) const
{
    // The form goes first because it decides the layout: the pick form adds the pick states and
    // itemsTaken, and the other form adds a checkpoint byte to each car.
    p.WriteByte(pickForm ? 1 : 0);
    if (pickForm) {
        // The counts are single bytes, so a list of more than 255 entries would be announced with
        // the wrong length.
        p.WriteByte(static_cast<uint8_t>(pickStates.size()));
        p.WriteByte(itemsTaken);
        for (uint8_t s : pickStates)
            p.WriteByte(s);
    }
    p.WriteByte(static_cast<uint8_t>(cars.size()));
    for (const Car& c : cars) {
        p.WriteInt(c.ownerSessionId);
        p.WriteFloat(c.damage);
        p.WriteFloat(c.raceTime);
        p.WriteByte(c.status);
        p.WriteByte(c.itemsOrLaps);
        if (!pickForm)
            p.WriteByte(c.checkpoints);
    }
}

bool YNetLevelUpdate::Read(YNetPacket& p)
{
    const uint8_t form = p.ReadByte();
    if (form > 1)
        p.MarkBad();
    pickForm = form == 1;
    pickStates.clear();
    cars.clear();
    if (pickForm) {
        const int k = p.ReadByte();
        itemsTaken = p.ReadByte();
        // Each state is one byte, so k may not exceed what is left: 40 states with 10 bytes
        // remaining are refused before the vector is sized.
        if (!p.Bad() && k <= p.Remaining())
            pickStates.resize(static_cast<size_t>(k));
        else
            p.MarkBad();
        for (uint8_t& s : pickStates)
            s = p.ReadByte();
    }
    const int c = p.ReadByte();
    if (c > kNetMaxRaceCars)
        p.MarkBad();
    // The list was cleared above, so each car starts from its defaults; in the pick form
    // checkpoints keeps its default because no byte is read for it.
    cars.resize(p.Bad() ? 0 : static_cast<size_t>(c));
    for (Car& car : cars) {
        car.ownerSessionId = p.ReadInt();
        // Only finiteness is tested here. The ranges of damage and status, and whether the counts
        // match the race, have to be checked before the update is applied.
        car.damage = ReadFinite(p);
        car.raceTime = ReadFinite(p);
        car.status = p.ReadByte();
        car.itemsOrLaps = p.ReadByte();
        if (!pickForm)
            car.checkpoints = p.ReadByte();
    }
    return !p.Bad();
}
