/* The sizes that cross the engine's C boundary (mb_engine.h): the sound format, the block, and
 * how many samples each export takes or holds. The engine's buffers are reserved with these
 * capacities for the life of the process; an operation never goes beyond them. */
#ifndef MIMICBOX_MB_LIMITS_H
#define MIMICBOX_MB_LIMITS_H

/* Every sample is signed 16-bit mono at this rate. */
#define MB_SAMPLE_RATE 44100
/* The unit of devices, recording, playing and real time (0.3715 s). */
#define MB_BLOCK_SAMPLES 16384

/* The source voice and the final voice: buffer capacity, and the part the engine's own
 * operations fill (a translation takes and writes at most MB_VOICE_USABLE samples). */
#define MB_VOICE_CAPACITY 5125000
#define MB_VOICE_USABLE 5120000
/* A source recording (mb_sub_030) holds whole blocks within MB_VOICE_USABLE: 312 blocks. */
#define MB_SV_RECORD_LIMIT (MB_VOICE_USABLE / MB_BLOCK_SAMPLES * MB_BLOCK_SAMPLES)
/* A final-voice file loaded only to be played (mb_sub_057). */
#define MB_FV_FILE_CAPACITY 5120000
/* The target voice: buffer capacity, the part recording fills, and what mb_sub_093 reads. */
#define MB_TV_CAPACITY 25605000
#define MB_TV_USABLE 25600000
#define MB_TV_READ_LIMIT 25598976
/* Records of the target-voice database. */
#define MB_TV_SPECTRA_CAPACITY 266666
/* The real-time output store (30 minutes) and the mix-in ring (30 s, mb_sub_081). */
#define MB_REAL_TIME_REPLAY_CAPACITY 79385000
#define MB_MIX_RING_CAPACITY 1323000
/* The equaliser gains mb_sub_076 takes. Band value k of a frame is weighted by gain
 * MB_EQ_GAIN_OF_BAND(k): the MB_EQ_SINGLE_BINS single bins share the first seven gains evenly,
 * the wide bands above them take the last. A gain outside MB_EQ_GAIN_MIN ... MB_EQ_GAIN_MAX
 * counts as 1.0. */
#define MB_EQ_BANDS 8
#define MB_EQ_SINGLE_BINS 512
#define MB_EQ_GAIN_OF_BAND(k) \
  ((k) < MB_EQ_SINGLE_BINS ? (MB_EQ_BANDS - 1) * (k) / MB_EQ_SINGLE_BINS : MB_EQ_BANDS - 1)
#define MB_EQ_GAIN_MIN 0.01
#define MB_EQ_GAIN_MAX 9.99

/* The analysis frame (a single bin is MB_SAMPLE_RATE / MB_FRAME_SAMPLES Hz wide); a translation
 * appends this many samples per source record. */
#define MB_FRAME_SAMPLES 2048
/* A target record's second frame starts this far after its first. */
#define MB_RECORD_SECOND_FRAME_OFFSET 512
/* The database build cuts the target voice into this many slices and makes one record every
 * MB_TV_RECORD_STEP samples of each. */
#define MB_TV_BUILD_SLICES 8
#define MB_TV_RECORD_STEP 96
/* The peak levelling and a translation's normalisation aim at, and the bound every value stored
 * back into a sample by the signal code is clamped to (either sign). */
#define MB_NORMALISED_PEAK 32000
#define MB_SAMPLE_CLAMP 32750

/* A WAV file whose name ends in this (case-sensitive) holds its samples scrambled per second. */
#define MB_SCRAMBLED_NAME_SUFFIX "encrypted"
/* UTF-16 code units of a path buffer, and of the text buffer of mb_sub_006. */
#define MB_PATH_CAPACITY 1024
#define MB_TEXT_CAPACITY 1024

#endif
