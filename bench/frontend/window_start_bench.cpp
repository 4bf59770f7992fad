// A later start of the window, step by step: how long after the process began the window is
// built, shown and answers, and when Record can first be pressed (the database loaded). Its
// peer, measured in the same run: loading the same database alone in a fresh process, as the
// tool does.
// Run with a HOME (or XDG_DATA_HOME) that holds a database, under Xvfb or QT_QPA_PLATFORM=offscreen:
//   HOME=/path/with/db build/bench/frontend/window_start_bench
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "client/database_info.h"
#include "client/dll_engine.h"
#include "frontend/core/file_path.h"
#include "frontend/qt/form1.h"

namespace {

// Milliseconds since the process began, from its start time in /proc (clock ticks since boot).
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22 is the start time
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec + now.tv_nsec * 1e-9 - started) * 1000.0;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The engine, with the time its database load takes.
class TimedEngine final : public mb::client::DllEngine {
 public:
  bool LoadDatabase(const std::string& path) override {
    std::printf("%-44s %8.0f ms\n", "  the window's database load began", SinceProcessStart());
    const auto begun = std::chrono::steady_clock::now();
    const bool loaded = DllEngine::LoadDatabase(path);
    std::printf("%-44s %8.0f ms (%.0f ms)\n", "  the window's database load ended", SinceProcessStart(),
                Milliseconds(begun));
    return loaded;
  }
};

std::string DatabasePath() { return quill::GetFilePath(mb::client::kDatabaseFileName, quill::UserDataFolder()); }

// The peer: a process that only initialises the engine and loads the database.
int LoadOnly() {
  mb::client::DllEngine engine;
  engine.Initialise([](const char*) {}, [](int32_t, int32_t, const char*) {});
  const auto begun = std::chrono::steady_clock::now();
  const bool loaded = engine.LoadDatabase(DatabasePath());
  std::printf("%-44s %8.0f ms (%s)\n", "peer: the database loaded in a fresh process", Milliseconds(begun),
              loaded ? "loaded" : "FAILED");
  return loaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--load-only") return LoadOnly();
  std::printf("%-44s %8.0f ms\n", "main entered (libraries loaded)", SinceProcessStart());
  QApplication app(argc, argv);
  std::printf("%-44s %8.0f ms\n", "QApplication made", SinceProcessStart());
  auto* engine = new TimedEngine;
  double listing = 0;
  const auto devices = [&listing](bool capture) {
    const auto begun = std::chrono::steady_clock::now();
    auto names = mb::client::WaveDeviceNames(capture);
    listing += Milliseconds(begun);
    return names;
  };
  const auto built = std::chrono::steady_clock::now();
  auto* window = new quill::Form1(*engine, devices, quill::SettingsLocation(quill::UserDataFolder(),
                                                                            quill::FindProgramFolders()));
  const double building = Milliseconds(built);
  std::printf("%-44s %8.0f ms (%.0f ms, of which device lists %.0f ms)\n", "window built", SinceProcessStart(),
              building, listing);
  window->show();
  QTimer::singleShot(0, [] { std::printf("%-44s %8.0f ms\n", "shown, event loop answers", SinceProcessStart()); });
  auto* record = window->findChild<QPushButton*>("button2");
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!record->isEnabled()) return;
    poll.stop();
    std::printf("%-44s %8.0f ms\n", "Record enabled (database loaded)", SinceProcessStart());
    app.quit();
  });
  poll.start(2);
  QTimer::singleShot(60000, &app, [&] {
    std::printf("Record not enabled within 60 s\n");
    app.quit();
  });
  QApplication::exec();
  std::fflush(nullptr);
  const std::string peer = "'" + std::string(argv[0]) + "' --load-only";
  if (std::system(peer.c_str()) != 0) std::printf("the peer failed\n");
  std::fflush(nullptr);
  std::_Exit(0);
}
