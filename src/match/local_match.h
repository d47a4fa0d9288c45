// The two drivers of a match on this machine alone: one dealt here and played by this machine's
// players (people or the computer) and recorded as it goes, and one watched from a replay.
#pragma once

#include "match/match_driver.h"

class LocalMatch : public MatchDriver {
  public:
    void begin(MatchState &match) override;
    DriverTick tick(MatchState &match, const TickAsks &asks) override;
    ComputerLevel played_by(int p) const override;
    Keep keep(const MatchState &match, Replay &out) const override;
    // The record up to the tick `match` stands at, with its scores and hash as they stand.
    const Replay &record(const MatchState &match);

  private:
    Replay record_;
    bool paused_ = false;
};

class ReplayMatch : public MatchDriver {
  public:
    // The replay must outlive the watching.
    void watch(const Replay *r) { replay_ = r; }
    const Replay *watched() const { return replay_; }
    void begin(MatchState &match) override;
    DriverTick tick(MatchState &match, const TickAsks &asks) override;
    ComputerLevel played_by(int p) const override;
    Keep keep(const MatchState &, Replay &) const override { return Keep::Nothing; }

  private:
    const Replay *replay_ = nullptr;
    bool paused_ = false;
};
