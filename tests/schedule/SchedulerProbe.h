#pragma once

#include "schedule/UpdateScheduler.h"

// The minutes a scheduler has counted since its last scheduled refresh.
struct SchedulerProbe {
    static int ElapsedMinutes(const UpdateScheduler& scheduler) { return scheduler.elapsedMinutes_; }
};
