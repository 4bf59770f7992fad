// Database saves that fail part-way (the file-size limit stands in for a full disk) or whose
// process is killed: the next load never accepts a mix of old and new parts or a torn part,
// so the start rebuilds. Each save runs in a forked child; the parent loads afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_for.h"

namespace mb {
namespace {

// Four parts of 1100 records each: every part reports one full chunk and one remainder.
constexpr int32_t kSamples = 4 * 3000;
constexpr int32_t kRecords = 4 * 1100;
constexpr int32_t kReportsPerSave = 8;

// Puts database `seed` into the engine: every sample and record carries the seed.
void MakeDatabase(int seed) {
  TVSampleCount = kSamples;
  TVSpectraCount = kRecords;
  TVMeanLevel = static_cast<int16_t>(seed);
  for (int32_t i = 0; i < kSamples; ++i) TVSamples[i] = static_cast<int16_t>((i * 7 + seed * 1000) % 30000);
  for (int32_t r = 0; r < kRecords; ++r) {
    SpectrumRecord& record = TVSpectra[r];
    std::fill(std::begin(record.bands), std::end(record.bands), static_cast<uint16_t>(seed * 100 + r % 97));
    record.bandCount = kBandsPerFrame;
    record.reserved = 0;
    record.sampleOffset = (r * 96) % (kSamples - 2560);
  }
}

// What the engine holds after a load.
struct Loaded {
  std::vector<int16_t> samples{TVSamples, TVSamples + TVSampleCount};
  std::vector<SpectrumRecord> records{TVSpectra, TVSpectra + TVSpectraCount};

  bool Is(int seed) const {
    MakeDatabase(seed);
    return samples.size() == static_cast<size_t>(kSamples) && records.size() == static_cast<size_t>(kRecords) &&
           std::equal(samples.begin(), samples.end(), TVSamples) &&
           std::equal(records.begin(), records.end(), TVSpectra, [](const SpectrumRecord& a, const SpectrumRecord& b) {
             return std::equal(std::begin(a.bands), std::end(a.bands), std::begin(b.bands)) &&
                    a.sampleOffset == b.sampleOffset;
           });
  }
};

// In the child: what a progress report does when it is the chosen one.
int g_reportsLeft = 0;
void (*g_atChosenReport)() = nullptr;
void CountReport(int32_t, int32_t, const char*) {
  if (--g_reportsLeft == 0) g_atChosenReport();
}
void KillSelf() { raise(SIGKILL); }
// Killed the moment it opens the next file for writing: called at a part's last report, this
// ends the process between two parts, after the part has been closed.
void KillAtNextPartOpen() {
  const sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_WRONLY | O_RDWR, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), const_cast<sock_filter*>(filter)};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(3);
  }
}
// From here on every write of the current part fails, as on a full disk.
void FillDisk() {
  const rlimit limit{1, 1};
  setrlimit(RLIMIT_FSIZE, &limit);
}

class DatabaseSaveFaults : public testing::Test {
 protected:
  void SetUp() override {
    mb_sub_001(nullptr, nullptr);
    MakeDatabase(1);
    ASSERT_TRUE(Save());
  }
  void TearDown() override { test::ResetEngineState(); }

  bool Save() { return mb_sub_020(test::U16(base_).c_str(), u""); }
  bool Load() { return mb_sub_002(test::U16(base_).c_str(), u""); }

  // Saves database 2 in a child that runs `fault` at progress report `report` (1-based);
  // returns the child's wait status (exit 0: the save said true, 1: false).
  int SaveInChild(int report, void (*fault)()) {
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      MakeDatabase(2);
      g_reportsLeft = report;
      g_atChosenReport = fault;
      ProgressCallBack.store(&CountReport);
      _exit(Save() ? 0 : 1);
    }
    int status = 0;
    EXPECT_TRUE(test::WaitForChild(child, status, std::chrono::seconds(120)));
    return status;
  }

  // The next start: a load that fails leaves no database; one that succeeds holds one whole
  // database, the old or the new, never a mix.
  void ExpectNoMixLoads(bool loaded) {
    if (loaded) {
      const Loaded database;
      EXPECT_TRUE(database.Is(1) || database.Is(2));
    } else {
      EXPECT_EQ(TVSampleCount, 0);
      EXPECT_EQ(TVSpectraCount, 0);
    }
  }

  test::TempDir dir_;
  std::string base_ = dir_.File("Harlow_v2.1.mbtv");
};

TEST_F(DatabaseSaveFaults, ASaveThatStopsPartWayLeavesNothingLoadable) {
  for (int report = 1; report <= kReportsPerSave; ++report) {
    SCOPED_TRACE("disk full from report " + std::to_string(report));
    const int status = SaveInChild(report, &FillDisk);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a failed save reports false";
    EXPECT_FALSE(Load());
    ExpectNoMixLoads(false);
    MakeDatabase(1);
    ASSERT_TRUE(Save());
  }
}

TEST_F(DatabaseSaveFaults, AKilledSaveIsNeverLoadedAsAMix) {
  for (int report = 1; report <= kReportsPerSave; ++report) {
    SCOPED_TRACE("killed at report " + std::to_string(report));
    const int status = SaveInChild(report, &KillSelf);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ExpectNoMixLoads(Load());
    MakeDatabase(1);
    ASSERT_TRUE(Save());
  }
}

// Part k's last report comes just before it is closed (reports 2, 4 and 6 end parts 0 … 2), so
// the process dies with parts 0 … k new and whole, after them only what the save left of the
// old database.
TEST_F(DatabaseSaveFaults, AKilledSaveIsNeverLoadedAsAMixEvenBetweenParts) {
  for (int report : {2, 4, 6}) {
    SCOPED_TRACE("killed after the part ending at report " + std::to_string(report));
    const int status = SaveInChild(report, &KillAtNextPartOpen);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS);
    ExpectNoMixLoads(Load());
    MakeDatabase(1);
    ASSERT_TRUE(Save());
  }
}

}  // namespace
}  // namespace mb
