// Reading a file named by a user: a regular file of bounded size, read in blocks.
//
// What is not a regular file is refused before it is opened (a FIFO would block the
// open, a device like /dev/zero would never end), with the message "Is a directory" for
// a directory; a file over the limit is refused from its size before it is read.  Both
// checks are repeated on what was opened, and the reader stops feeding blocks as soon as
// their sum passes the limit, in case the path changed between.
//
// POSIX stat, open and read; nothing allocated, thrown or kept.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvadel::time {

enum class file_fault_kind { none, cannot_open, not_regular_file, too_large, read_error };

struct file_fault {
  file_fault_kind kind = file_fault_kind::none;
  int error_number = 0;   // errno of a failed stat, open or read
  char message[96] = {};  // the system's text, or what was refused
};

// Feeds the file's bytes, a block at a time, to feed(context, block), which returns
// false to stop reading (without a fault).  A null path cannot be opened (EINVAL).
// too_large is reported when the bytes read pass max_bytes.
file_fault read_regular_file(const char* path, std::size_t max_bytes,
                             bool (*feed)(void* context, std::string_view block),
                             void* context) noexcept;

}  // namespace orvadel::time
