// orvadel: the solid Earth tide of stations and grids, from the command line.
//
//   orvadel series DATE LAT LON            one day, 1441 samples (0h to 24h, every minute)
//   orvadel point TIME LAT LON             one instant
//   orvadel points FILE --at TIME          stations from a CSV file
//   orvadel grid --bbox S W N E --spacing D --at TIME -o FILE.tif
//   orvadel eop FILE --at TIME             Earth orientation from an IERS file
//
// Exit status: 0 on success, 1 on a failure (an output that cannot be written), 2 on
// bad input; a closed output pipe ends the run as SIGPIPE would.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "commands.hpp"
#include "errors.hpp"
#include "sink.hpp"

namespace {

using namespace orvadel::cli;

constexpr int failed = 1;
constexpr int bad_input = 2;

int run(const std::vector<std::string>& args, output& out) {
  const invocation call = parse_invocation(args);
  if (call.what == invocation::action::version) {
    out << "orvadel " ORVADEL_VERSION_STRING "\n";
    return 0;
  }
  if (call.what == invocation::action::help) {
    out << call.help;
    return 0;
  }
  std::visit(
      [&out](const auto& options) {
        using T = std::decay_t<decltype(options)>;
        if constexpr (std::is_same_v<T, series_options>) run_series(options, out);
        if constexpr (std::is_same_v<T, point_options>) run_point(options, out);
        if constexpr (std::is_same_v<T, points_options>) run_points(options, out);
        if constexpr (std::is_same_v<T, grid_options>) run_grid(options, out);
        if constexpr (std::is_same_v<T, eop_options>) run_eop(options, out);
      },
      call.options);
  return 0;
}

}  // namespace

// Standard input, output and error are opened on /dev/null when they are closed, so
// that no file the run opens takes their numbers; a closed standard output stays an
// error on the first write.
bool occupy_standard_descriptors() {
  bool stdout_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == STDOUT_FILENO) stdout_closed = true;
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
  return stdout_closed;
}

int main(int argc, char** argv) {
  const bool stdout_closed = occupy_standard_descriptors();
  install_signal_handlers();
  output out(STDOUT_FILENO, "standard output");
  if (stdout_closed) out.fail_with(EBADF);
  try {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc), out);
    out.close();
    return status;
  } catch (const input_error& e) {
    write_stderr(std::string("orvadel: ") + e.what() + "\n");
    return bad_input;
  } catch (const failure& e) {
    write_stderr(std::string("orvadel: ") + e.what() + "\n");
    // Every temporary file is gone with the stack and the message is written: nothing is
    // left for the exit handlers, and that of the HDF5 library crashes on a netCDF file
    // whose definitions failed to be written (a file-size limit reached midway).
    _exit(failed);
  } catch (const pipe_closed&) {
    // Every temporary file is gone with the stack; end as the pipe's signal would.
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    return 128 + SIGPIPE;
  } catch (const std::bad_alloc&) {
    write_stderr("orvadel: out of memory\n");
    return failed;
  }
}
