/* What the engine reports through its two callbacks (mb_engine.h): the progress tags and the
 * message texts. Part of the C boundary, like the exports.
 *
 * Progress: each call gives (done, total, tag); the tag is one of the constants below, of
 * static lifetime, and names the routine that reports. A front end shows done * 100 / total
 * (total below 1 counts as 1); real-time reports carry total 0. The two high-pass tags and
 * MB_TAG_SV_GET_SPECTRA report sample indices or short phases rather than a useful percentage,
 * and a database build or load ends with (100, 100, MB_TAG_TV_HIGH_PASS).
 *
 * Messages: one text per call, valid only during the call. */
#ifndef MIMICBOX_MB_REPORTS_H
#define MIMICBOX_MB_REPORTS_H

/* Recording and playing, once per 16384-sample block: done = samples before the block. */
#define MB_TAG_SV_RECORD "MB_SV_Record"
#define MB_TAG_TV_RECORD "MB_TV_Record"
#define MB_TAG_SV_PLAY "MB_SV_Play"
#define MB_TAG_TV_PLAY "MB_TV_Play"
#define MB_TAG_FV_PLAY "MB_FV_Play"
/* High-pass filters of the source and target voice: sample index of sample count - 1. */
#define MB_TAG_SV_HIGH_PASS "MB_SV_HighPass_ProgressCallBackProc"
#define MB_TAG_TV_HIGH_PASS "MB_TV_HighPass_ProgressCallBackProc"
/* Whole percentages (total 100) whenever the percentage rises. */
#define MB_TAG_SV_GET_SPECTRA "MB_SV_GetSpectra"
#define MB_TAG_TV_GET_SPECTRA "MB_TV_GetSpectra_THREAD_PROC"
#define MB_TAG_FV_CALCULATE "MB_FV_Calculate"
/* Database parts, per 1024 records and at the end of each of the four parts. */
#define MB_TAG_TV_WRITE_FILE "MB_TV_WriteMBTVFile"
#define MB_TAG_TV_READ_FILE "MB_TV_ReadMBTVFile"

/* The recording level, every 4096 recorded samples: the prefix, then the level in percent of
 * a peak of 12288 (so up to 266). */
#define MB_MESSAGE_VOLUME_PREFIX "Volume: "
#define MB_MESSAGE_VOLUME_FORMAT "Volume: %d"
/* The calculation's warnings: a distance below 1.0, and a record that matched nothing. */
#define MB_MESSAGE_AMBIGUITY "ambiguity (maybe error value overflow) !"
#define MB_MESSAGE_NO_SPECTRUM "no spectrum found !"

/* A sound device could not be opened or started, or went away while in use (unplugged, sound
 * server gone); the operation that used it has ended. The text goes on with the device's name;
 * a device that could not be opened adds the reason in parentheses at the end:
 * "Capture device unavailable: NAME (REASON)". The name may itself hold parentheses, so the
 * reason begins at the parenthesis that matches the final ")". */
#define MB_MESSAGE_CAPTURE_UNAVAILABLE "Capture device unavailable: "
#define MB_MESSAGE_PLAYBACK_UNAVAILABLE "Playback device unavailable: "
#define MB_MESSAGE_CAPTURE_LOST "Capture device lost: "
#define MB_MESSAGE_PLAYBACK_LOST "Playback device lost: "
/* A sound file could not be written or read: WAV (mb_sub_075, 077, 090, 091, 093, and the
 * mix-in file of mb_sub_081), source-voice and final-voice files (006, 036, 055, 056); the
 * export returns false. The text goes on with the file's path, ": " and the reason, which never
 * holds ": " (the system's text, such as "No space left on device", or the file's fault, such
 * as "not a 16-bit mono 44100 Hz WAV file"): "Could not write PATH: REASON". Writing an empty
 * voice as WAV fails without a message. The database files report nothing. */
#define MB_MESSAGE_WRITE_FAILED "Could not write "
#define MB_MESSAGE_READ_FAILED "Could not read "
/* An operation could not start its threads or reserve its memory and did nothing; the text
 * goes on with the system's reason. The same call works again once the system allows it. */
#define MB_MESSAGE_START_FAILED "Could not start: "

#endif
