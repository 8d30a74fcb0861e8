#pragma once

/// Loads the newest log entries and fills them into "kvz-xfer.pcb", writing "xfers.pcb".
void CompileList();
