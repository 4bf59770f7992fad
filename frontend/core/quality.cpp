/*
 * Reads quality keys and numbers from list entries.
 */
#include "frontend/core/quality.h"

#include "frontend/core/text.h"

namespace quill {

std::string QualityKey(std::string_view entry) { return std::string(Trim(entry.substr(0, 3))); }

// Example: "25   (Fastest but worst)" gives key "25" and number 25; a key that is not a number
// gives 0.
int32_t QualityNumber(std::string_view entry) { return ParseDecimalInt(QualityKey(entry)).value_or(0); }

}  // namespace quill
