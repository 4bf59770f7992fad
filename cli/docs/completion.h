// The bash completion of mimicbox, rendered from the tables of manual.h: command names, each
// command's options, and for a value the kind its name asks for (files, folders, types).
#pragma once

#include <string>

namespace mb::cli {

std::string BashCompletion();

}  // namespace mb::cli
