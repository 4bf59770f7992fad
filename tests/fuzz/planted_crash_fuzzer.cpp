// A fuzz target that crashes on its first input. Never part of a fuzz run: CI runs it alone to
// show that scripts/fuzz fails when a target crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { std::abort(); }
