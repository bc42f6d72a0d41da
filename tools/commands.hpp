// The subcommands.  Each takes its options as the command line read them, checks the
// rest of its input before it writes anything, and writes its results to out (standard
// output) or to the files its options name.
#pragma once

#include "command_line.hpp"
#include "sink.hpp"

namespace orvadel::cli {

void run_series(const series_options& options, output& out);
void run_point(const point_options& options, output& out);
void run_points(const points_options& options, output& out);
void run_grid(const grid_options& options, output& out);
void run_eop(const eop_options& options, output& out);

}  // namespace orvadel::cli
