// How every export runs its routine: nothing is thrown across the C boundary, and nothing runs
// before the engine is usable. Shared by the export table and its extensions.
#pragma once

#include <type_traits>

#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"

namespace mb {

// The operations handle a refused thread or memory themselves; one that still throws fails as
// its result says (false, 0, or nothing) and reports why.
template <typename Operation>
auto Guarded(Operation operation) noexcept {
  using Result = decltype(operation());
  try {
    return operation();
  } catch (...) {
    MB_ReportStartFailed(MB_CaughtExceptionReason());
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

template <typename Operation>
void IfReady(Operation operation) {
  Guarded([&] {
    if (MB_EngineReady()) operation();
  });
}

}  // namespace mb
