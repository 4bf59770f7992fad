// The manual page mimicbox(1), rendered as roff from the tables of manual.h: one page, a
// section per command.
#pragma once

#include <string>

namespace mb::cli {

std::string ManPage();

}  // namespace mb::cli
