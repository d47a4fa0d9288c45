#include "net/lobby_client.h"

#include <algorithm>

namespace {

using Phase = LobbyClient::Phase;

void to_phase(LobbyClient &c, Phase p, double now) {
    c.phase = p;
    c.phase_since = now;
}

void emit(LobbyClient &c, LobbyEventType type, const NetAddress &address = {}) {
    LobbyEvent e;
    e.type = type;
    e.code = c.code;
    e.address = address;
    if (type == LobbyEventType::Introduced)
        e.addresses = c.others;
    c.events.push_back(std::move(e));
}

void send_message(LobbyClient &c, const NetAddress &to, const LobbyMessage &m) {
    lobby_encode_into(m, c.bytes);
    if (c.send)
        c.send(to, c.bytes.data(), c.bytes.size());
}

LobbyMessage with_privates(const LobbyClient &c, LobbyType type) {
    LobbyMessage m;
    m.type = type;
    m.private_count = c.private_count;
    std::copy(c.privates, c.privates + LOBBY_PRIVATES_MAX, m.privates);
    return m;
}

void send_register(LobbyClient &c) {
    LobbyMessage m = with_privates(c, LobbyType::Register);
    m.ticket = c.ticket;
    send_message(c, c.lobby, m);
}

void send_join(LobbyClient &c) {
    LobbyMessage m = with_privates(c, LobbyType::Join);
    m.code = c.code;
    send_message(c, c.lobby, m);
}

void send_relay_request(LobbyClient &c) {
    LobbyMessage m;
    m.type = LobbyType::RelayRequest;
    m.code = c.code;
    m.ticket = c.ticket;
    send_message(c, c.lobby, m);
}

void send_punches(LobbyClient &c) {
    LobbyMessage m;
    m.type = LobbyType::Punch;
    m.ticket = c.ticket;
    m.heard = c.heard;
    m.direct = c.hosting && c.phase == Phase::Direct;
    for (const NetAddress &to : c.others)
        send_message(c, to, m);
}

void start(LobbyClient &c, bool hosting, const NetAddress &lobby,
           const std::vector<NetAddress> &privates, double now) {
    const LobbySendFunction send = std::move(c.send);
    c = LobbyClient{};
    c.send = send;
    c.hosting = hosting;
    c.lobby = lobby;
    for (const NetAddress &a : privates)
        if (c.private_count < LOBBY_PRIVATES_MAX && net_address_usable(a))
            c.privates[c.private_count++] = a;
    c.last_answer = now;
    c.next_lobby_send = now + LOBBY_RESEND_SECONDS;
}

// The other's addresses as the introduction gives them: the one the lobby saw, then those the
// other reported, each once.
void take_introduction(LobbyClient &c, const LobbyMessage &m) {
    c.ticket = m.ticket;
    c.others = {m.seen};
    for (int i = 0; i < m.private_count; ++i)
        if (std::find(c.others.begin(), c.others.end(), m.privates[i]) == c.others.end())
            c.others.push_back(m.privates[i]);
}

void on_code_given(LobbyClient &c, const LobbyMessage &m, double now) {
    if (!c.hosting || c.phase == Phase::Idle)
        return;
    const bool fresh = m.code != c.code || m.ticket != c.ticket;
    c.seen = m.seen;
    if (!fresh)
        return;
    c.code = m.code;
    c.ticket = m.ticket;
    // A new room has no joiner yet, whatever the old one had.
    c.others.clear();
    c.heard = c.heard_back = false;
    to_phase(c, Phase::Waiting, now);
    c.next_lobby_send = now + LOBBY_KEEP_ALIVE_SECONDS;
    emit(c, LobbyEventType::CodeArrived, m.seen);
}

void on_introduce(LobbyClient &c, const LobbyMessage &m, double now) {
    const bool expected =
        c.hosting ? c.phase == Phase::Waiting && m.code == c.code && m.ticket == c.ticket
                  : c.phase == Phase::Joining && m.code == c.code;
    if (!expected)
        return;
    take_introduction(c, m);
    to_phase(c, Phase::Punching, now);
    c.introduced_at = now;
    emit(c, LobbyEventType::Introduced);
    // At once: the sooner both send, the sooner both routers are open.
    c.next_punch = now + LOBBY_PUNCH_SECONDS;
    send_punches(c);
    // The joiner has what it asked for; a host goes on keeping its room alive.
    if (!c.hosting)
        c.next_lobby_send = now + LOBBY_RELAY_RESEND_SECONDS;
}

void on_refused(LobbyClient &c, const LobbyMessage &m, double now) {
    switch (m.reason) {
    case LobbyRefusal::Busy:
        if (c.hosting && c.phase == Phase::Registering)
            emit(c, LobbyEventType::LobbyBusy);
        return;
    case LobbyRefusal::Versions:
        if (c.phase == Phase::Registering || c.phase == Phase::Joining) {
            emit(c, LobbyEventType::VersionsDiffer);
            to_phase(c, Phase::Failed, now);
        }
        return;
    default:
        break;
    }
    if (c.hosting || c.phase != Phase::Joining || m.code != c.code)
        return;
    emit(c, m.reason == LobbyRefusal::UnknownCode ? LobbyEventType::UnknownCode
            : m.reason == LobbyRefusal::Full      ? LobbyEventType::FullRoom
                                                  : LobbyEventType::RateLimited);
    to_phase(c, Phase::Failed, now);
}

void on_relay_ready(LobbyClient &c, const LobbyMessage &m, double now) {
    if (c.phase != Phase::AskingRelay || m.code != c.code)
        return;
    to_phase(c, Phase::Relayed, now);
    emit(c, LobbyEventType::RelayReady, c.lobby);
}

// A punch of this room, from wherever the other's router let it out.
void on_punch(LobbyClient &c, const LobbyMessage &m, const NetAddress &from, double now) {
    if (c.others.empty() || m.ticket != c.ticket)
        return;
    if (!c.heard) {
        c.heard = true;
        c.heard_at = from;
    }
    c.heard_back = c.heard_back || m.heard;
    // The host settles: direct once each side has heard the other before the time is up. The
    // joiner follows the host's word, so that the two never settle differently.
    const bool settle =
        c.hosting ? c.phase == Phase::Punching && c.heard_back
                  : (c.phase == Phase::Punching || c.phase == Phase::AskingRelay) && m.direct;
    if (!settle)
        return;
    to_phase(c, Phase::Direct, now);
    c.punch_until = c.hosting ? now + LOBBY_PUNCH_LINGER_SECONDS : now;
    emit(c, LobbyEventType::Direct, c.hosting ? c.heard_at : from);
    if (c.hosting)
        send_punches(c);
}

void lobby_silent(LobbyClient &c, double now) {
    if (!c.told_silent) {
        c.told_silent = true;
        emit(c, LobbyEventType::LobbyNotAnswering);
    }
    // A joiner (and a host's relay) has nothing left to do without the lobby.
    if (!c.hosting || c.phase == Phase::AskingRelay)
        to_phase(c, Phase::Failed, now);
}

// A host introduced to a player who has not arrived in time.
bool waits_for_no_one(const LobbyClient &c, double now) {
    const bool introduced = c.phase == Phase::Punching || c.phase == Phase::AskingRelay ||
                            c.phase == Phase::Direct || c.phase == Phase::Relayed;
    return c.hosting && introduced && !c.player_here &&
           now - c.introduced_at >= LOBBY_ARRIVAL_SECONDS;
}

void give_room_up_for_another(LobbyClient &c, double now) {
    // Copies: hosting anew starts the client from nothing.
    const NetAddress lobby = c.lobby;
    const std::vector<NetAddress> privates(c.privates, c.privates + c.private_count);
    lobby_client_close(c);
    lobby_client_host(c, lobby, privates, now);
}

} // namespace

void lobby_client_host(LobbyClient &c, const NetAddress &lobby,
                       const std::vector<NetAddress> &privates, double now) {
    start(c, true, lobby, privates, now);
    to_phase(c, Phase::Registering, now);
    send_register(c);
}

void lobby_client_join(LobbyClient &c, const NetAddress &lobby, RoomCode code,
                       const std::vector<NetAddress> &privates, double now) {
    start(c, false, lobby, privates, now);
    c.code = code;
    to_phase(c, Phase::Joining, now);
    send_join(c);
}

bool lobby_client_receive(LobbyClient &c, const uint8_t *data, size_t size, const NetAddress &from,
                          double now) {
    LobbyMessage &m = c.message;
    const LobbyDecode got = lobby_decode(data, size, m, c.error);
    if (got == LobbyDecode::NotLobby)
        return false;
    if (c.phase == Phase::Idle || c.phase == Phase::Failed)
        return true;
    if (got == LobbyDecode::OtherProtocol && from == c.lobby &&
        (c.phase == Phase::Registering || c.phase == Phase::Joining)) {
        emit(c, LobbyEventType::VersionsDiffer);
        to_phase(c, Phase::Failed, now);
        return true;
    }
    if (got != LobbyDecode::Ok)
        return true;
    if (m.type == LobbyType::Punch) {
        on_punch(c, m, from, now);
        return true;
    }
    // Everything else is the lobby's to say, and only from its address.
    if (from != c.lobby)
        return true;
    c.last_answer = now;
    c.told_silent = false;
    switch (m.type) {
    case LobbyType::CodeGiven:
        on_code_given(c, m, now);
        break;
    case LobbyType::Introduce:
        on_introduce(c, m, now);
        break;
    case LobbyType::Refused:
        on_refused(c, m, now);
        break;
    case LobbyType::RelayReady:
        on_relay_ready(c, m, now);
        break;
    default:
        break;
    }
    return true;
}

void lobby_client_tick(LobbyClient &c, double now) {
    if (c.phase == Phase::Idle || c.phase == Phase::Failed)
        return;
    if (waits_for_no_one(c, now)) {
        give_room_up_for_another(c, now);
        return;
    }
    // Punches while unsettled, and a settled host's lingering ones.
    const bool punching = c.phase == Phase::Punching || c.phase == Phase::AskingRelay ||
                          (c.phase == Phase::Direct && now < c.punch_until);
    if (punching && now >= c.next_punch && !(c.hosting && c.phase == Phase::AskingRelay)) {
        send_punches(c);
        c.next_punch = now + LOBBY_PUNCH_SECONDS;
    }
    if (c.phase == Phase::Punching && now - c.phase_since >= LOBBY_DIRECT_SECONDS) {
        to_phase(c, Phase::AskingRelay, now);
        c.last_answer = now;
        send_relay_request(c);
        c.next_lobby_send = now + LOBBY_RELAY_RESEND_SECONDS;
    }
    const bool awaiting =
        c.phase == Phase::Registering || c.phase == Phase::Joining || c.phase == Phase::AskingRelay;
    if (awaiting && now - c.last_answer >= LOBBY_ANSWER_SECONDS) {
        lobby_silent(c, now);
        if (c.phase == Phase::Failed)
            return;
        // A host goes on asking, less often, and plays by address meanwhile.
        c.last_answer = now;
    }
    if (now < c.next_lobby_send)
        return;
    switch (c.phase) {
    case Phase::Registering:
        send_register(c);
        c.next_lobby_send = now + (c.told_silent ? LOBBY_KEEP_ALIVE_SECONDS : LOBBY_RESEND_SECONDS);
        break;
    case Phase::Joining:
        send_join(c);
        c.next_lobby_send = now + LOBBY_RESEND_SECONDS;
        break;
    case Phase::AskingRelay:
        send_relay_request(c);
        c.next_lobby_send = now + LOBBY_RELAY_RESEND_SECONDS;
        break;
    case Phase::Punching:
        // A joiner that has heard nothing from the host asks again: the lobby then tells both
        // again, and the host's introduction may be the one that was lost, which the host could
        // not know to ask for.
        if (!c.hosting && !c.heard) {
            send_join(c);
            c.next_lobby_send = now + LOBBY_RESEND_SECONDS;
            break;
        }
        [[fallthrough]];
    default:
        // A host keeps its room alive whatever else it does; a joiner has nothing to send.
        if (c.hosting)
            send_register(c);
        c.next_lobby_send = now + LOBBY_KEEP_ALIVE_SECONDS;
        break;
    }
}

void lobby_client_player_here(LobbyClient &c) {
    c.player_here = true;
}

bool lobby_client_event(LobbyClient &c, LobbyEvent &event) {
    if (c.events.empty())
        return false;
    event = std::move(c.events.front());
    c.events.pop_front();
    return true;
}

void lobby_client_close(LobbyClient &c) {
    if (c.hosting && c.ticket != 0 && c.phase != Phase::Idle) {
        LobbyMessage m;
        m.type = LobbyType::Close;
        m.code = c.code;
        m.ticket = c.ticket;
        send_message(c, c.lobby, m);
    }
    c.phase = Phase::Idle;
}
