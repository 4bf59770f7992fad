// Writes mimicbox's man page and bash completion: generate_docs MAN_PAGE COMPLETION.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/docs/completion.h"
#include "cli/docs/man_page.h"

namespace {

bool Write(const char* path, const std::string& text) {
  // A path that cannot be opened leaves the stream failed, so the check after close reports it as
  // well.
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_docs MAN_PAGE COMPLETION\n");
    return 2;
  }
  // The completion is written only after the man page was written; a failure of either gives
  // status 1.
  if (!Write(argv[1], mb::cli::ManPage()) || !Write(argv[2], mb::cli::BashCompletion())) {
    std::fprintf(stderr, "generate_docs: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
