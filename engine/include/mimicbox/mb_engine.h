/* The C boundary of the engine library MB_Engine_DLL, shared by the engine, the window
 * Quill!_2 and the command-line tool mimicbox.
 *
 * One process holds one engine: every export works on the engine-wide state, no handle
 * crosses this boundary. Call mb_sub_001 once before anything else. Operations are not
 * re-entrant and only one may run at a time; stop requests, setters and queries may be
 * called from any thread while an operation runs. Paths are NUL-terminated UTF-16; a path
 * that is not valid UTF-16 makes its operation fail. bool is the one-byte C bool.
 * The progress tags and message texts are in mb_reports.h, the sizes in mb_limits.h. */
#ifndef MIMICBOX_MB_ENGINE_H
#define MIMICBOX_MB_ENGINE_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#if defined(MB_ENGINE_BUILD)
#define MB_EXPORT __attribute__((visibility("default")))
#else
#define MB_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Callbacks are called on whichever engine thread does the work, also concurrently.
 * `text` is valid only during the call; `tag` is a constant of static lifetime. */
typedef void (*MB_MessageCallBack)(const char *text);
typedef void (*MB_ProgressCallBack)(int32_t done, int32_t total, const char *tag);

/* Initialise: store the callbacks (null means "ignore"), clear the voice buffers. */
MB_EXPORT void mb_sub_001(MB_MessageCallBack message, MB_ProgressCallBack progress);
/* Load the target-voice database from the part files path.0 … path.3. */
MB_EXPORT bool mb_sub_002(const char16_t *path, const char16_t *unused);
/* Real-time imitation: start (wait: return only after it stopped), stop, running?. */
MB_EXPORT void mb_sub_003(bool wait);
MB_EXPORT void mb_sub_004(void);
MB_EXPORT bool mb_sub_005(void);
/* Read a source-voice file (MBSV02); `text` must hold MB_TEXT_CAPACITY code units. */
MB_EXPORT bool mb_sub_006(const char16_t *path, char16_t *text);
MB_EXPORT void mb_sub_007(void); /* high-pass the source voice at 50 Hz */
MB_EXPORT void mb_sub_008(void); /* level the source voice (minimum peak 5000) */
MB_EXPORT void mb_sub_009(void); /* analyse the source voice into the analysis records */
MB_EXPORT void mb_sub_010(int32_t quality); /* search stride of the synthesis workers */
MB_EXPORT void mb_sub_011(void); /* translate the source voice into the final voice */
MB_EXPORT void mb_sub_012(void); /* no effect */
MB_EXPORT void mb_sub_013(void); /* play the final voice */
MB_EXPORT void mb_sub_015(void); /* record the target voice */
MB_EXPORT void mb_sub_016(void); /* high-pass the target voice at 50 Hz */
MB_EXPORT void mb_sub_017(void); /* parallel spectrum analysis of the target voice */
/* Store the target-voice database as path.0 … path.3. */
MB_EXPORT bool mb_sub_020(const char16_t *path, const char16_t *unused);
MB_EXPORT void mb_sub_021(void); /* play the target voice */
MB_EXPORT void mb_sub_022(void); /* level the target voice (minimum peak 1024) */
MB_EXPORT void mb_sub_023(bool a, bool b); /* ramp, lead-in silence and fade-in of the target voice */
MB_EXPORT void mb_sub_030(void); /* record the source voice, with volume messages */
MB_EXPORT void mb_sub_031(void); /* stop the source recording */
MB_EXPORT void mb_sub_032(void); /* stop the target recording */
MB_EXPORT void mb_sub_033(void); /* stop playing the source voice */
MB_EXPORT void mb_sub_034(void); /* stop playing the target voice */
/* Write the source voice as a source-voice file; `text` is not written. */
MB_EXPORT bool mb_sub_036(const char16_t *path, const char16_t *text);
MB_EXPORT void mb_sub_037(void); /* play the source voice */
MB_EXPORT bool mb_sub_038(const char *unused); /* no effect; false */
MB_EXPORT void mb_sub_040(void); /* stop the translation */
MB_EXPORT void mb_sub_041(void); /* stop playing a final voice (same as mb_sub_079) */
MB_EXPORT void mb_sub_045(void); /* no effect (same as mb_sub_012) */
/* Prepare the target voice and build the database; false if a database is present. */
MB_EXPORT bool mb_sub_046(bool a, bool b);
MB_EXPORT void mb_sub_050(void); /* forget the database */
MB_EXPORT void mb_sub_051(void); /* forget the source analysis */
MB_EXPORT bool mb_sub_055(const char16_t *path); /* read a final-voice file (MBFV02) */
MB_EXPORT bool mb_sub_056(const char16_t *path); /* write the final voice as MBFV02 */
MB_EXPORT bool mb_sub_057(const char16_t *path); /* read a final-voice file and play it */
MB_EXPORT void mb_sub_060(int32_t a, int32_t b, int32_t c, int32_t d); /* no effect */
MB_EXPORT void mb_sub_061(int32_t device); /* capture device for the next open */
MB_EXPORT void mb_sub_062(int32_t device); /* playback device for the next open */
MB_EXPORT bool mb_sub_075(const char16_t *path); /* write the final voice as WAV */
MB_EXPORT void mb_sub_076(const double *gains); /* eight equaliser gains, copied */
/* Write the real-time output as WAV; after a stop, once the run has stored its last block. */
MB_EXPORT bool mb_sub_077(const char16_t *path);
MB_EXPORT void mb_sub_078(void); /* play the real-time output */
MB_EXPORT void mb_sub_079(void); /* stop playing a final voice (same as mb_sub_041) */
MB_EXPORT int32_t mb_sub_080(void); /* samples in the real-time output store */
MB_EXPORT void mb_sub_081(const char16_t *path); /* add up to 30 s of a WAV into the mix-in ring */
/* Write the caller's samples as WAV. */
MB_EXPORT bool mb_sub_090(int16_t *samples, int32_t count, const char16_t *path);
/* Read a WAV into the caller's buffer of at least `limit` samples; *count receives the number read. */
MB_EXPORT bool mb_sub_091(int16_t *samples, int32_t *count, const char16_t *path, int32_t limit);
MB_EXPORT bool mb_sub_093(const char16_t *path); /* read a WAV into the target voice */
MB_EXPORT void mb_sub_100(int32_t shift); /* band offset of the search comparison */

#ifdef __cplusplus
}
#endif

#endif
