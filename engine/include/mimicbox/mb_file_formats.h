/* The layout of the engine's own files, shared by the engine's readers and writers and by
 * callers that make or read such a file themselves. All numbers are little-endian, without
 * padding; a magic is six UTF-16 code units without a terminator. The formats are described
 * in docs/formats/voice-files.md and docs/formats/database.md. */
#ifndef MIMICBOX_MB_FILE_FORMATS_H
#define MIMICBOX_MB_FILE_FORMATS_H

#define MB_FILE_MAGIC_UNITS 6

/* Source-voice file: magic, int32 sample count n, n samples, int32 text length m, m UTF-16
 * code units. Final-voice file: magic, int32 n, n samples, nothing after them. */
#define MB_SV_FILE_MAGIC u"MBSV02"
#define MB_FV_FILE_MAGIC u"MBFV02"
/* Where the sample count and the samples begin, in both files. */
#define MB_VOICE_FILE_COUNT_OFFSET 12
#define MB_VOICE_FILE_SAMPLES_OFFSET 16

/* Database part file, one of MB_TV_FILE_PARTS (the base name followed by ".0" … ".3"): magic,
 * int32 sample count S, S samples, int32 extra-word count X, X extra words, then filler up to
 * MB_TV_FILE_FILLER_WORDS words in all, int16 mean level, int32 record count R, R records. */
#define MB_TV_FILE_MAGIC u"MBTV0C"
#define MB_TV_FILE_PARTS 4
#define MB_TV_FILE_SAMPLE_COUNT_OFFSET 12
#define MB_TV_FILE_SAMPLES_OFFSET 16
#define MB_TV_FILE_FILLER_WORDS 1024
#define MB_TV_FILE_RECORD_BYTES 2408
/* The fields after the samples of a part of S samples. */
#define MB_TV_FILE_MEAN_LEVEL_OFFSET(S) (MB_TV_FILE_SAMPLES_OFFSET + 2 * (S) + 4 + 2 * MB_TV_FILE_FILLER_WORDS)
#define MB_TV_FILE_RECORD_COUNT_OFFSET(S) (MB_TV_FILE_MEAN_LEVEL_OFFSET(S) + 2)
#define MB_TV_FILE_RECORDS_OFFSET(S) (MB_TV_FILE_RECORD_COUNT_OFFSET(S) + 4)

#endif
