#include "cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "cli/engine.h"
#include "mimicbox/mb_reports.h"

namespace mb::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr const char* kTranslating = "translating";

struct Stage {
  const char* tag;
  const char* description;
  bool counts;  // its percentages are the stage's; otherwise it only shows that the stage runs
};

// Tags not listed here (recording and playing) belong to the device commands' displays. The
// analysis of the recording is a short first step of each translation (of each piece of a long
// one), so it belongs to the translation's stage.
constexpr Stage kStages[] = {
    {MB_TAG_TV_READ_FILE, "loading the database", true},
    {MB_TAG_TV_WRITE_FILE, "storing the database", true},
    {MB_TAG_TV_HIGH_PASS, "filtering the target voice", true},
    {MB_TAG_TV_GET_SPECTRA, "analysing the target voice", true},
    {MB_TAG_SV_GET_SPECTRA, kTranslating, false},
    {MB_TAG_FV_CALCULATE, kTranslating, true},
};

std::atomic<Verbosity> gVerbosity{Verbosity::kNormal};

// Shared by the callbacks, which may come from several engine threads.
std::mutex gLock;
const char* gStage = nullptr;  // description of the stage shown
int gPercent = -1;             // highest percentage of that stage so far
int gShownStep = -1;           // last step drawn: a percent on a terminal, else tens
bool gLineOpen = false;
std::string gLastStatus;  // the status line shown, redrawn only when it changes
int gPiece = 0, gPieces = 1;
std::map<std::string, int> gMessages;

bool Terminal() { return isatty(STDERR_FILENO) == 1; }
bool Quiet() { return gVerbosity.load() == Verbosity::kQuiet; }

const Stage* Find(const char* tag) {
  for (const Stage& s : kStages)
    if (std::strcmp(s.tag, tag) == 0) return &s;
  return nullptr;
}

// The one redrawn line: back to its start, the text, and the rest of the old line cleared.
void Redraw(const std::string& text) {
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  gLineOpen = true;
}

void EndLine() {
  if (gLineOpen) std::fputc('\n', stderr);
  gLineOpen = false;
}

void Draw(int percent) {
  const int step = Terminal() ? percent : percent / 10;
  if (step == gShownStep || Quiet()) return;
  gShownStep = step;
  if (Terminal()) {
    const int filled = percent * kBarWidth / 100;
    char text[128];
    std::snprintf(text, sizeof text, "%-28s [%s%s] %3d%%", gStage, std::string(filled, '#').c_str(),
                  std::string(kBarWidth - filled, '-').c_str(), percent);
    Redraw(text);
  } else {
    std::fprintf(stderr, "%s: %d%%\n", gStage, percent);
  }
}

// Under gLock: the stage shown last is over.
void CloseStage(bool completed) {
  if (gStage != nullptr && completed && gPercent < 100) Draw(100);
  EndLine();
  gStage = nullptr;
  gPercent = -1;
  gShownStep = -1;
}

void OnMessage(const char* text) { KeepEngineMessage(text); }

}  // namespace

void SetVerbosity(Verbosity verbosity) { gVerbosity.store(verbosity); }
Verbosity CurrentVerbosity() { return gVerbosity.load(); }

void StartEngineWithProgress() { TheEngine().Initialise(OnMessage, ShowEngineProgress); }

void ShowEngineProgress(int32_t done, int32_t total, const char* tag) {
  const Stage* stage = tag != nullptr ? Find(tag) : nullptr;
  if (stage == nullptr) return;
  const std::lock_guard<std::mutex> lock(gLock);
  const int64_t whole = total < 1 ? 100 : static_cast<int64_t>(done) * 100 / total;
  int percent = stage->counts ? static_cast<int>(std::clamp<int64_t>(whole, 0, 100)) : 0;
  if (stage->description == kTranslating) percent = (gPiece * 100 + percent) / gPieces;
  if (gStage == nullptr || std::strcmp(stage->description, gStage) != 0) {
    CloseStage(true);
    gStage = stage->description;
  }
  if (percent <= gPercent) return;
  gPercent = percent;
  Draw(percent);
}

void KeepEngineMessage(const char* text) {
  const std::lock_guard<std::mutex> lock(gLock);
  ++gMessages[text];
}

void SetPiece(int index, int count) {
  const std::lock_guard<std::mutex> lock(gLock);
  gPiece = index;
  gPieces = std::max(count, 1);
}

void ShowStatus(const std::string& text) {
  if (!Terminal() || Quiet()) return;
  const std::lock_guard<std::mutex> lock(gLock);
  if (gLineOpen && text == gLastStatus) return;
  gLastStatus = text;
  Redraw(text);
}

void Say(const std::string& line) {
  if (!Quiet()) SayAlways(line);
}

void SayAlways(const std::string& line) {
  const std::lock_guard<std::mutex> lock(gLock);
  EndLine();
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Warn(const std::string& line) {
  const std::lock_guard<std::mutex> lock(gLock);
  EndLine();
  std::fprintf(stderr, "mimicbox: warning: %s\n", line.c_str());
}

void FinishProgress(bool completed) {
  const std::lock_guard<std::mutex> lock(gLock);
  CloseStage(completed);
  gPiece = 0;
  gPieces = 1;
  if (gVerbosity.load() == Verbosity::kVerbose) {
    for (const auto& [text, count] : gMessages)
      std::fprintf(stderr, "mimicbox: the engine reported \"%s\" %d time%s\n", text.c_str(), count,
                   count == 1 ? "" : "s");
  }
  gMessages.clear();
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace mb::cli
