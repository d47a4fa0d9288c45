/*
 * Plays one online match between two OnlineMatch machines in a single process, on a simulated
 * clock and a link that delays, loses, repeats and reorders messages. The main loop handles
 * whichever is due first, a message on the wire or a machine's tick; ticks send through a callback
 * that puts encoded messages on the wire, and deliveries fill the inbox that the next tick
 * empties. Afterwards the host's replay is run offline and compared with the result. The same
 * machines and tick also run in real time over ENet on loopback to measure bandwidth. Simulations
 * share global state, so they must run one at a time.
 */
#include "netsim.h"

#include "match/computer_player.h"
#include "match/replay.h"
#include "net/link.h"
#include "net/online_match.h"
#include "core/version.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <queue>
#include <random>
#include <thread>

namespace {

constexpr double TICK_MS = 1000.0 / TICK_RATE;
// How long past a match's own length the simulation goes on before it gives up on an end.
constexpr double SPARE_MS = 60 * 1000.0;

struct Machine {
    int side = 0;
    // Made once the match starts, where it stays: its session calls back into it.
    std::optional<OnlineMatch> match;
    ComputerMind mind;
    std::vector<NetMessage> inbox;
    // A machine's next tick is due at first_tick_ms + ticks * TICK_MS, worked out afresh each time
    // so that no rounding error builds up.
    double first_tick_ms = 0;
    long ticks = 0;
    int time_up_sounds = 0;
    uint64_t bytes_sent = 0;
    uint64_t messages_sent = 0;
    // Sequence of the unreliable messages sent, and the newest delivered, as ENet keeps them.
    uint32_t sent_sequence = 0;
    // 0 means nothing delivered yet; the sender numbers its messages from 1.
    uint32_t delivered_sequence = 0;
    // When the latest reliable message this machine sent arrives; the next one may not arrive
    // sooner.
    double last_reliable_ms = 0;
    // Time of the host's first Paused step, negative until then.
    double paused_since = -1;
};

struct InFlight {
    double at;
    long order;
    int to;
    bool sequenced;
    uint32_t sequence;
    std::vector<uint8_t> bytes;
    // Used with std::greater, this puts the earliest arrival on top. A priority queue keeps no
    // order among equals, so order makes messages due at the same moment come out as they were
    // sent.
    bool operator>(const InFlight &o) const { return at != o.at ? at > o.at : order > o.order; }
};

struct World {
    const SimMatch *m = nullptr;
    Machine machines[PLAYER_COUNT];
    std::priority_queue<InFlight, std::vector<InFlight>, std::greater<InFlight>> wire;
    std::mt19937 rng;
    long order = 0;
    double now = 0;

    // In 0 to 1 with 1 left out, so a probability of 0 can never come true.
    double chance() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    double one_way() {
        const double j = m->link.jitter_ms;
        // Jitter can exceed half the round trip: 20 ms with 30 ms of jitter spans -20 to 40 ms,
        // and the negative part becomes 0 so that nothing arrives before it was sent.
        return std::max(0.0, m->link.round_trip_ms / 2 +
                                 (j > 0 ? std::uniform_real_distribution<double>(-j, j)(rng) : 0));
    }
};

struct Sender {
    World *world;
    int from;
};
// Each match holds a pointer to its entry here as the callback's user data. The entries are
// rewritten for every simulation and point into that call's World.
Sender senders[PLAYER_COUNT];

// ENet's headers around a message of the game's: the protocol header with its peer and sent time
// and its checksum, and the command's header with its channel, sequence numbers and length.
constexpr uint64_t ENET_HEADERS = 4 + 4 + 8;

void send_on_wire(void *user, const NetMessage &msg) {
    Sender &s = *static_cast<Sender *>(user);
    World &w = *s.world;
    Machine &from = w.machines[s.from];
    // What crosses is the message's bytes, and what arrives is what those bytes decode to.
    const std::vector<uint8_t> bytes = net_encode(msg);
    // Counted before the loss is drawn, so a lost message still costs its bytes, while resends and
    // duplicates add none.
    from.bytes_sent += ENET_HEADERS + bytes.size();
    ++from.messages_sent;
    const int to = 1 - s.from;
    const LinkConditions &link = w.m->link;
    if (msg.type != NetType::Frames) {
        // Reliable and in order: a loss costs a resend a round trip later.
        double at = w.now + w.one_way();
        // Each loss adds a round trip, or 20 ms if that is longer: two losses at 100 ms add 200
        // ms. The loss rate must stay below 1 for this to end.
        while (w.chance() < link.loss)
            at += std::max(link.round_trip_ms, 20.0);
        // A message worked out to arrive at 150 ms after one due at 180 ms waits until 180, and
        // its later order number puts it second.
        at = std::max(at, from.last_reliable_ms);
        from.last_reliable_ms = at;
        w.wire.push({at, w.order++, to, false, 0, bytes});
        return;
    }
    // Numbered before the loss is drawn, so a loss leaves a gap. The receiver only asks for a
    // newer number and does not wait for the missing one.
    const uint32_t sequence = ++from.sent_sequence;
    if (w.chance() < link.loss)
        return;
    double at = w.now + w.one_way();
    // A tick and a half of delay lets the next tick's message overtake this one, which is then
    // dropped as old on delivery.
    if (w.chance() < link.reorder)
        at += TICK_MS * 1.5;
    w.wire.push({at, w.order++, to, true, sequence, bytes});
    // The copy keeps the same sequence number, so the receiver takes whichever arrives first and
    // drops the other.
    if (w.chance() < link.duplicate)
        w.wire.push({at + w.one_way() / 4, w.order++, to, true, sequence, bytes});
}

void deliver(World &w, const InFlight &f) {
    Machine &to = w.machines[f.to];
    if (f.sequenced) {
        // ENet's unreliable sequenced channel: an older datagram than one already given is dropped.
        if (f.sequence <= to.delivered_sequence)
            return;
        to.delivered_sequence = f.sequence;
    }
    NetMessage m;
    std::string error;
    // A message that does not decode is dropped without a report.
    if (net_decode(f.bytes.data(), f.bytes.size(), m, error))
        to.inbox.push_back(m);
}

// One tick of a machine, as the game runs it: the other's messages taken, this machine's frame
// given when the match wants it, the match stepped, and a pause lifted by the host after a while.
void tick(World &w, Machine &m) {
    OnlineMatch &match = *m.match;
    // Messages are taken before the step, so whatever arrived by this tick counts in it.
    for (const NetMessage &msg : m.inbox)
        match.receive(msg);
    m.inbox.clear();
    if (match.wants_local_frame()) {
        NetFrame f;
        f.controls = computer_decide(m.mind, match.state());
        const int t = match.session().known[m.side];
        // The pause or leave goes on the host's frame given while known[0] equals the tick asked
        // for. A setting of 0 means none.
        if (m.side == 0 && w.m->host_pauses_at && t == w.m->host_pauses_at)
            f.pause = true;
        if (m.side == 0 && w.m->host_leaves_at && t == w.m->host_leaves_at)
            f.leave = true;
        match.add_local_frame(f);
    }
    const OnlineStep step = match.step();
    // Summed over all steps, so a time-up reported again after a rollback shows as 2, which the
    // soak counts as a fault.
    m.time_up_sounds += step.events.time_up;
    // Only the host resumes. The first Paused step notes the time and later ones compare: paused
    // at 2000 ms with pause_ms 500, it resumes on the first tick from 2500 ms.
    if (step.what == SessionStep::Paused && m.side == 0) {
        if (m.paused_since < 0)
            m.paused_since = w.now;
        else if (w.now - m.paused_since >= w.m->pause_ms)
            match.resume();
    }
}

// The host's Start of the simulated match: what the game's host sends the joiner.
NetMessage sim_start(const MatchLayout &layout, const SimMatch &sim) {
    uint8_t kinds[PLAYER_COUNT];
    for (int p = 0; p < PLAYER_COUNT; ++p)
        kinds[p] = static_cast<uint8_t>(sim.levels[p]);
    return start_message(1, layout, kinds, sim.input_delay);
}

} // namespace

SimOutcome simulate_match(const SimMatch &sim) {
    World w;
    w.m = &sim;
    w.rng.seed(sim.seed);
    // rng drives only the link. rand() is seeded apart from it, before the layout is dealt and the
    // minds are made, so that draws from it repeat with the seed.
    std::srand(sim.seed);
    SimOutcome out;
    out.layout = deal_layout();
    const NetMessage start = sim_start(out.layout, sim);
    // A negative start_gap_ms asks for the default, half the round trip: at 100 ms the joiner
    // starts 50 ms after the host.
    const double gap = sim.start_gap_ms >= 0 ? sim.start_gap_ms : sim.link.round_trip_ms / 2;
    for (int side = 0; side < PLAYER_COUNT; ++side) {
        Machine &m = w.machines[side];
        m.side = side;
        m.mind = new_computer_mind(sim.levels[side], side);
        m.first_tick_ms = side == 0 ? 0 : gap;
        senders[side] = {&w, side};
        m.match.emplace(start, side, send_on_wire, &senders[side]);
    }
    // Waiting and pauses stretch a match beyond its nominal length; the spare minute absorbs them.
    // Giving up leaves at least one side unfinished, which the soak reports.
    const double give_up = gap + MATCH_TICKS * TICK_MS + SPARE_MS;
    int widest = 0;
    for (;;) {
        Machine &a = w.machines[0], &b = w.machines[1];
        const double next_a = a.first_tick_ms + a.ticks * TICK_MS;
        const double next_b = b.first_tick_ms + b.ticks * TICK_MS;
        const double next_tick = std::min(next_a, next_b);
        // On a tie the message goes first, so the tick sees it. Nothing is sent to arrive before
        // now, so the clock does not run backwards.
        if (!w.wire.empty() && w.wire.top().at <= next_tick) {
            w.now = w.wire.top().at;
            deliver(w, w.wire.top());
            // Popped only after delivery, because deliver reads the queue's own element by
            // reference.
            w.wire.pop();
            continue;
        }
        w.now = next_tick;
        if (w.now > give_up)
            break;
        Machine &m = next_a <= next_b ? a : b;
        tick(w, m);
        ++m.ticks;
        // How far apart the two stand when both run, away from the start and the end.
        const int sa = a.match->session().stepped, sb = b.match->session().stepped;
        // The first two seconds and the last one are left out, where the staggered start and end
        // would count as a gap.
        if (std::min(sa, sb) > 2 * TICK_RATE && std::max(sa, sb) < MATCH_TICKS - TICK_RATE)
            widest = std::max(widest, std::abs(sa - sb));
        if (a.match->finished() && b.match->finished())
            break;
    }
    out.seconds = w.now / 1000.0;
    for (int side = 0; side < PLAYER_COUNT; ++side) {
        const Machine &m = w.machines[side];
        const Session &s = m.match->session();
        SimSide &o = out.side[side];
        o.final_hash = match_hash(m.match->state());
        o.final_score[0] = m.match->state().score[0];
        o.final_score[1] = m.match->state().score[1];
        o.end = s.end;
        o.finished = m.match->finished();
        o.disagreed = m.match->disagreed();
        o.ticks_waited = s.ticks_waited;
        o.ticks_slowed = s.ticks_slowed;
        o.rollbacks = s.rollbacks;
        o.deepest_rollback = s.deepest_rollback;
        o.time_up_sounds = m.time_up_sounds;
        o.bytes_sent = m.bytes_sent;
        o.messages_sent = m.messages_sent;
        o.widest_gap = widest;
    }
    // The match kept as the host keeps its replay, read back from the file's bytes and replayed.
    const Replay kept = w.machines[0].match->replay();
    for (int p = 0; p < PLAYER_COUNT; ++p)
        out.controls[p] = kept.controls[p];
    // Replayed from memory first, then again below from encoded and decoded bytes, so a fault in
    // the file format shows apart from one in the match.
    out.offline_hash = replay_outcome(kept).final_hash;
    const std::vector<uint8_t> bytes = encode_replay(kept);
    Replay read;
    std::string error;
    if (!decode_replay(bytes.data(), bytes.size(), read, error)) {
        out.replay_line = error;
    } else if (sim.check_replay_fully) {
        out.replay_as_recorded = check_replay(read, out.replay_line);
    } else {
        const ReplayOutcome o = replay_outcome(read);
        // The quicker check compares just the final hash and both scores.
        out.replay_as_recorded = o.final_hash == read.final_hash &&
                                 o.final_state.score[0] == read.final_score[0] &&
                                 o.final_state.score[1] == read.final_score[1];
        char line[64];
        std::snprintf(line, sizeof line, "replayed to hash %016llx",
                      static_cast<unsigned long long>(o.final_hash));
        out.replay_line = line;
    }
    return out;
}

namespace {

// Here the user data is the link itself, so tick works unchanged over a real connection.
void send_over_link(void *user, const NetMessage &m) {
    link_send(*static_cast<NetLink *>(user), m);
}

} // namespace

EnetFigures measure_over_enet(double seconds) {
    using Clock = std::chrono::steady_clock;
    EnetFigures f;
    NetLink links[PLAYER_COUNT];
    std::string error;
    if (!link_host(links[0], 0, 0, error))
        return f;
    const uint16_t port = links[0].host->address.port;
    std::atomic<bool> joined{false}, done{false};
    // Joining has its own thread because this one must keep servicing the host for the connection
    // to be answered. links[1] is left alone here until that thread has been joined.
    std::thread joiner([&] {
        std::string join_error;
        joined = link_join(links[1], "127.0.0.1", port, 0, join_error);
        done = true;
    });
    const Clock::time_point asked = Clock::now();
    // Ends when the join succeeds or fails, or after 8 seconds.
    while (!done && Clock::now() - asked < std::chrono::seconds(8)) {
        link_service(links[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    joiner.join();
    f.connected = joined && links[0].state == LinkState::Connected;
    if (f.connected) {
        SimMatch sim;
        World w;
        w.m = &sim;
        std::srand(sim.seed);
        const NetMessage dealt = sim_start(deal_layout(), sim);
        for (int side = 0; side < PLAYER_COUNT; ++side) {
            Machine &m = w.machines[side];
            m.side = side;
            m.mind = new_computer_mind(sim.levels[side], side);
            m.match.emplace(dealt, side, send_over_link, &links[side]);
        }
        // Taken after connecting, so the handshake's bytes stay out of the rates.
        const uint64_t sent_before[PLAYER_COUNT] = {links[0].counters.bytes_sent,
                                                    links[1].counters.bytes_sent};
        const Clock::time_point start = Clock::now();
        const auto tick_time = std::chrono::microseconds(static_cast<long>(1e6 / TICK_RATE));
        // next advances in fixed steps from start, so a late wake-up does not shift later ticks;
        // overdue ones run at once.
        for (Clock::time_point next = start;
             Clock::now() - start < std::chrono::duration<double>(seconds); next += tick_time) {
            std::this_thread::sleep_until(next);
            for (int side = 0; side < PLAYER_COUNT; ++side) {
                link_service(links[side]);
                NetMessage msg;
                while (link_receive(links[side], msg))
                    w.machines[side].inbox.push_back(msg);
                tick(w, w.machines[side]);
            }
            ++f.ticks;
        }
        // The loop ends somewhat past the time asked for, so the rates divide by the time really
        // taken.
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        f.host_bytes_per_second = (links[0].counters.bytes_sent - sent_before[0]) / took;
        f.joiner_bytes_per_second = (links[1].counters.bytes_sent - sent_before[1]) / took;
    }
    // The matches that send through these links went out of scope with the block above.
    link_close(links[1]);
    link_close(links[0]);
    return f;
}
