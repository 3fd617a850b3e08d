#pragma once

#include <QtGlobal>

// What /proc tells about a running process, for measuring a program without hooks inside it.

// User plus system CPU time the process has used so far, in milliseconds; -1 when it cannot be read.
qint64 CpuMilliseconds(qint64 pid);

// The process's peak resident set ("VmHWM") in KiB; -1 when it cannot be read.
qint64 PeakResidentKiB(qint64 pid);
