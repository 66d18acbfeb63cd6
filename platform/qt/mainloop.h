// mainloop.h — waiting for the core's next timer inside Qt's own event loop, with no Qt timer.
#pragma once

#include <vector>

#include <glib.h>

namespace desktop {

// Qt runs this thread's events from glib's default main context. Waiting here drives one of
// its iterations by hand, with the core's deadline added to its poll: everything Qt waits for
// (its timers, posted events, the X connection's reader, socket notifiers) is dispatched as
// Qt's own iteration would, and a wait that ends at the deadline dispatches nothing. An idle
// minute then costs the poll and the tick, not a Qt timer started, fired and stopped.
class MainContextWait {
public:
    MainContextWait();
    // False when Qt's dispatcher isn't glib's (QT_NO_GLIB): the caller waits its own way.
    bool Usable() const { return usable_; }
    // One iteration, blocking at most MILLISECONDS; false if it couldn't be run.
    bool Wait(int milliseconds);

private:
    bool usable_ = false;
    std::vector<GPollFD> polled_;
};

}  // namespace desktop
