// The dynamic symbol table and dynamic section of a shared library file, read with
// <elf.h> (64-bit ELF): what the file exports, what it imports, what it needs.
#pragma once

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvadel_test {

// Loads a whole library file into memory and walks its section headers to collect dynamic symbols
// and dynamic entries. Each symbol or dynamic section names its string table through sh_link, and
// names are looked up there. After loading, all reads of the file go through read_at and
// read_string, whose bounds checks turn a truncated or malformed file into a failed assertion
// result with a reason.
struct dynamic_symbol {
  std::string name;
  unsigned type, binding, visibility;
  std::uint64_t size;
};

struct dynamic_contents {
  std::vector<dynamic_symbol> defined;  // symbols with a section: what the file exports
  std::vector<std::string> imported;    // undefined symbols: what it takes from others
  std::vector<std::string> needed;      // DT_NEEDED
  std::vector<std::string> soname;      // DT_SONAME (one expected)
};

// Copies a T out of the file at offset, if it lies within it.
template <class T>
inline bool read_at(const std::vector<char>& file, std::uint64_t offset, T& out) {
  // Testing offset first keeps the unsigned subtraction from wrapping. In a 100-byte file a
  // 64-byte T is accepted at offset 36 and refused at 37.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  // The offset need not be aligned for T, so the bytes are copied rather than read through a cast
  // pointer.
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

// A NUL-terminated string of a string table section.
inline bool read_string(const std::vector<char>& file, const Elf64_Shdr& table, std::uint64_t index,
                        std::string& out) {
  if (index >= table.sh_size || table.sh_offset > file.size() ||
      table.sh_size > file.size() - table.sh_offset)
    return false;
  const char* begin = file.data() + table.sh_offset + index;
  const char* end = file.data() + table.sh_offset + table.sh_size;
  // The search ends with the table, so an unterminated last string is refused instead of running
  // on into the bytes behind it.
  const char* nul = std::find(begin, end, '\0');
  if (nul == end) return false;
  out.assign(begin, nul);
  return true;
}

// Appends to out without clearing it, so pass an empty one; after a failure it may hold the
// entries read so far.
inline ::testing::AssertionResult read_dynamic_contents(const std::string& path,
                                                        dynamic_contents& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "cannot open " << path;
  const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!read_at(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return ::testing::AssertionFailure() << path << " is not an ELF file";
  if (header.e_ident[EI_CLASS] != ELFCLASS64)
    return ::testing::AssertionFailure() << path << " is not a 64-bit ELF file";
  if (header.e_shentsize != sizeof(Elf64_Shdr))
    return ::testing::AssertionFailure() << "unexpected section header size";

  // With no section headers both loops do nothing, and the final check reports the failure.
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (!read_at(file, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i]))
      return ::testing::AssertionFailure() << "section header " << i << " lies outside the file";
  }

  bool have_dynsym = false, have_dynamic = false;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM && section.sh_type != SHT_DYNAMIC) continue;
    if (section.sh_link >= sections.size())
      return ::testing::AssertionFailure() << "string table index out of range";
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (section.sh_type == SHT_DYNSYM) {
      have_dynsym = true;
      if (section.sh_entsize != sizeof(Elf64_Sym))
        return ::testing::AssertionFailure() << "unexpected symbol entry size";
      // A partial entry at the end is ignored: with 24-byte symbols and a size of 60, only offsets
      // 0 and 24 are read.
      for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size;
           at += sizeof(Elf64_Sym)) {
        Elf64_Sym sym;
        if (!read_at(file, section.sh_offset + at, sym))
          return ::testing::AssertionFailure() << "symbol outside the file";
        dynamic_symbol s;
        if (!read_string(file, strings, sym.st_name, s.name))
          return ::testing::AssertionFailure() << "bad symbol name";
        if (sym.st_shndx == SHN_UNDEF) {  // imported, not exported
          // The table's reserved first entry is undefined and nameless, and must not count as an
          // import.
          if (!s.name.empty()) out.imported.push_back(s.name);
          continue;
        }
        // st_info holds the binding in its high four bits and the type in the low four: 0x12 is a
        // global function.
        s.type = ELF64_ST_TYPE(sym.st_info);
        s.binding = ELF64_ST_BIND(sym.st_info);
        s.visibility = ELF64_ST_VISIBILITY(sym.st_other);
        s.size = sym.st_size;
        out.defined.push_back(s);
      }
    } else {
      have_dynamic = true;
      for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size;
           at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        if (!read_at(file, section.sh_offset + at, entry))
          return ::testing::AssertionFailure() << "dynamic entry outside the file";
        if (entry.d_tag == DT_NULL) break;
        // Under many other tags the value is an address or a size, not a string table offset, so
        // they must be skipped before the name lookup.
        if (entry.d_tag != DT_NEEDED && entry.d_tag != DT_SONAME) continue;
        std::string name;
        if (!read_string(file, strings, entry.d_un.d_val, name))
          return ::testing::AssertionFailure() << "bad dynamic string";
        (entry.d_tag == DT_NEEDED ? out.needed : out.soname).push_back(name);
      }
    }
  }
  // Requiring both sections means an empty list after success reflects the file's contents, not a
  // missing table.
  if (!have_dynsym || !have_dynamic)
    return ::testing::AssertionFailure() << path << " lacks .dynsym or .dynamic";
  return ::testing::AssertionSuccess();
}

}  // namespace orvadel_test
