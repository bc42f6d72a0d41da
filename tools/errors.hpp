// The tool's errors.  main() prints the message after "orvadel: " and exits with the
// status of the kind: 2 for input the tool cannot use, 1 for a failure on the way
// (an output that cannot be written, a library that cannot be had).  A closed pipe on
// the output is no error: the run ends as if the pipe's signal had ended it.
#pragma once

#include <stdexcept>
#include <string>

namespace orvadel::cli {

struct input_error : std::runtime_error {
  explicit input_error(const std::string& message) : std::runtime_error(message) {}
};

struct failure : std::runtime_error {
  explicit failure(const std::string& message) : std::runtime_error(message) {}
};

struct pipe_closed {};

}  // namespace orvadel::cli
