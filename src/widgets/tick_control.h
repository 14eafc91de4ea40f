#pragma once

namespace plendra {

// The one-second tick (Timer1) of the alarm clocks and calendar signals: windows that show a
// file dialog or run a long command stop it meanwhile, so that no signal fires in the middle.
class TickControl {
  public:
    virtual ~TickControl() = default;

    // Pauses nest: the tick runs again when the last StopTick is matched by a StartTick.
    virtual void StopTick() = 0;
    virtual void StartTick() = 0;
    // Whether a StopTick is not matched yet: a long command or a file dialog is under way.
    virtual bool TickPaused() const = 0;
};

// Keeps the one-second tick stopped while it lives: however the command ends, the tick runs
// again afterwards.
class PausedTick {
  public:
    explicit PausedTick(TickControl& tick) : tick_(tick) { tick_.StopTick(); }
    ~PausedTick() { tick_.StartTick(); }
    PausedTick(const PausedTick&) = delete;
    PausedTick& operator=(const PausedTick&) = delete;

  private:
    TickControl& tick_;
};

}  // namespace plendra
