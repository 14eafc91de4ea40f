#pragma once

namespace plendra {

// Shows the busy cursor over the whole program while it lives, however the work it covers
// ends.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Shows the usual arrow while it lives, also under a BusyCursor: a message box or a progress
// box waits for the user, and the cursor says so.
class ArrowCursor {
  public:
    ArrowCursor();
    ~ArrowCursor();
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;

  private:
    bool pushed_;
};

}  // namespace plendra
