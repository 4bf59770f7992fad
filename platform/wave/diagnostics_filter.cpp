/*
 * While any stream is open, standard error is redirected into a pipe whose thread drops
 * PortAudio's failed-expression lines and copies the rest to a duplicate of the earlier standard
 * error. Opened and Closed count streams under lock_; the first open calls Begin, the last close
 * or process exit calls End. End restores fd 2 before signalling the thread, which then drains the
 * pipe and stops. The single Filter is created on first use and never destroyed.
 */
#include "platform/wave/diagnostics_filter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace mb::wave {

namespace {

// PortAudio's failed-expression lines name its source file.
bool IsSoundSystemDiagnostic(const std::string& line) {
  return line.find("' failed in 'src/") != std::string::npos;
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    // On a write error or a zero-length write, the rest of the data is dropped instead of retried.
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

class Filter {
 public:
  static Filter& TheFilter();

  void Opened() {
    std::lock_guard<std::mutex> guard(lock_);
    // Post-increment: only the change from 0 to 1 begins filtering.
    if (streams_++ == 0) Begin();
  }
  void Closed() {
    std::lock_guard<std::mutex> guard(lock_);
    // A close with no open left keeps the count at 0 instead of going negative.
    if (streams_ > 0 && --streams_ == 0) End();
  }
  void AtExit() {
    std::lock_guard<std::mutex> guard(lock_);
    // Runs whatever the count; End returns at once when no thread is running.
    End();
  }

 private:
  // Standard error becomes the filter's pipe; the filter writes to a copy of what it was.
  void Begin() {
    // No thread is made, so End later finds nothing to join and does nothing.
    if (DiagnosticsWanted()) return;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    // The copy of the real standard error is taken before dup2 replaces fd 2.
    terminal_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    reading_ = pipeEnds[0];
    stopping_.store(false);
    try {
      thread_ = std::thread(&Filter::Run, this);
    } catch (...) {  // no thread, no filter: the diagnostics show, nothing else is lost
      close(pipeEnds[1]);
      CloseEnds();
      return;
    }
    // Output already buffered by stdio goes to the old destination, not into the pipe.
    std::fflush(stderr);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    // The function-local static registers the exit handler once, however often Begin runs.
    static const bool registered = std::atexit([] { TheFilter().AtExit(); }) == 0;
    (void)registered;
  }

  // Standard error is itself again; the thread passes on what is left in the pipe and ends.
  void End() {
    if (!thread_.joinable()) return;
    std::fflush(stderr);
    // This closes the pipe's last write end, so once the remaining bytes are read, read returns
    // end of file.
    dup2(terminal_, STDERR_FILENO);
    stopping_.store(true);
    thread_.join();
    CloseEnds();
  }

  void CloseEnds() {
    close(reading_);
    close(terminal_);
    reading_ = terminal_ = -1;
  }

  void Run() {
    std::string pending;
    char chunk[4096];
    while (true) {
      pollfd ready{reading_, POLLIN, 0};
      const bool stopping = stopping_.load();
      // While running, a 50 ms wait lets the thread notice stopping_; once stopping, a zero wait
      // means it leaves as soon as nothing is readable.
      if (poll(&ready, 1, stopping ? 0 : 50) <= 0) {
        if (stopping) break;
        continue;
      }
      const ssize_t got = read(reading_, chunk, sizeof chunk);
      // Zero means end of file: every write end is closed.
      if (got <= 0) break;
      pending.append(chunk, static_cast<size_t>(got));
      PassOnWholeLines(pending);
    }
    // A last fragment with no newline is still passed on.
    if (!pending.empty()) PassOn(pending);
  }

  void PassOnWholeLines(std::string& pending) {
    size_t start = 0;
    // With pending "ab\ncd", "ab\n" is passed on, start becomes 3, and "cd" waits for the next
    // read.
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      PassOn(pending.substr(start, end + 1 - start));
    }
    pending.erase(0, start);
  }

  void PassOn(const std::string& line) {
    if (!IsSoundSystemDiagnostic(line)) WriteAll(terminal_, line.data(), line.size());
  }

  std::mutex lock_;
  int streams_ = 0;
  int reading_ = -1;
  int terminal_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

Filter& Filter::TheFilter() {
  // Left alive so that StreamClosed during exit still finds it.
  static Filter* filter = new Filter;  // never destroyed: streams may close during exit
  return *filter;
}

}  // namespace

bool DiagnosticsWanted() {
  const char* debug = std::getenv("MIMICBOX_DEBUG");
  // A variable set to an empty value counts as not set.
  return debug != nullptr && *debug != '\0';
}

void StreamOpened() { Filter::TheFilter().Opened(); }
void StreamClosed() { Filter::TheFilter().Closed(); }

}  // namespace mb::wave
