// Output that is checked to the end.  Every write, the final flush and the close are
// checked: a failure throws failure naming the output and the reason; a closed pipe
// (EPIPE, with SIGPIPE ignored) throws pipe_closed.  Files named on the command line
// are written to a temporary file beside them and renamed into place only when
// complete, so that an existing file survives any failure or interruption.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvadel::cli {

// Signal handling for the whole run: SIGPIPE ignored (writes report EPIPE instead), and
// SIGINT, SIGTERM and SIGHUP remove every temporary file still registered before they
// end the process as they would have.  Call once, first thing.
void install_signal_handlers();

// Writes a message line to standard error ("orvadel: " is not added).  Errors of
// standard error itself are ignored: there is nowhere left to report them.
void write_stderr(std::string_view text);

// A buffered writer on a file descriptor.
class output {
 public:
  output(int fd, std::string name);
  output(const output&) = delete;
  output& operator=(const output&) = delete;
  ~output();  // does not flush: a run that did not finish has nothing to complete

  void write(std::string_view text) {
    if (text.size() > capacity_ - used_) make_room(text.size());
    if (text.size() > capacity_) return write_through(text);
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }
  output& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  output& operator<<(char c) {
    if (used_ == capacity_) flush();
    buffer_[used_++] = c;
    return *this;
  }
  // Room for n (at most 4096) characters at the returned pointer; commit(end) keeps
  // what was written there.
  char* reserve(std::size_t n) {
    if (n > capacity_ - used_) flush();
    return buffer_.data() + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

  void flush();
  // Flushes and closes the descriptor, checking both.
  void close();
  const std::string& name() const { return name_; }
  int fd() const { return fd_; }
  // Every later write fails with this error number (an output that was closed).
  void fail_with(int error) { failed_errno_ = error; }

 private:
  void make_room(std::size_t n);
  void write_through(std::string_view text);
  void write_all(const char* data, std::size_t n);

  int fd_;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t capacity_, used_ = 0;
  int failed_errno_ = 0;
};

// A file named on the command line (after -o, --plot), written under a temporary name
// in its directory.  commit() syncs, closes and renames it into place; destroying an
// uncommitted one removes the temporary.  An existing target that is not a regular
// file (a device, a directory) is refused; a symbolic link is followed.
class atomic_file {
 public:
  // option names the option in messages ("-o", "--plot").
  atomic_file(const std::string& target, const std::string& option);
  atomic_file(const atomic_file&) = delete;
  atomic_file& operator=(const atomic_file&) = delete;
  ~atomic_file();

  // The temporary's path, for a library that writes the file itself (GDAL); the
  // temporary exists, empty, with the mode a new file would get.
  const std::string& temporary() const { return temporary_; }
  // A writer on the temporary; commit() flushes and closes it.
  output& stream();
  // Makes the file what the target names.
  void commit();

 private:
  std::string target_, option_, temporary_;
  int fd_ = -1;
  std::unique_ptr<output> stream_;
  int slot_ = -1;
  bool committed_ = false;
};

// A file that a library creates and removes itself under a name of its own (the
// overviews that GDAL writes beside a Cloud-Optimized GeoTIFF): removed, as a temporary
// of atomic_file is, by the signal handlers and when this is destroyed.
class scratch_path {
 public:
  explicit scratch_path(std::string path);
  scratch_path(const scratch_path&) = delete;
  scratch_path& operator=(const scratch_path&) = delete;
  ~scratch_path();

 private:
  std::string path_;
  int slot_ = -1;
};

// Checks that `target` could be written (its directory exists; it is no device or
// directory), before any work is done.  Throws input_error naming the option.
void check_output_target(const std::string& target, const std::string& option);

}  // namespace orvadel::cli
