// translate: recordings of any length into the target voice, one file, a pipe, or a batch into
// a folder; the database is loaded once.
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/database.h"
#include "cli/engine.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "client/equaliser_gain.h"
#include "client/long_translation.h"
#include "mimicbox/mb_limits.h"

namespace mb::cli {

namespace {

// Translates recordings into the target voice. Every output is prepared before the engine starts,
// and with --out-dir the folder is created first. A single input is read before the database
// loads. The database is loaded once, quality and equaliser are set, and each Job is read,
// translated with TranslateAnyLength and delivered in turn. A failing job ends the command when it
// is the only one; in a batch it is reported, skipped and counted toward the exit status.
constexpr const char* kCommand = "translate";
constexpr int64_t kDefaultQuality = 10;  // the window's default for a translation
// One hour of samples, passed to ReadInput as the most it will read.
constexpr int64_t kLongestInput = int64_t{3600} * MB_SAMPLE_RATE;
// Inputs with fewer samples than this are refused by ReadJobInput.
constexpr size_t kShortestInput = 2048;  // one record

// One input and its output. The output is prepared while planning; the input is released as soon
// as it is translated.
struct Job {
  std::string in;
  OutputFile out;
  std::optional<client::AudioInput> input;  // read ahead, or when its turn comes
};

// With neither option given, the caller's gains are left as they are. --eq takes slider positions
// that are converted to gains; --gains takes the values as given. Either needs exactly MB_EQ_BANDS
// fields.
bool ParseGains(const Options& options, std::array<double, MB_EQ_BANDS>& gains,
                std::string& problem) {
  const auto eq = options.Value("eq");
  const auto direct = options.Value("gains");
  if (eq && direct) {
    problem = "--eq and --gains cannot be used together";
    return false;
  }
  if (!eq && !direct) return true;
  std::vector<std::string> fields;
  if (!SplitList(eq ? *eq : *direct, MB_EQ_BANDS, fields)) {
    problem = std::string(eq ? "--eq" : "--gains") + " takes eight comma-separated values";
    return false;
  }
  for (int i = 0; i < MB_EQ_BANDS; ++i) {
    int64_t position = 0;
    // Only --gains writes into gains here; an --eq position is converted after it is parsed.
    if (eq ? !ParseInteger(fields[i], client::kEQSliderMinimum, client::kEQSliderMaximum, position)
           : !ParseNumber(fields[i], MB_EQ_GAIN_MIN, MB_EQ_GAIN_MAX, gains[i])) {
      problem = eq ? "--eq positions are whole numbers 1 ... 11, not '" + fields[i] + "'"
                   : "--gains are numbers 0.01 ... 9.99, not '" + fields[i] + "'";
      return false;
    }
    if (eq) gains[i] = client::EQTrackBarValueToEQValue(static_cast<int32_t>(position));
  }
  return true;
}

// The inputs and where each goes: "IN OUT", or "IN... --out-dir DIR". Returns a status to end
// with, or nothing when every output can be made.
std::optional<int> PlanJobs(const Options& options, std::vector<Job>& jobs) {
  const auto& args = options.positional();
  const auto folder = options.Value("out-dir");
  const auto type = options.Value("type");
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each output is named from the input's stem plus the chosen type's word, so DIR/<stem>.<type
  // word>; the type is wav unless --type says otherwise.
  if (folder) {
    if (args.empty()) return Usage(kCommand, "needs at least one IN with --out-dir");
    const auto chosen = type ? client::AudioTypeOfWord(*type) : client::AudioType::kWav;
    if (!chosen) return Usage(kCommand, "--type takes wav, flac, ogg or mp3, not '" + *type + "'");
    std::error_code code;
    // The error_code form reports failure in `code` and does not throw; a folder that already
    // exists is not an error.
    std::filesystem::create_directories(*folder, code);
    if (code) return Failure(kCommand, "cannot make the folder " + *folder + ": " + code.message());
    for (const std::string& in : args) {
      // Standard input has no stem to build an output name from.
      if (in == "-") return Usage(kCommand, "- (standard input) has no name to use in --out-dir");
      const std::string name =
          std::filesystem::path(in).stem().string() + "." + client::AudioTypeWord(*chosen);
      pairs.emplace_back(in, (std::filesystem::path(*folder) / name).string());
    }
  } else {
    if (args.size() != 2)
      return Usage(kCommand, args.size() < 2 ? "needs IN and OUT"
                                             : "takes one IN and one OUT (or IN... --out-dir DIR)");
    pairs.emplace_back(args[0], args[1]);
  }
  // All outputs are prepared before any input is read; the first one that fails ends the command.
  for (const auto& [in, out] : pairs) {
    Job job{in, {}, std::nullopt};
    std::string problem;
    bool usage = false;
    if (!job.out.Prepare(out, type, problem, usage))
      return usage ? Usage(kCommand, problem) : Failure(kCommand, problem);
    jobs.push_back(std::move(job));
  }
  return std::nullopt;
}

// Reads the job's input unless it was read ahead; false with the reason in `problem`.
bool ReadJobInput(Job& job, std::string& problem) {
  // The single-job case reads its input ahead, so RunJob does not read it a second time.
  if (job.input) return true;
  client::AudioInput input;
  if (!ReadInput(job.in, kLongestInput, input, problem)) return false;
  // At 2048 samples the check passes; 2047 samples fails with the "shorter than" message.
  if (input.samples.size() < kShortestInput) {
    problem = InputName(job.in) + " is shorter than 2048 samples (46 ms); nothing to translate";
    return false;
  }
  job.input = std::move(input);
  return true;
}

// Reads, translates and writes one job; false with the reason in `problem`.
bool RunJob(Job& job, std::string& problem) {
  const auto started = std::chrono::steady_clock::now();
  if (!ReadJobInput(job, problem)) return false;
  // SetPiece is passed to TranslateAnyLength. Its result has three cases: nullopt means the
  // temporary folder failed, empty means nothing matched, and anything else is the translated
  // sound.
  const auto result = client::TranslateAnyLength(job.input->samples, SetPiece);
  // Freed straight after translation, so a batch holds at most one input in memory at a time.
  job.input.reset();
  FinishProgress();
  if (!result) {
    problem = "cannot move the sound of " + InputName(job.in) + " through the temporary folder";
    return false;
  }
  if (result->empty()) {
    problem = "the translation of " + InputName(job.in) + " is empty: the database matched nothing";
    return false;
  }
  if (!job.out.Deliver(*result, problem)) return false;
  // Measured from before the read, so the time includes reading, translating and writing.
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Say("wrote " + job.out.Name() + ": " +
      Seconds(static_cast<double>(result->size()) / MB_SAMPLE_RATE) + " of " +
      client::AudioTypeWord(job.out.type()) + " in " + Seconds(took));
  return true;
}

}  // namespace

int RunTranslate(const Arguments& args) {
  std::optional<Options> parsed;
  if (const auto status = ParseCommandLine(kCommand, args, parsed)) return *status;
  const Options& options = *parsed;
  int64_t quality = kDefaultQuality;
  if (const auto q = options.Value("quality"); q && !ParseInteger(*q, 1, 200, quality))
    return Usage(kCommand, "--quality takes a whole number 1 ... 200, not '" + *q + "'");
  std::array<double, MB_EQ_BANDS> gains;
  // A gain of 1 in every band is what the equaliser gets when neither --eq nor --gains is given.
  gains.fill(1);
  std::string problem;
  // Every equaliser error is a usage error, including --eq and --gains given together.
  if (!ParseGains(options, gains, problem)) return Usage(kCommand, problem);
  std::vector<Job> jobs;
  if (const auto status = PlanJobs(options, jobs)) return *status;
  std::string base;
  if (!DatabaseBase(options, base, problem)) return Failure(kCommand, problem);

  // A single input is read before the database, so that a bad one fails at once.
  if (jobs.size() == 1 && !ReadJobInput(jobs[0], problem)) return Failure(kCommand, problem);
  StartEngineWithProgress();
  if (!LoadOrBuildDatabase(base, TargetVoice(options), problem)) return Failure(kCommand, problem);
  FinishProgress();
  // Quality and equaliser are set once, after the database loads and before the first job.
  TheEngine().SetQuality(static_cast<int32_t>(quality));
  TheEngine().SetEqualiser(gains);
  int failed = 0;
  for (Job& job : jobs) {
    if (RunJob(job, problem)) continue;
    ++failed;
    if (jobs.size() == 1) return Failure(kCommand, problem);
    // The progress line is closed before the message, so the message starts on a line of its own;
    // the loop then goes on to the next job.
    FinishProgress(false);
    std::fprintf(stderr, "mimicbox %s: %s; skipped\n", kCommand, problem.c_str());
  }
  if (failed == 0) return kExitOk;
  // For example, two failures among five jobs end with "2 of 5 inputs failed".
  return Failure(kCommand,
                 std::to_string(failed) + " of " + std::to_string(jobs.size()) + " inputs failed");
}

}  // namespace mb::cli
