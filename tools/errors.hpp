// The one error of the tool: input it cannot use.  main() prints the message and
// exits with status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace orvadel::cli {

struct input_error : std::runtime_error {
  explicit input_error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvadel::cli
