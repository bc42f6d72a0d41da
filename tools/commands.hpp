// The subcommands.  Each reads its parsed command line, checks all of its input before
// it writes anything, and writes its results to out (standard output) or to the files
// its options name.
#pragma once

#include "command_line.hpp"
#include "sink.hpp"

namespace orvadel::cli {

void run_series(const parsed_args& args, output& out);
void run_point(const parsed_args& args, output& out);
void run_points(const parsed_args& args, output& out);
void run_grid(const parsed_args& args, output& out);

// The help of the program ("") or of a command.
const char* help_text(const std::string& command);

}  // namespace orvadel::cli
