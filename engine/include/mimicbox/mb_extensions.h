/* Entry points of MB_Engine_DLL beyond the mb_sub_ table of mb_engine.h, all named mbx_.
 * The same rules hold: one engine per process, mb_sub_001 first, nothing thrown, bool is the
 * one-byte C bool. Front ends reach them through the client layer (client/). */
#ifndef MIMICBOX_MB_EXTENSIONS_H
#define MIMICBOX_MB_EXTENSIONS_H

#include "mimicbox/mb_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Real-time imitation in the frame mode: each captured frame of 2048 samples (46 ms) is
 * translated and played at once, instead of each block of 16384. */
#define MBX_REALTIME_FRAMES 1u

/* Starts real-time imitation on capture device `input` and playback device `output` (as
 * mb_sub_061 and mb_sub_062) at `quality` (as mb_sub_010), in the block mode of mb_sub_003 or,
 * with MBX_REALTIME_FRAMES in `flags`, in the frame mode. Returns, like mb_sub_003(false),
 * once the run is under way; false when a run was going on already (nothing changes then) or
 * this one ended at its start (the message callback says why). mb_sub_004, mb_sub_005,
 * mb_sub_078, mb_sub_077, mb_sub_080 and mb_sub_081 work on a run of either mode. */
MB_EXPORT bool mbx_realtime_start(int32_t quality, int32_t input, int32_t output, uint32_t flags);

/* What the frame mode gave up to keep its delay in the current or last run (all 0 in the block
 * mode, which delays sound rather than losing it): frames cut, wholly or in part, because they
 * were ready too late; captured frames skipped because processing had fallen behind; and the
 * captured samples never played for these reasons or because the playback device's clock ran
 * slower than the capture device's (the readout of capture to sound takes them into account).
 * Any pointer may be null. */
MB_EXPORT void mbx_realtime_counts(int64_t *late_frames_dropped, int64_t *captured_frames_skipped,
                                   int64_t *unplayed_samples);

/* The noise gate on real-time capture, for the runs started from now on (off at load): with
 * `on`, captured sound that stays below `threshold_db` dBFS becomes silence before it is levelled
 * and translated (docs/audio.md, "Noise gate"; capture is then heard 11.6 ms later). Returns
 * false, changing nothing, for a threshold outside -90 ... 0. */
MB_EXPORT bool mbx_realtime_set_gate(double threshold_db, bool on);

/* The monitor of real-time imitation, for the runs started from now on (off at load): with
 * `device` 0 or more, every block or frame played is also played on that playback device, at
 * `volume_percent` percent of its level (docs/audio.md, "Monitor"). The run's own playback device
 * keeps its pace; the loss of either ends the run with "Playback device lost: NAME", and a monitor
 * that cannot be opened ends it at its start. A negative `device` turns the monitor off. Returns
 * false, changing nothing, for a volume outside 0 ... 200. */
MB_EXPORT bool mbx_realtime_set_monitor(int32_t device, int32_t volume_percent);

#ifdef __cplusplus
}
#endif

#endif /* MIMICBOX_MB_EXTENSIONS_H */
