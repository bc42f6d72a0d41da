// What the harnesses of the file readers share: the input written to a file, so that a
// reader can be given it by path as well as in memory, and the checks of a message.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void reader_fail(const char* reader, const char* what) {
  std::fprintf(stderr, "\n*** %s invariant violated: %s\n", reader, what);
  std::abort();
}

// One file per process, rewritten with each input (a harness runs one input at a time).
class text_file {
 public:
  text_file() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/orvadel-fuzz-XXXXXX";
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) reader_fail("harness", "no temporary file can be made");
  }
  ~text_file() {
    close(fd_);
    unlink(path_.c_str());
  }
  text_file(const text_file&) = delete;
  text_file& operator=(const text_file&) = delete;

  // The file holds exactly data afterwards.
  const std::string& hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) reader_fail("harness", "the temporary file cannot be emptied");
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) reader_fail("harness", "the temporary file cannot be written");
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

inline bool printable(std::string_view m) {
  for (const char c : m) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

// The number of lines of a text: its line breaks, and one more when its last line has none.
inline std::size_t line_count(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace fuzz
