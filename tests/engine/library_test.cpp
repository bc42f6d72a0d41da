// The engine's file as a host loads it: exactly the orvadel_ functions of the header
// exported, its soname, what it needs at run time, and its version.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "elf_dynamic.hpp"
#include "orvadel/engine.h"

#ifndef ORVADEL_ENGINE_FILE
#error "ORVADEL_ENGINE_FILE must name the built engine"
#endif

namespace {

using orvadel_test::dynamic_contents;

void* engine() {
  static void* const handle = dlopen(ORVADEL_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

class EngineFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(engine(), nullptr) << dlerror();
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(engine(), RTLD_DI_LINKMAP, &map), 0);
    path_ = map->l_name;
    ASSERT_TRUE(orvadel_test::read_dynamic_contents(path_, contents_));
  }
  std::string path_;
  dynamic_contents contents_;
};

std::vector<std::string> listed_names() {
  std::ifstream in(ORVADEL_ENGINE_EXPORTED_SYMBOLS_FILE);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(EngineFile, ExportsExactlyTheFunctionsOfTheHeader) {
  const std::vector<std::string> expected = listed_names();
  // A list read short (a lost file, a bad line) must not pass: 30 names are there today.
  ASSERT_GE(expected.size(), 30u) << "the list of exported names was read short";
  std::vector<std::string> exported;
  for (const auto& s : contents_.defined) {
    exported.push_back(s.name);
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.name.rfind("orvadel_", 0), 0u);
    EXPECT_EQ(s.type, unsigned{STT_FUNC});
    EXPECT_EQ(s.binding, unsigned{STB_GLOBAL});
    EXPECT_EQ(s.visibility, unsigned{STV_DEFAULT});
    EXPECT_NE(dlsym(engine(), s.name.c_str()), nullptr);
  }
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, expected) << "defined symbols of " << path_;
}

TEST_F(EngineFile, SonameIsLiborvadelEngineSo1) {
  ASSERT_EQ(contents_.soname.size(), 1u);
  EXPECT_EQ(contents_.soname.front(), "liborvadel-engine.so.1");
}

// The C and maths libraries, the C++ runtime (threads, allocation), libcrypto (the
// SHA-1 of leap-second lists) and ERFA (the precise Sun and Moon); a sanitizer build adds
// its own runtimes.
TEST_F(EngineFile, NeedsTheRuntimesLibcryptoAndErfaOnly) {
  for (const auto& name : contents_.needed) {
    SCOPED_TRACE(name);
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    bool allowed = starts("libc.so") || starts("libm.so") || starts("libstdc++.so") ||
                   starts("libgcc_s.so") || starts("libpthread.so") || starts("libcrypto.so") ||
                   starts("liberfa.so");
#if ORVADEL_TEST_SANITIZER_RUNTIMES
    allowed = allowed || starts("libasan.so") || starts("libubsan.so") || starts("libtsan.so");
#endif
    EXPECT_TRUE(allowed) << path_ << " needs " << name;
    EXPECT_FALSE(starts("liborvadel.so")) << "the engine carries its own copy of the core";
  }
}

TEST(EngineVersion, IsTheRelease) {
  EXPECT_STREQ(orvadel_engine_version(), ORVADEL_PROJECT_VERSION);
}

}  // namespace
