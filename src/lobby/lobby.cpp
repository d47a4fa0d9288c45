/*
 * Decides what to answer to each datagram and when a room ends, leaving the results in the Lobby
 * and the outbox. lobby_receive decodes a datagram and passes it to a handler by its type, or to
 * the relay when it is not a lobby message; lobby_tick closes expired rooms from a queue of
 * deadlines. Handlers find the sender's room by its address through `members`, which has to agree
 * with `rooms`: opening and joining add to it, and close_room removes from both. Answers are built
 * in the shared scratch message `lobby.out` and copied into the outbox as bytes.
 */
#include "lobby/lobby.h"

#include <algorithm>
#include <cstring>

namespace {

// The port takes the low 16 bits and the host those above, so host 1 with port 2 gives 65538, and
// the same host on another port is another member.
uint64_t key_of(const NetAddress &a) {
    return static_cast<uint64_t>(a.host) << 16 | a.port;
}

void queue(LobbyOutbox &outbox, const NetAddress &to, const uint8_t *data, size_t size) {
    // The offset is read before the bytes are appended, so it marks where this datagram starts.
    // Unlike a pointer, it stays good when the vector grows.
    outbox.sends.push_back({to, outbox.bytes.size(), size});
    outbox.bytes.insert(outbox.bytes.end(), data, data + size);
}

void send(Lobby &lobby, LobbyOutbox &outbox, const NetAddress &to, const LobbyMessage &m) {
    // `encoded` is overwritten by the next send; queue copies it into the outbox first, so one
    // handler can send twice.
    lobby_encode_into(m, lobby.encoded);
    queue(outbox, to, lobby.encoded.data(), lobby.encoded.size());
}

void refuse(Lobby &lobby, LobbyOutbox &outbox, const NetAddress &to, LobbyRefusal reason,
            RoomCode code) {
    LobbyMessage &m = lobby.out;
    // `out` still holds the last answer, so it is reset to keep that one's fields out of this one.
    m = LobbyMessage{};
    m.type = LobbyType::Refused;
    m.reason = reason;
    m.code = code;
    send(lobby, outbox, to, m);
}

std::string line(const Lobby &lobby, const LobbyRoom &room, const char *what,
                 const NetAddress *by) {
    std::string l = "room " + room_code_text(room.code) + " " + what;
    if (lobby.verbose && by)
        l += " by " + net_address_text(*by);
    return l;
}

void close_room(Lobby &lobby, std::unordered_map<uint32_t, LobbyRoom>::iterator it,
                const char *why) {
    // This refers into the map, so the log line and the member keys are taken from it before the
    // erase at the end.
    const LobbyRoom &room = it->second;
    lobby.log.push_back(line(lobby, room, "closed", nullptr) + ": " + why);
    lobby.members.erase(key_of(room.host));
    if (room.joined)
        lobby.members.erase(key_of(room.joiner));
    lobby.rooms.erase(it);
}

// Goes from address to code and from code to room, and gives null for an address in no room. The
// pointer holds until that room is erased, as an unordered_map keeps its elements in place when it
// grows.
LobbyRoom *room_of(Lobby &lobby, const NetAddress &a) {
    const auto m = lobby.members.find(key_of(a));
    if (m == lobby.members.end())
        return nullptr;
    const auto r = lobby.rooms.find(m->second);
    return r == lobby.rooms.end() ? nullptr : &r->second;
}

void copy_privates(const LobbyMessage &m, NetAddress (&to)[LOBBY_PRIVATES_MAX], uint8_t &count) {
    count = m.private_count;
    // Every slot is copied, used or not; `count` tells how many matter.
    std::copy(m.privates, m.privates + LOBBY_PRIVATES_MAX, to);
}

void code_given(Lobby &lobby, LobbyOutbox &outbox, const LobbyRoom &room) {
    LobbyMessage &m = lobby.out;
    m = LobbyMessage{};
    m.type = LobbyType::CodeGiven;
    m.code = room.code;
    m.ticket = room.ticket;
    m.seen = room.host;
    send(lobby, outbox, room.host, m);
}

// A code no room holds yet, from the kernel's random source.
bool fresh_code(const Lobby &lobby, RoomCode &code) {
    // The bound ends the search when the random source keeps failing or the codes drawn are taken;
    // the Register is then refused as Busy.
    for (int tries = 0; tries < 16; ++tries)
        if (room_code_random(code) && lobby.rooms.find(code.number) == lobby.rooms.end())
            return true;
    return false;
}

void on_register(Lobby &lobby, const LobbyMessage &m, const NetAddress &from, double now,
                 LobbyOutbox &outbox) {
    if (LobbyRoom *room = room_of(lobby, from)) {
        if (room->host != from) {
            // A joiner's address cannot host as well: the relay tells rooms apart by address.
            refuse(lobby, outbox, from, LobbyRefusal::Busy, room->code);
            return;
        }
        // The room's own ticket keeps it alive and may change its addresses; a Register with no
        // ticket from its address is a first one whose answer was lost, and gets the same room.
        if (m.ticket == room->ticket) {
            // The queued deadline is left alone, and lobby_tick works out the new time when it
            // comes up: opened at 0 and registered again at 10, a room is looked at at 15 and put
            // back for 25.
            room->host_registered = now;
            copy_privates(m, room->host_privates, room->host_private_count);
        }
        code_given(lobby, outbox, *room);
        return;
    }
    RoomCode code;
    uint64_t ticket = 0;
    // The checks stop at the first that fails, so a full lobby draws no random numbers. A ticket
    // of 0 is turned down because it is what a room holds before it is given one.
    if (lobby.rooms.size() >= lobby.rooms_max || !fresh_code(lobby, code) || !random_u64(ticket) ||
        ticket == 0) {
        refuse(lobby, outbox, from, LobbyRefusal::Busy, RoomCode{});
        return;
    }
    // This creates the room; fresh_code has just found the code free, so no other room is
    // overwritten.
    LobbyRoom &room = lobby.rooms[code.number];
    room.code = code;
    room.ticket = ticket;
    room.host = from;
    copy_privates(m, room.host_privates, room.host_private_count);
    room.host_registered = now;
    room.host_heard = now;
    lobby.members[key_of(from)] = code.number;
    // The room's one entry in the queue, which lobby_tick later puts back or drops.
    lobby.deadlines.push({now + LOBBY_ROOM_SECONDS, code.number, ticket});
    lobby.log.push_back(line(lobby, room, "opened", &from));
    code_given(lobby, outbox, room);
}

void introduce(Lobby &lobby, LobbyOutbox &outbox, const LobbyRoom &room) {
    LobbyMessage &m = lobby.out;
    m = LobbyMessage{};
    m.type = LobbyType::Introduce;
    m.code = room.code;
    m.ticket = room.ticket;
    m.seen = room.host;
    m.private_count = room.host_private_count;
    std::copy(room.host_privates, room.host_privates + LOBBY_PRIVATES_MAX, m.privates);
    send(lobby, outbox, room.joiner, m);
    // Code and ticket stay as they were, so each side gets the same ticket and the other's
    // addresses.
    m.seen = room.joiner;
    m.private_count = room.joiner_private_count;
    std::copy(room.joiner_privates, room.joiner_privates + LOBBY_PRIVATES_MAX, m.privates);
    send(lobby, outbox, room.host, m);
}

void on_join(Lobby &lobby, const LobbyMessage &m, const NetAddress &from, double now,
             LobbyOutbox &outbox) {
    // Checked before the code is looked up, so a refused address cannot learn whether a code
    // exists; a right code is refused as well.
    if (unknown_codes_refused(lobby.unknown_codes, from.host, now)) {
        refuse(lobby, outbox, from, LobbyRefusal::RateLimited, m.code);
        return;
    }
    const auto it = lobby.rooms.find(m.code.number);
    if (it == lobby.rooms.end()) {
        // The twentieth strike within 60 seconds is still answered UnknownCode; the refusal begins
        // with the next Join.
        unknown_codes_strike(lobby.unknown_codes, from.host, now);
        refuse(lobby, outbox, from, LobbyRefusal::UnknownCode, m.code);
        return;
    }
    LobbyRoom &room = it->second;
    if (room.joined && room.joiner == from) {
        // Again, its introduction lost on the way: both are told again.
        introduce(lobby, outbox, room);
        return;
    }
    // A second joiner, the host itself, or an address that is in another room.
    if (room.joined || room_of(lobby, from)) {
        refuse(lobby, outbox, from, LobbyRefusal::Full, m.code);
        return;
    }
    room.joined = true;
    room.joiner = from;
    copy_privates(m, room.joiner_privates, room.joiner_private_count);
    // lobby_receive looked for this address's room before it had one, so its time is set here.
    room.joiner_heard = now;
    lobby.members[key_of(from)] = room.code.number;
    lobby.log.push_back(line(lobby, room, "joined", &from));
    introduce(lobby, outbox, room);
}

void relay_ready(Lobby &lobby, LobbyOutbox &outbox, const LobbyRoom &room, const NetAddress &to) {
    LobbyMessage &m = lobby.out;
    m = LobbyMessage{};
    m.type = LobbyType::RelayReady;
    m.code = room.code;
    send(lobby, outbox, to, m);
}

void on_relay_request(Lobby &lobby, const LobbyMessage &m, const NetAddress &from, double now,
                      LobbyOutbox &outbox) {
    LobbyRoom *room = room_of(lobby, from);
    // Only the room's two members, from the addresses they spoke from, with its ticket: nothing
    // to say to anyone else, not even whether the code exists.
    if (!room || !room->joined || room->code != m.code || room->ticket != m.ticket) {
        ++lobby.counters.ignored;
        return;
    }
    // Each side's request is remembered, and asking twice counts once, so one side alone cannot
    // start the relay.
    const bool from_host = room->host == from;
    (from_host ? room->host_asked : room->joiner_asked) = true;
    // Already running: only the side that asked again is answered.
    if (room->relaying) {
        relay_ready(lobby, outbox, *room, from);
        return;
    }
    if (!room->host_asked || !room->joiner_asked)
        return;
    // From here on lobby_tick goes by when each side was last heard, no longer by the host's last
    // Register.
    room->relaying = true;
    room->to_joiner = RelayBucket{LOBBY_RELAY_BURST_BYTES, now};
    room->to_host = RelayBucket{LOBBY_RELAY_BURST_BYTES, now};
    if (lobby.verbose)
        lobby.log.push_back(line(lobby, *room, "relaying", nullptr));
    relay_ready(lobby, outbox, *room, room->host);
    relay_ready(lobby, outbox, *room, room->joiner);
}

void on_close(Lobby &lobby, const LobbyMessage &m, const NetAddress &from) {
    LobbyRoom *room = room_of(lobby, from);
    // The joiner got the ticket with its introduction too, so it is the address check that leaves
    // closing to the host.
    if (!room || room->host != from || room->code != m.code || room->ticket != m.ticket) {
        ++lobby.counters.ignored;
        return;
    }
    close_room(lobby, lobby.rooms.find(room->code.number), "closed by its host");
}

// Whether the bucket holds `size` bytes now, taking them if so.
bool take(RelayBucket &b, size_t size, double now) {
    // The bucket refills with the time since the last call, up to the burst: an empty one holds
    // 1638.4 bytes after 0.1 seconds and is full after 0.125.
    b.bytes =
        std::min(LOBBY_RELAY_BURST_BYTES, b.bytes + (now - b.at) * LOBBY_RELAY_BYTES_PER_SECOND);
    // Moved on even when the datagram is then held back, or the next call would count the same
    // time twice.
    b.at = now;
    // A refused datagram takes nothing, and one larger than the burst of 2048 bytes never passes.
    if (b.bytes < static_cast<double>(size))
        return false;
    b.bytes -= static_cast<double>(size);
    return true;
}

// A datagram that is not the lobby's: one side's, for the other, where the two are relayed.
void relay(Lobby &lobby, const uint8_t *data, size_t size, const NetAddress &from, double now,
           LobbyOutbox &outbox) {
    LobbyRoom *room = room_of(lobby, from);
    if (!room || !room->relaying) {
        ++lobby.counters.ignored;
        return;
    }
    // The sender is marked as heard before the cap is applied, so a side whose datagrams are held
    // back still keeps the relay alive.
    const bool from_host = room->host == from;
    (from_host ? room->host_heard : room->joiner_heard) = now;
    if (!take(from_host ? room->to_joiner : room->to_host, size, now)) {
        ++lobby.counters.capped;
        return;
    }
    ++lobby.counters.relayed;
    lobby.counters.relayed_bytes += size;
    (from_host ? lobby.counters.relayed_to_joiners : lobby.counters.relayed_to_hosts) += size;
    queue(outbox, from_host ? room->joiner : room->host, data, size);
}

} // namespace

void lobby_receive(Lobby &lobby, const uint8_t *data, size_t size, const NetAddress &from,
                   double now, LobbyOutbox &outbox) {
    ++lobby.counters.datagrams;
    // Handlers read the request here while they build answers in `lobby.out`; with one message for
    // both, the reset there would wipe the request.
    LobbyMessage &m = lobby.in;
    switch (lobby_decode(data, size, m, lobby.error)) {
    case LobbyDecode::NotLobby:
        relay(lobby, data, size, from, now, outbox);
        return;
    case LobbyDecode::Bad:
        ++lobby.counters.ignored;
        return;
    case LobbyDecode::OtherProtocol:
        // The first bytes of every protocol say that much; a shorter datagram gets nothing.
        if (size >= LOBBY_REFUSED_BYTES)
            refuse(lobby, outbox, from, LobbyRefusal::Versions, RoomCode{});
        else
            ++lobby.counters.ignored;
        return;
    case LobbyDecode::Ok:
        break;
    }
    // Anything from a room's member keeps its side awake: its room and its relay.
    if (LobbyRoom *room = room_of(lobby, from))
        (room->host == from ? room->host_heard : room->joiner_heard) = now;
    switch (m.type) {
    case LobbyType::Register:
        on_register(lobby, m, from, now, outbox);
        return;
    case LobbyType::Join:
        on_join(lobby, m, from, now, outbox);
        return;
    case LobbyType::RelayRequest:
        on_relay_request(lobby, m, from, now, outbox);
        return;
    case LobbyType::Close:
        on_close(lobby, m, from);
        return;
    default:
        // The lobby's own answers and the games' punches: nothing for a lobby to do.
        ++lobby.counters.ignored;
        return;
    }
}

void lobby_tick(Lobby &lobby, double now) {
    for (int work = 0;
         work < LOBBY_TICK_WORK && !lobby.deadlines.empty() && lobby.deadlines.top().at <= now;
         ++work) {
        // Copied, since the pop removes the entry it came from.
        const LobbyDeadline d = lobby.deadlines.top();
        lobby.deadlines.pop();
        const auto it = lobby.rooms.find(d.code);
        // Closed already, maybe with its code given again since.
        if (it == lobby.rooms.end() || it->second.ticket != d.ticket)
            continue;
        const LobbyRoom &room = it->second;
        // The quieter side decides for a relay: with the host heard at 100 and the joiner at 104,
        // it is due at 110.
        const double due =
            room.relaying ? std::min(room.host_heard, room.joiner_heard) + LOBBY_RELAY_QUIET_SECONDS
                          : room.host_registered + LOBBY_ROOM_SECONDS;
        // A room put back is due strictly later than `now`, so this call does not meet it again.
        if (due > now)
            lobby.deadlines.push({due, d.code, d.ticket});
        else
            close_room(lobby, it, room.relaying ? "its relay went quiet" : "its host went quiet");
    }
    unknown_codes_sweep(lobby.unknown_codes, now, LOBBY_TICK_WORK);
}
