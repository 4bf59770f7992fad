/*
 * Holds the documentation tables from which --help, the man page and the bash completion are all
 * rendered. For each command they hold its name, one-line summary, synopsis forms (one per line),
 * description (paragraphs separated by an empty line) and options. They also hold the options
 * every command takes and the program-wide texts. Options shared by several commands are defined
 * once and placed in each command's array; the arrays are exposed as spans, and FindCommandDoc
 * looks a command up by name.
 */
#include "cli/manual.h"

#include <cstring>

#include "client/mb_program.h"

namespace mb::cli {

namespace {

// Each OptionDoc is short name ('\0' for none), long name, value placeholder (nullptr for a flag)
// and text. These entries are appended after every command's own options, both in the help and in
// the completion.
constexpr OptionDoc kCommon[] = {
    {'h', "help", nullptr, "Show this help and exit."},
    {'v', "verbose", nullptr,
     "Also show the engine's own warnings (such as \"no spectrum found !\"), which a successful "
     "run keeps to itself."},
    {'\0', "quiet", nullptr, "Show no progress, status line or summary; errors are still shown."},
};

// Options several commands share, written once.
constexpr OptionDoc kDb = {
    'd', "db", "BASE",
    "The target-voice database, the four files BASE.0 ... BASE.3 (default: the per-user one the "
    "window also uses, $XDG_DATA_HOME/Mimicbox/Harlow_v2.1.mbtv)."};
// The placeholder names matter beyond the help: the completion offers file names for FILE and
// BASE, folders for DIR and the four types for TYPE, and nothing for others such as N or DB.
constexpr OptionDoc kVoice = {
    '\0', "voice", "FILE",
    "The target voice a missing database is built from, any common audio file (default: "
    "VoiceToImitate.wav in the current folder, else the installed one in the program's data "
    "folder, /usr/share/mimicbox)."};
// kType is shared by translate, record and realtime, and its text is shown unchanged for each.
constexpr OptionDoc kType = {
    't', "type", "TYPE",
    "The output file's type, wav, flac, ogg or mp3, whatever its name (default: from the name's "
    "extension)."};
// The value name N falls into no completion kind, so the completion offers nothing after --input
// or --output.
constexpr OptionDoc kInput = {
    'i', "input", "N",
    "Capture device number, as 'mimicbox devices' lists them (default: 0, the system's default)."};
constexpr OptionDoc kOutput = {
    'o', "output", "N",
    "Playback device number, as 'mimicbox devices' lists them (default: 0, the system's default)."};

// build-db has its own --voice entry, whose text adds the 580 s limit. Its spelling and
// placeholder match kVoice's, so it renders and completes the same way.
constexpr OptionDoc kBuildDbOptions[] = {
    {'\0', "voice", "FILE",
     "The target voice, any common audio file (default: VoiceToImitate.wav in the current folder, "
     "else the installed one in the program's data folder, /usr/share/mimicbox). At most 580 s "
     "are used; a longer voice is cut, with a warning."},
    kDb,
};

// Placeholders such as P1,...,P8 appear verbatim in the labels, as in "-e, --eq P1,...,P8".
constexpr OptionDoc kTranslateOptions[] = {
    {'q', "quality", "N", "1 (best, slowest) ... 200 (default: 10, as in the window)."},
    {'e', "eq", "P1,...,P8",
     "Equaliser slider positions 1 ... 11, as the window shows them (6 is neutral)."},
    {'g', "gains", "G1,...,G8", "Equaliser gains 0.01 ... 9.99 (default: 1 each)."},
    kType,
    {'\0', "out-dir", "DIR",
     "Translate every IN into DIR/NAME.EXT, where NAME is IN's name without its extension and EXT "
     "the output type (default: wav)."},
    kDb,
    kVoice,
};

// Record and realtime both use -s and --seconds, with texts that differ in limit and default.
constexpr OptionDoc kRecordOptions[] = {
    {'s', "seconds", "S", "Stop after S seconds, rounded up to whole blocks (at most 115.9)."},
    kInput,
    kType,
};

// play takes a single option, the playback device.
constexpr OptionDoc kPlayOptions[] = {kOutput};

// Entries appear in the help and the man page in this order, with kDb and kVoice last as in
// translate.
constexpr OptionDoc kRealtimeOptions[] = {
    {'s', "seconds", "S", "Stop after S seconds (default: run until Ctrl-C)."},
    {'q', "quality", "N", "1 (best, slowest) ... 200 (default: 30, as in the window)."},
    kInput,
    kOutput,
    {'\0', "save", "FILE", "Write what was played (at most 30 minutes) into FILE at the end."},
    kType,
    {'\0', "low-latency", nullptr,
     "Translate and play each 46-ms frame at once instead of each 0.37-s block: about 0.1 s from "
     "capture to sound instead of about 0.45 s. A frame ready too late is cut rather than played "
     "late, and captured sound is skipped when processing falls behind, so the delay never grows "
     "(--stats counts both)."},
    {'\0', "virtual-mic", nullptr,
     "Play into \"Mimicbox Microphone\" instead of a playback device: a microphone that other "
     "programs (a video call, a recorder) can choose, there while the run lasts. Needs a "
     "PulseAudio or PipeWire server; takes no --output."},
    {'\0', "monitor", "N",
     "Also play the imitation on playback device N (as 'mimicbox devices' lists them, another "
     "than the output), for instance headphones to hear yourself while --virtual-mic plays into "
     "another program. Both carry the same sound at the same delay; the output keeps the pace, "
     "and the run ends when either goes away."},
    {'\0', "monitor-volume", "PCT",
     "The monitor's volume in percent of the output's, a whole number 0 ... 200 (default: 100, "
     "the same samples); louder sound is clipped."},
    {'\0', "gate", "DB",
     "Noise gate: captured sound that stays below DB dBFS (-90 ... 0, e.g. -45) becomes silence "
     "before it is translated, so room noise between words is not imitated; it opens ahead of the "
     "first sound at or above DB and closes 200 ms after the sound has fallen 6 dB below it. "
     "Capture is heard 11.6 ms later. Default: no gate."},
    {'\0', "stats", nullptr,
     "Print the block (or frame) processing time (p50 and p99), the blocks that came late (or the "
     "frames dropped and skipped) and the capture-to-sound latency once a second and at the end, "
     "on stderr."},
    kDb,
    kVoice,
};

// Each CommandDoc is name, summary, synopsis, description and options, in that order. This array's
// order is the order of the commands in --help, in the man page and in the completion's case
// branches. main dispatches through its own table, so a command added here must also be added
// there. info passes a span over the single kDb; devices has an empty synopsis, which becomes the
// bare command, and {} for no options.
constexpr CommandDoc kCommands[] = {
    {"build-db", "build and store the target-voice database", "[OPTIONS]",
     "Builds the target-voice database from a recording of the target voice and stores it as the "
     "four files BASE.0 ... BASE.3, then prints BASE. Before the files are first written it says "
     "where they go and how large they will be (about 700 MB for a voice of 580 s), and refuses "
     "when the disk lacks the room. A voice shorter than about 60 s is accepted with a warning: "
     "the imitation will be poor.",
     kBuildDbOptions},
    {"translate", "translate recordings into the target voice",
     "[OPTIONS] IN OUT\n[OPTIONS] IN... --out-dir DIR",
     "Translates the speech in IN into the target voice and writes it to OUT. IN is any common "
     "audio file (WAV of any rate, sample format and channel count, FLAC, Ogg, MP3); it is "
     "decoded, its channels averaged and its rate converted to 44100 Hz. IN may be of any length: "
     "a recording longer than 116 s is translated in pieces that overlap by 0.37 s and are joined "
     "with a crossfade, at matched levels.\n\nOUT's type follows its extension, as in sox: .wav "
     "(44100 Hz mono 16-bit, written by the engine), .flac, .ogg or .mp3. A name ending in "
     "\"encrypted\" is the engine's scrambled WAV. Any other extension is refused before any work "
     "starts, unless --type names the type.\n\nA - as IN reads standard input, a - as OUT writes "
     "standard output; only the sound then goes to standard output. OUT is written under a hidden "
     "name beside it and renamed when complete, so it is never left half written; when it cannot "
     "be written at the end, the result is kept in $XDG_DATA_HOME/Mimicbox/recovered/ and the "
     "message says where.\n\nThe database is loaded once, or built from the target voice and "
     "stored first when it cannot be loaded. With --out-dir, one input that cannot be read is "
     "reported and skipped; the exit status is then 1.",
     kTranslateOptions},
    {"info", "describe the stored target-voice database", "[OPTIONS]",
     "Describes the stored database: whether it is present, its sample and record counts, the "
     "target voice's mean level and the sizes of its four files. The exit status is 1 when it is "
     "absent.",
     std::span<const OptionDoc>(&kDb, 1)},
    {"devices",
     "list the capture and playback devices",
     "",
     "Lists the capture and playback devices by number; device 0 is the system's default. The "
     "numbers are those of --input and --output.",
     {}},
    {"record", "record from a capture device into a file", "[OPTIONS] OUT",
     "Records speech from a capture device into OUT until Ctrl-C, S seconds, or the engine's "
     "limit of 115.9 s. Recording goes in blocks of 0.37 s and the first 0.19 s are silenced. A "
     "volume meter, in percent of a good level (100 %), shows on a terminal; when the sound "
     "reaches full scale it says OVERLOAD. OUT's type follows its extension as for translate; OUT "
     "is checked before recording starts. When the capture device goes away, what was recorded is "
     "kept, the message names the device and the exit status is 1.",
     kRecordOptions},
    {"play", "play an audio file", "[OPTIONS] FILE",
     "Plays FILE (any common audio file, at most 580 s; - reads standard input) to its end, or "
     "until Ctrl-C. The time shown is the time heard from the speaker, not the time handed to the "
     "device.",
     kPlayOptions},
    {"realtime", "real-time imitation from microphone to speaker", "[OPTIONS]",
     "Real-time imitation: speech from the capture device is translated block by block (0.37 s) "
     "and played, until Ctrl-C or S seconds. The status line shows the volume and the latency "
     "from capture to sound, measured on the two devices' clocks. When a device goes away the run "
     "ends, what was played is saved where --save asks, the message names the device and the exit "
     "status is 1.",
     kRealtimeOptions},
};

}  // namespace

// Spans over the arrays above, which the renderers iterate without knowing their lengths;
// kCommonOptions is what every command shows last.
const std::span<const OptionDoc> kCommonOptions = kCommon;
const std::span<const CommandDoc> kCommandDocs = kCommands;

// Paragraphs are separated by "\n\n", the empty line at which Wrap and the man page's Paragraphs
// end a paragraph. Lines within a paragraph would be joined with spaces.
const char* const kProgramDescription =
    "mimicbox runs the Mimicbox engine without its window: it speaks what you say in the voice of "
    "one target person. It builds the target-voice database, translates recordings, records, "
    "plays and runs the real-time imitation, for scripts, batch conversion and machines without a "
    "display. It uses the same per-user database as the window.\n\nOptions may come before, "
    "between and after the arguments; -- ends the options. Short options may be grouped (-vq5). "
    "Progress and messages go to stderr: on a terminal as a line redrawn in place, otherwise as "
    "plain lines.";

// --help shows this after "Exit status: ", and the man page gives it its own section.
const char* const kExitStatusText =
    "0 on success, 1 on failure (a line on stderr says why), 2 on bad usage.";

// Used only in the man page's ENVIRONMENT section.
const char* const kEnvironmentText =
    "XDG_DATA_HOME (or HOME) places the per-user database and the recovered/ folder. "
    "MIMICBOX_AUDIO chooses the sound back end (see the audio notes). PULSE_SINK and PULSE_SOURCE "
    "choose PulseAudio's default devices.";

// Likewise used only in the man page, under FILES.
const char* const kFilesText =
    "$XDG_DATA_HOME/Mimicbox/Harlow_v2.1.mbtv.0 ... .3, the per-user database (default "
    "~/.local/share/Mimicbox/). $XDG_DATA_HOME/Mimicbox/recovered/, results that could not be "
    "written where asked.";

// MB_VERSION comes from client/mb_program.h; the same string is printed by --version and appears
// in the man page's heading.
const char* const kVersion = MB_VERSION;

// A linear search by exact name that returns nullptr for an unknown name, which main's help
// command reports as bad usage.
const CommandDoc* FindCommandDoc(const char* name) {
  for (const CommandDoc& doc : kCommandDocs)
    if (std::strcmp(doc.name, name) == 0) return &doc;
  return nullptr;
}

}  // namespace mb::cli
