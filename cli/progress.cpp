#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "mimicbox/mb_reports.h"

namespace mb::cli {

namespace {

constexpr int kBarWidth = 30;

struct Stage {
  const char* tag;
  const char* description;
};

constexpr Stage kStages[] = {
    {MB_TAG_TV_READ_FILE, "loading the database"},
    {MB_TAG_TV_WRITE_FILE, "storing the database"},
    {MB_TAG_TV_HIGH_PASS, "filtering the target voice"},
    {MB_TAG_TV_GET_SPECTRA, "analysing the target voice"},
    {MB_TAG_SV_GET_SPECTRA, "analysing the recording"},
    {MB_TAG_FV_CALCULATE, "translating"},
};

// Shared by the callbacks, which may come from several engine threads.
std::mutex gLock;
std::string gStage;
int gStep = -1;  // last percentage shown, in steps of 1 (terminal) or 10
bool gLineOpen = false;
std::map<std::string, int> gMessages;

const char* Describe(const char* tag) {
  for (const Stage& s : kStages)
    if (std::strcmp(s.tag, tag) == 0) return s.description;
  return tag;
}

void Draw(const std::string& stage, int percent) {
  if (isatty(STDERR_FILENO)) {
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r%-28s [%s%s] %3d%%", stage.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '-').c_str(), percent);
    gLineOpen = true;
  } else {
    std::fprintf(stderr, "%s: %d%%\n", stage.c_str(), percent);
  }
  std::fflush(stderr);
}

void OnProgress(int32_t done, int32_t total, const char* tag) {
  const std::lock_guard<std::mutex> lock(gLock);
  const std::string stage = Describe(tag);
  const int64_t whole = total < 1 ? 100 : static_cast<int64_t>(done) * 100 / total;
  const int percent = static_cast<int>(whole < 0 ? 0 : whole > 100 ? 100 : whole);
  if (stage != gStage) {
    if (gLineOpen) std::fputc('\n', stderr);
    gLineOpen = false;
    gStage = stage;
    gStep = -1;
  }
  const int step = percent / (isatty(STDERR_FILENO) ? 1 : 10);
  if (step == gStep) return;
  gStep = step;
  Draw(stage, percent);
}

void OnMessage(const char* text) {
  const std::lock_guard<std::mutex> lock(gLock);
  ++gMessages[text];
}

}  // namespace

void StartEngineWithProgress() { mb_sub_001(OnMessage, OnProgress); }

void ShowStatus(const std::string& text) {
  if (!isatty(STDERR_FILENO)) return;
  const std::lock_guard<std::mutex> lock(gLock);
  std::fprintf(stderr, "\r%-78s", text.c_str());
  std::fflush(stderr);
  gLineOpen = true;
}

void FinishProgress() {
  const std::lock_guard<std::mutex> lock(gLock);
  if (gLineOpen) std::fputc('\n', stderr);
  gLineOpen = false;
  gStage.clear();
  gStep = -1;
  for (const auto& [text, count] : gMessages)
    std::fprintf(stderr, "mimicbox: the engine reported \"%s\" %d time%s\n", text.c_str(), count,
                 count == 1 ? "" : "s");
  gMessages.clear();
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace mb::cli
