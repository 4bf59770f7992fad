// Keeps the sound system's own diagnostics out of what a user sees. PortAudio prints lines
// such as "Expression '…' failed in 'src/hostapi/alsa/…'" to standard error from its own
// threads when a device or the sound server goes away. While a PortAudio stream exists, the
// process's standard error passes through a filter thread that drops those lines and passes
// everything else on unchanged, line by line. With MIMICBOX_DEBUG set (not empty) nothing is
// filtered, and ALSA's own error messages are shown as well.
//
// Threads: StreamOpened and StreamClosed may be called from any thread; they count the streams
// under one lock. The filter ends (and has passed on everything written before) when the last
// stream closes, and at process exit.
#pragma once

namespace mb::wave {

void StreamOpened();
void StreamClosed();

// True when MIMICBOX_DEBUG asks to see the sound system's diagnostics.
bool DiagnosticsWanted();

}  // namespace mb::wave
