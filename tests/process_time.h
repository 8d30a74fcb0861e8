#pragma once

/// The clock ticks of processor time (user and system) that process `pid` has used, read
/// from /proc (Linux); 0 when it cannot be read.
long CpuTicks(int pid);
