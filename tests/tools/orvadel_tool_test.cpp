// The orvadel program run as a user runs it.  Its numbers are compared with the engine
// called directly on the same instants (bit for bit: the tool prints every double in
// its shortest exact form), the one-day series also with liborvadel's calctide_, and
// its rasters are read back through GDAL.
#include <cpl_conv.h>
#include <cpl_string.h>
#include <dirent.h>
#include <fcntl.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "orvadel.h"
#include "orvadel/engine.h"
#include "same_double.hpp"
#include "tolerance.hpp"

// POSIX leaves the declaration of this variable to the program. It has to stand at global scope:
// declared inside the unnamed namespace it would name another variable than the C library's.
// environment() copies from it, and two tests hand it to posix_spawn as it is.
extern char** environ;

namespace {

// One sample a minute with both ends of the day: 24 * 60 + 1, from 0 s to 86400 s.
constexpr int rows = 1441;
// Both directories come from the build as macros: fixtures are read from the first, and
// temp_path() makes its names in the second.
const std::string data_dir = ORVADEL_TOOL_TEST_DATA;
const std::string tmp_dir = ORVADEL_TOOL_TEST_TMP;
constexpr const char* system_list = "/usr/share/zoneinfo/leap-seconds.list";

// ---- running the program --------------------------------------------------------------

struct run_result {
  // -1 stands for a child that could not be started; it equals no status the tests expect, so such
  // a run fails at its first check.
  int status;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

// Makes a name and no file, such as t4711_3.csv in the temporary directory: the process number
// keeps test processes apart and the static counter the calls within one. The suffix matters where
// the tool reads the format from it, as it does for -o with .tif or .nc.
std::string temp_path(const std::string& suffix = "") {
  static int counter = 0;
  return tmp_dir + "/t" + std::to_string(getpid()) + "_" + std::to_string(++counter) + suffix;
}

// A file that cannot be opened gives an empty string and no error, so it is the comparison with
// the expected text that reveals a missing output. Binary mode keeps the bytes as written, CR
// included.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary that closes at the semicolon, so the text
// is on its way to the file system before the next statement starts a program that reads it.
void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The pointers lead into the strings of args, so args must outlive the result and must not change
// while it is used. Element 0 is the program's path, which the run helpers also pass as the file
// to execute, and the null at the end is what exec takes as the end of the list.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(ORVADEL_TOOL_PATH)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Follows the shell's convention, so one integer tells both endings apart: a run killed by SIGKILL
// gives 128 + 9 = 137, and a refusal of bad input gives the plain exit status 2.
int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// The environment with ORVADEL_LEAP_SECONDS removed, then `extra` ("NAME=VALUE") added.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  // A setting in the developer's own shell would change the leap seconds of the tests, so it is
  // left out first and a test's own value is added afterwards. The 21 characters compared include
  // the equals sign, so a variable with a longer name that begins the same way is kept.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "ORVADEL_LEAP_SECONDS=", 21) != 0) env.push_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// stdout to `stdout_path` (a temporary file when empty), stderr to a file, stdin from
// /dev/null: neither is a terminal.
run_result run_env(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
                   const std::string& stdout_path = "") {
  // When the caller names the target, such as /dev/full, it is neither read back nor removed, and
  // r.out stays empty. With the default, a fresh file takes the output and is deleted after it is
  // read.
  const std::string out = stdout_path.empty() ? temp_path() : stdout_path;
  const std::string err = temp_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files take the output here, not pipes: the child can then write as much as it likes while the
  // parent just waits, where a full pipe that nobody reads would stop both.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto argv = argv_of(args);
  auto env = environment(extra_env);
  // envp points into the strings of env, so env has to stay alive and unchanged until the child is
  // started. The null at the end closes the list.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  run_result r{-1, "", ""};
  // posix_spawn returns an error number and leaves errno alone; 0 means that the child exists. If
  // it fails, the status keeps its -1. The path in argv[0] is used as it is, without a search of
  // PATH.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // Waits without a time limit. A test of input on which the tool might hang uses run_limited()
    // instead, which kills the child after some seconds.
    waitpid(pid, &status, 0);
    r.status = exit_status(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (stdout_path.empty()) {
    r.out = slurp(out);
    unlink(out.c_str());
  }
  // Read after the child has been waited for, when nothing more can be written to it.
  r.err = slurp(err);
  unlink(err.c_str());
  return r;
}

// The run that the tests use unless they need another environment, standard output or time limit.
run_result run(const std::vector<std::string>& args) { return run_env(args, {}); }

// args followed by extra.
std::vector<std::string> with(std::vector<std::string> args,
                              const std::vector<std::string>& extra) {
  // The first list is taken by value, so a test can extend the same base line again and again.
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// As run(), in a child whose files may grow to `file_size_limit` bytes (0: no limit),
// with SIGXFSZ ignored so that a write beyond it fails with EFBIG, and which is killed
// when it has not ended within `seconds`: status 128 + SIGKILL.
run_result run_limited(const std::vector<std::string>& args, rlim_t file_size_limit,
                       int seconds = 60) {
  // Names, argument list and environment are built before the fork. The child then goes straight
  // from system calls to execve without allocating memory, which matters after a fork because a
  // lock held by another thread of the parent would stay locked in the child.
  const std::string out = temp_path(), err = temp_path();
  auto argv = argv_of(args);
  auto env = environment({});
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The descriptors are put in place by hand, since the limit and the signal below have to be
    // set between fork and exec, which the file actions of posix_spawn do not offer.
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // Soft and hard limit are the same, so the program cannot raise it again. Both the limit and
    // an ignored signal survive execve, whereas a signal handler would be reset; the tool
    // therefore sees a failed write and not a deadly signal.
    if (file_size_limit > 0) {
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached if execve fails. _exit skips the parent's exit handlers and the stdio buffers that
    // fork copied, which would otherwise be written twice; 127 is what a shell reports for a
    // command it cannot run.
    _exit(127);
  }
  run_result r{-1, "", ""};
  if (pid > 0) {
    int status = 0;
    // Polls with WNOHANG and sleeps 10 ms between polls, so seconds * 100 rounds make up the time
    // limit: 20 s are 2000 rounds. The real time is a little longer, because the polls take time
    // too.
    for (int waited = 0;; ++waited) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (waited == seconds * 100) {
        // SIGKILL cannot be caught, so the blocking waitpid that follows returns soon and leaves
        // no zombie. The status becomes 128 + 9 = 137.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(10000);
    }
    r.status = exit_status(status);
  }
  // The output is read whether the child ended by itself or was killed, so a failed check can show
  // how far it came.
  r.out = slurp(out);
  r.err = slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

// stdout into a pipe of which the first `keep` bytes are read before the read end is
// closed.
run_result run_into_closed_pipe(const std::vector<std::string>& args, std::size_t keep) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "", ""};
  const std::string err = temp_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The write end becomes the child's standard output, and the read end is closed in the child. If
  // the child kept the read end, the pipe would still have a reader after the parent closed its
  // own, and a later write would block where SIGPIPE is wanted.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto argv = argv_of(args);
  auto env = environment({});
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  run_result r{-1, "", ""};
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  // The parent gives up its copy of the write end. Otherwise read() would wait for ever after the
  // child had ended, since the pipe would still have a writer.
  close(fds[1]);
  char buf[4096];
  // Reads until at least keep bytes have come or the child closes its end. The pieces are up to
  // 4096 bytes long, so the text may be longer than keep, which is why the tests compare its size
  // with GE.
  while (spawned && r.out.size() < keep) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  // Closed before the wait, and the order matters: a child that still has output is blocked on the
  // full pipe, and closing the reader is what turns its next write into SIGPIPE. Waiting first
  // would stop both processes.
  close(fds[0]);
  if (spawned) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = exit_status(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.err = slurp(err);
  unlink(err.c_str());
  return r;
}

// stderr (and stdin) on a pseudo-terminal, stdout to a file.
run_result run_on_terminal(const std::vector<std::string>& args) {
  const std::string out = temp_path();
  auto argv = argv_of(args);
  int master = -1;
  // forkpty gives the child a new terminal as its standard input, output and error and returns the
  // other side as master. The child then puts a file over standard output, so what arrives at
  // master is its standard error.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    // execv passes on the process's own environment, so the variable is removed here, in the
    // child, and the environment of the test process stays as it was.
    unsetenv("ORVADEL_LEAP_SECONDS");
    execv(argv[0], argv.data());
    _exit(127);
  }
  run_result r{-1, "", ""};
  // No child and no terminal were made, so there is nothing to wait for or to close.
  if (pid < 0) return r;
  char buf[4096];
  // The terminal has to be emptied while the child runs: a progress bar that fills its buffer
  // would block the child. The child is therefore waited for after this loop, not before it. A
  // read broken off by a signal is tried again.
  for (;;) {  // until the child closes the terminal (EIO on Linux)
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      r.err.append(buf, static_cast<std::size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  r.status = exit_status(status);
  r.out = slurp(out);
  unlink(out.c_str());
  return r;
}

// Text of ASCII as the tool quotes it in a message: in single quotes, cut after 40
// characters.
std::string quote_of(const std::string& text) {
  // For 45 characters the result holds the first 40 between the quotes and the three dots after
  // the closing quote. Paths in the temporary directory are often longer than 40, so the expected
  // messages are built through this function and not written out.
  return "'" + text.substr(0, 40) + "'" + (text.size() > 40 ? "..." : "");
}

// The shortest decimal that reads back as x, as the tool writes numbers.
std::string shortest_text(double x) {
  // Without a format or a precision std::to_chars writes the shortest decimal that reads back as
  // the same double. It adds no null character, so the string is made from the two pointers. 32
  // characters are enough: the longest double takes 24, as in -2.2250738585072014e-308.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A line break at the end adds no empty line, but an empty line in the middle counts: "a\n\nb\n"
// gives a, an empty line and b. A CR before the break stays in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The files of the temporary directory whose names hold `part`.
std::vector<std::string> files_with(const std::string& dir, const std::string& part) {
  // The list is empty when the directory cannot be opened. Names that begin with a dot are found
  // too, which the tests rely on when they look for temporaries such as .t4711_3.tif.partial- and
  // what follows.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (contains(e->d_name, part)) names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

// ---- reading csv ------------------------------------------------------------------------

struct csv {
  // The first line is kept apart as text, so rows[0] is the first line of data.
  std::string header;
  std::vector<std::vector<std::string>> rows;
};

// Splits at every comma and knows nothing of quotes. It suits the numeric output; tests whose
// names hold commas or line breaks compare text or count fields from the end instead. A last field
// that is empty is not produced: "a,b," gives two fields.
csv parse_csv(const std::string& text) {
  csv c;
  auto lines = lines_of(text);
  if (lines.empty()) return c;
  c.header = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream in(lines[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    c.rows.push_back(fields);
  }
  return c;
}

// The whole field as a double; NaN for anything else, which matches no finite value.
double number(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  // end must have moved, which rules out an empty field, and must stand at the end of the text,
  // which rules out 12abc.
  return end != field.c_str() && *end == '\0' ? v : std::nan("");
}

// A double in the shortest text that reads back as it, as the tool writes them.
std::string shortest_of(double v) {
  // Builds the expected bytes of an output line from an engine value, so that whole lines can be
  // compared as text.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// ---- the engine, called directly --------------------------------------------------------

struct engine_call {
  // The defaults describe a run without options, so {} stands for the plain call. Tests also fill
  // the structure by position, {scale, frame, list, ephemeris, dut1, ...}, so a new field belongs
  // at the end and the present order must stay.
  orvadel_scale scale = ORVADEL_SCALE_GPS;
  orvadel_frame frame = ORVADEL_FRAME_NEU;
  std::string leap_list;  // empty: the default table
  orvadel_ephemeris ephemeris = ORVADEL_EPHEMERIS_SERIES;
  double dut1 = 0.0;
  orvadel_tide_system system = ORVADEL_TIDE_FREE;
  orvadel_point_kind points = ORVADEL_POINTS_GEODETIC;
};

// Every (lat, lon, height) at every (mjd, seconds), points-major, 3 doubles each.
std::vector<double> engine_tide(const engine_call& c, const std::vector<double>& lat,
                                const std::vector<double>& lon, const std::vector<double>& height,
                                const std::vector<int32_t>& mjd,
                                const std::vector<double>& seconds) {
  orvadel_leap_table* table = nullptr;
  // The table stays null for the default leap seconds. A list is loaded for this one call and
  // freed at the end, after the engine has finished with the pointer in the options.
  if (!c.leap_list.empty()) orvadel_leap_table_load(c.leap_list.c_str(), &table, nullptr);
  orvadel_options o;
  // The defaults are set first and then the fields that a test may choose, so a field not named
  // here keeps the library's own default.
  orvadel_options_init(&o);
  o.scale = c.scale;
  o.frame = c.frame;
  o.leap_table = table;
  o.ephemeris = c.ephemeris;
  o.dut1 = c.dut1;
  o.tide_system = c.system;
  o.points = c.points;
  // These structures hold pointers into the vectors and copy nothing. lat, lon and height must
  // have the same length, and so must mjd and seconds. When c.points is ORVADEL_POINTS_XYZ the
  // three vectors carry x, y and z in metres.
  const orvadel_points p{lat.size(), lat.data(), lon.data(), height.data()};
  const orvadel_instants t{mjd.size(), mjd.data(), seconds.data(), 0, 0.0, 0.0};
  // Component k of point i at instant j is out[3 * (i * mjd.size() + j) + k]. With two instants,
  // up at point 1 and instant 0 is element 3 * 2 + 2 = 8. The fill value lies far outside a tide,
  // so an element the engine left unwritten cannot pass as a result.
  std::vector<double> out(3 * lat.size() * mjd.size(), -12345.0);
  orvadel_report report{};
  // EXPECT and not ASSERT, as the function returns a value; after a failure the caller compares
  // with the fill value and fails as well.
  const orvadel_status s = orvadel_tide_outer(&o, &p, &t, out.data(), out.size(), &report);
  EXPECT_EQ(s, ORVADEL_OK) << report.message;
  orvadel_leap_table_free(table);
  return out;
}

std::vector<double> engine_point(const engine_call& c, double lat, double lon, double height,
                                 int32_t mjd, double seconds) {
  return engine_tide(c, {lat}, {lon}, {height}, {mjd}, {seconds});
}

// Day numbers of a few dates the tests use.
constexpr int32_t mjd_2009_04_13 = 54934;
// The UTC day that ends with a leap second, 23:59:60. The next day is 57754, from which GPS - UTC
// is 18 s.
constexpr int32_t mjd_2016_12_31 = 57753;
constexpr int32_t mjd_2024_03_01 = 60370;

// The instant of an ISO 8601 time column, as the tool writes it (whole seconds and
// an optional fraction).
struct instant {
  // A label, not a count of elapsed time: 23:59:60 is second 86400 of the day that it ends, not
  // second 0 of the next day.
  int32_t mjd;
  double seconds;
};
instant instant_of(const std::string& iso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  // sscanf stops at the first part that does not match and leaves the remaining variables at 0, so
  // 2020-01-01T00:00 without seconds is read as well.
  std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
  // Days from 2000-01-01 (MJD 51544) by the Gregorian rule of months from March.
  const int a = (14 - mo) / 12, yy = y + 4800 - a, mm = mo + 12 * a - 3;
  // This is the Julian day number, counted with the year beginning in March so that the leap day
  // comes last. For 2000-01-01: a = 1, yy = 6799, mm = 10, and the sum is 2451545; less 2400001
  // this is the Modified Julian Date 51544.
  const int jdn = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return {jdn - 2400001, 3600.0 * h + 60.0 * mi + s};
}

}  // namespace

namespace {

// ---- series -----------------------------------------------------------------------------

struct day_series {
  // Four columns of 1441 values, one column after the other. Columns are counted from 1 and rows
  // from 0, so at(0, 2) is element 1441. Columns 2 to 4 are compared with north, east and up
  // below. The fill value shows up if a place is left unwritten.
  std::vector<double> s = std::vector<double>(4 * rows, -12345.678);
  double at(int k, int column) const {
    return s[static_cast<std::size_t>((column - 1) * rows + k)];
  }
};

day_series calctide(int32_t year, int32_t month, int32_t day, double lat, double lon) {
  day_series r;
  const int32_t store = 1;
  // The routine takes its arguments by address, so the values are held in variables that live
  // through the call.
  calctide_(&year, &month, &day, &lat, &lon, &store, r.s.data());
  return r;
}

// GPS - UTC through the engine's default table, s.
double gps_minus_utc(int32_t mjd, double seconds) {
  // The scale is left as orvadel_options_init sets it, while tai_minus_utc() below asks for UTC.
  // out begins as NaN, which no comparison takes for a valid offset.
  orvadel_options o;
  orvadel_options_init(&o);
  const orvadel_instants t{1, &mjd, &seconds, 0, 0.0, 0.0};
  double out = std::nan("");
  EXPECT_EQ(orvadel_gps_minus_utc(&o, &t, &out, 1, nullptr), ORVADEL_OK);
  return out;
}

// TAI - UTC at a UTC instant through the engine's default table, s; within a leap second
// (23:59:60) the offset of the day it ends.
double tai_minus_utc(int32_t mjd, double seconds) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = ORVADEL_SCALE_UTC;
  const orvadel_instants t{1, &mjd, &seconds, 0, 0.0, 0.0};
  double out = std::nan("");
  EXPECT_EQ(orvadel_gps_minus_utc(&o, &t, &out, 1, nullptr), ORVADEL_OK);
  // TAI - GPS is 19 s at every instant, so TAI - UTC is GPS - UTC + 19: in 2017 that is 18 + 19 =
  // 37 s.
  return out + 19.0;
}

// A day whose UTC end brings a leap second: the offset of its 24:00 (GPS) differs from
// that of the next day's noon.
bool ends_with_leap_second(int32_t mjd) {
  // On 2012-06-30 GPS was 15 s ahead of UTC, so 24:00 GPS is 23:59:45 UTC and still has the old
  // offset, while the next noon has 16. Noon lies well clear of midnight on both scales, so the
  // second call cannot fall before the step.
  return gps_minus_utc(mjd, 86400.0) != gps_minus_utc(mjd + 1, 43200.0);
}

// The printed numbers are held to two references. The first is calctide_, within a tolerance, as
// it computes on its own path; the second is the engine at the same day and seconds, bit for bit,
// which also proves that printing and reading back lose nothing.
TEST(OrvadelSeries, OneDayIsTheLibrarySeries) {
  // The 1441 rows of calctide_: seconds 0, 60, ..., 86400 exactly and the tide within
  // 1e-12 m of liborvadel's own; and bit for bit the engine at (day, 60 k).
  struct station_day {
    const char* date;
    int32_t y, m, d, mjd;
    const char* lat;
    const char* lon;
    const char* why;
  };
  // Coordinates are kept as text because they go on the command line; the day number is written
  // out so that the engine's input does not depend on the tool's reading of the date.
  const station_day days[] = {
      {"2009-04-13", 2009, 4, 13, mjd_2009_04_13, "48.2", "16.37", "mid-latitude station"},
      {"2012-06-30", 2012, 6, 30, 56108, "-33.9", "-75", "negative coordinates, leap day"},
      {"1980-01-06", 1980, 1, 6, 44244, "89.9", "720", "GPS epoch, longitude 720"},
      {"2016-06-29", 2016, 6, 29, 57568, "-90", "359.5", "south pole"},
  };
  for (const auto& c : days) {
    SCOPED_TRACE(c.why);
    const auto r = run({"series", c.date, c.lat, c.lon});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, "seconds,north_m,east_m,up_m");
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(rows));
    // The engine is given the longitude reduced as the tool reduces it, so that the bits can
    // agree: 720 becomes 0. calctide_ receives the longitude unreduced.
    const double lat = std::atof(c.lat), lon = std::fmod(std::atof(c.lon), 360.0);
    const auto want = calctide(c.y, c.m, c.d, lat, std::atof(c.lon));
    // The day number is the same for the 1441 samples: the last one is second 86400 of this day
    // and not second 0 of the next.
    std::vector<int32_t> mjd(rows, c.mjd);
    std::vector<double> seconds(rows);
    for (int k = 0; k < rows; ++k) seconds[static_cast<std::size_t>(k)] = 60.0 * k;
    const auto engine = engine_tide({}, {lat}, {lon}, {0.0}, mjd, seconds);
    // calctide_ takes the 24:00 sample's leap seconds from the next day: on a day that
    // ends with a leap second it is a second of UTC off, where the engine converts the
    // instant itself (GPS 24:00 is still 23:59:4x UTC, before the leap).  That row is
    // within the tide's change over a second of the library's.
    const double end_tolerance =
        orvadel::testing::displacement_tolerance_m + (ends_with_leap_second(c.mjd) ? 5e-5 : 0.0);
    // Row k is the sample at 60 k seconds, compared as text so that a label such as 60.0 would
    // fail. There is a single station, so its values lie at 3 * k in the engine's array. The wider
    // tolerance applies to row 1440, the 24:00 sample, and to no other.
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
      const auto& f = table.rows[k];
      ASSERT_EQ(f.size(), 4u);
      ASSERT_EQ(f[0], std::to_string(60 * k));
      for (int c2 = 0; c2 < 3; ++c2) {
        const double v = number(f[static_cast<std::size_t>(c2) + 1]);
        ASSERT_PRED_FORMAT3(::orvadel_test::Near, v, want.at(static_cast<int>(k), c2 + 2),
                            k == 1440 ? end_tolerance : orvadel::testing::displacement_tolerance_m)
            << "row " << k;
        ASSERT_SAME_DOUBLE_OR_FAIL(v, engine[3 * k + static_cast<std::size_t>(c2)]);
      }
    }
  }
}

// Each row of an ISO 8601 series against the engine at the instant it names.
void expect_iso_rows_are_the_engine(const csv& table, const engine_call& c, double lat, double lon,
                                    double height) {
  // The instants come from the printed labels and not from the command line. A row with a wrong
  // label therefore fails as surely as one with a wrong number, and the caller need not work out
  // the instants itself.
  std::vector<int32_t> mjd;
  std::vector<double> seconds;
  for (const auto& f : table.rows) {
    const instant t = instant_of(f.at(0));
    mjd.push_back(t.mjd);
    seconds.push_back(t.seconds);
  }
  const auto want = engine_tide(c, {lat}, {lon}, {height}, mjd, seconds);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // A failed ASSERT returns from this helper alone; the test that called it goes on with its
    // next statement. The label of the row is printed with a mismatch.
    ASSERT_EQ(table.rows[i].size(), 4u);
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_SAME_DOUBLE_OR_FAIL(number(table.rows[i][k + 1]), want[3 * i + k]) << table.rows[i][0];
    }
  }
}

// The number of rows, the first and last label and the strict order of time together show that no
// instant is missing or doubled; the numbers are then checked at the labels.
TEST(OrvadelSeries, StepsAndSpansGiveEachInstantOnce) {
  struct span_case {
    std::vector<std::string> args;
    std::size_t rows;
    const char* first;
    const char* last;
    const char* why;
  };
  // A step that does not divide the span stops before its end. 7 min goes into 1440 min 205 times,
  // so there are 206 rows and the last is at 1435 min, 23:55. The span from 22:00 to 02:00:30
  // holds eight half hours and 30 s, so 9 rows and 02:00:00 as the last.
  const span_case cases[] = {
      {{"series", "2009-04-13", "48.2", "16.37", "--step", "60min"},
       25,
       "2009-04-13T00:00:00",
       "2009-04-14T00:00:00",
       "minutes"},
      {{"series", "2009-04-13", "48.2", "16.37", "--step", "30s"},
       2881,
       "2009-04-13T00:00:00",
       "2009-04-14T00:00:00",
       "seconds"},
      {{"series", "2009-04-13", "48.2", "16.37", "--step", "7min"},
       206,
       "2009-04-13T00:00:00",
       "2009-04-13T23:55:00",
       "1440 is no multiple of 7"},
      {{"series", "--from", "2015-06-29", "--to", "2015-07-01", "-12.5", "200", "--step", "5min"},
       3 * 288 + 1,
       "2015-06-29T00:00:00",
       "2015-07-02T00:00:00",
       "three days across a leap second, each midnight once"},
      {{"series", "--from", "2015-06-30T22:00", "--to", "2015-07-01T02:00:30", "10", "20", "--step",
        "0.5h"},
       9,
       "2015-06-30T22:00:00",
       "2015-07-01T02:00:00",
       "times of day, a fractional step"},
      {{"series", "--from", "2009-04-13", "--to", "2009-04-13", "0", "0", "--step", "1d"},
       2,
       "2009-04-13T00:00:00",
       "2009-04-14T00:00:00",
       "a bare --to is its 24:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, "time,north_m,east_m,up_m");
    ASSERT_EQ(table.rows.size(), c.rows);
    EXPECT_EQ(table.rows.front().at(0), c.first);
    EXPECT_EQ(table.rows.back().at(0), c.last);
    for (std::size_t i = 1; i < table.rows.size(); ++i) {  // strictly increasing: no repeats
      // Days of 86400 s serve for the comparison because these series are on GPS time, which has
      // no leap seconds.
      const instant a = instant_of(table.rows[i - 1][0]), b = instant_of(table.rows[i][0]);
      ASSERT_LT(86400.0 * a.mjd + a.seconds, 86400.0 * b.mjd + b.seconds) << table.rows[i][0];
    }
    // Finds the latitude in the command line: after series --from A --to B it is element 5, after
    // series DATE it is element 2. The longitude follows it.
    const std::size_t at = c.args[1] == "--from" ? 5 : 2;
    expect_iso_rows_are_the_engine(table, {}, std::atof(c.args[at].c_str()),
                                   std::fmod(std::atof(c.args[at + 1].c_str()), 360.0), 0.0);
  }
}

// The span lies across the leap second at the end of 2016, and two hours at 10 min steps are 12 +
// 1 rows. A run that ignored its extra option would give the GPS output of the plain line, which
// is kept for comparison.
TEST(OrvadelSeries, ScaleFrameAndHeight) {
  struct variant {
    std::vector<std::string> extra;
    engine_call call;
    const char* header;
    double height;
  };
  const variant cases[] = {
      {{"--scale", "utc"},
       {ORVADEL_SCALE_UTC, ORVADEL_FRAME_NEU, ""},
       "time,north_m,east_m,up_m",
       0},
      {{"--scale", "tai"},
       {ORVADEL_SCALE_TAI, ORVADEL_FRAME_NEU, ""},
       "time,north_m,east_m,up_m",
       0},
      {{"--scale", "tt", "--frame", "xyz"},
       {ORVADEL_SCALE_TT, ORVADEL_FRAME_XYZ, ""},
       "time,x_m,y_m,z_m",
       0},
      {{"--height", "2500.5"}, {}, "time,north_m,east_m,up_m", 2500.5},
      {{"--height", "-11000", "--frame", "neu"}, {}, "time,north_m,east_m,up_m", -11000},
  };
  const std::string gps = run({"series", "--from", "2016-12-31T23:00", "--to", "2017-01-01T01:00",
                               "35.7", "139.7", "--step", "10min"})
                              .out;
  ASSERT_FALSE(gps.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra.at(1));
    std::vector<std::string> args = {"series", "--from",           "2016-12-31T23:00",
                                     "--to",   "2017-01-01T01:00", "35.7",
                                     "139.7",  "--step",           "10min"};
    // The options of the case come after the positionals, so the test also covers options at the
    // end of a line.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, c.header);
    ASSERT_EQ(table.rows.size(), 13u);
    expect_iso_rows_are_the_engine(table, c.call, 35.7, 139.7, c.height);
    EXPECT_NE(r.out, gps);  // every variant changes the numbers
  }
}

// 30 s steps make 2880 rows a day. Row 2880 is the 0h between the first and the second day; if
// midnight were written twice, the labels from there on would be shifted and the total would not
// be 7 * 2880 + 1 = 20161.
TEST(OrvadelSeries, SevenDaysAtThirtySeconds) {
  const auto r = run({"series", "--from", "2024-03-01", "--to", "2024-03-07", "52.38", "13.06",
                      "--step", "30s", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv table = parse_csv(r.out);
  ASSERT_EQ(table.rows.size(), 7u * 2880 + 1);
  EXPECT_EQ(table.rows[2880].at(0), "2024-03-02T00:00:00");
  EXPECT_EQ(table.rows.back().at(0), "2024-03-08T00:00:00");
  expect_iso_rows_are_the_engine(table, {}, 52.38, 13.06, 0.0);
}

// The CSV output, which other tests hold to the engine, is the reference here. JSON has to carry
// the same doubles, and the table the same values in millimetres rounded to three decimals.
TEST(OrvadelSeries, JsonAndTableCarryTheCsvValues) {
  const std::vector<std::vector<std::string>> runs = {
      {"series", "2009-04-13", "48.2", "16.37"},
      {"series", "--from", "2015-06-30", "--to", "2015-07-01", "48.2", "16.37", "--step", "6h"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    const auto plain = run(args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const csv table = parse_csv(plain.out);
    // A one-day series labels its rows with seconds of the day, a span with ISO 8601 times; the
    // keys in JSON and the width of the table's first column follow from this.
    const bool seconds = args[1] != "--from";

    auto json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const auto j = run(json_args);
    ASSERT_EQ(j.status, 0) << j.err;
    const auto doc = nlohmann::json::parse(j.out);
    EXPECT_EQ(doc.at("lat_deg").get<double>(), 48.2);
    EXPECT_EQ(doc.at("time_scale"), "GPS");
    if (!seconds) {
      EXPECT_EQ(doc.at("from"), "2015-06-30T00:00:00");
      // The bare date after --to stands for the end of 2015-07-01, so the document names
      // 2015-07-02 at 0h.
      EXPECT_EQ(doc.at("to"), "2015-07-02T00:00:00");
    }
    const auto& samples = doc.at("samples");
    ASSERT_EQ(samples.size(), table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const auto& f = table.rows[i];
      if (seconds) {
        ASSERT_SAME_DOUBLE_OR_FAIL(samples[i].at("seconds").get<double>(), number(f[0]));
      } else {
        ASSERT_EQ(samples[i].at("time").get<std::string>(), f[0]);
      }
      const char* keys[] = {"north_m", "east_m", "up_m"};
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_SAME_DOUBLE_OR_FAIL(samples[i].at(keys[k]).get<double>(), number(f[k + 1]));
      }
    }

    auto table_args = args;
    table_args.insert(table_args.end(), {"--format", "table"});
    const auto t = run(table_args);
    ASSERT_EQ(t.status, 0) << t.err;
    const auto lines = lines_of(t.out);
    ASSERT_EQ(lines.size(), 3 + table.rows.size());
    EXPECT_TRUE(contains(lines[1], "millimetres")) << lines[1];
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const std::string& line = lines[3 + i];
      ASSERT_EQ(line.size(), lines[2].size()) << line;  // aligned with the heading
      // The first column is cut off by width before the numbers are read: five characters hold
      // 86400, and 19 hold a label such as 2015-06-30T00:00:00.
      const std::size_t time_width = seconds ? 5 : 19;
      std::istringstream in(line.substr(time_width));
      double mm[3];
      in >> mm[0] >> mm[1] >> mm[2];
      ASSERT_FALSE(in.fail()) << line;
      for (std::size_t k = 0; k < 3; ++k) {
        // Half a unit of the third decimal is what rounding may change; the added 1e-9 allows for
        // the binary error of the multiplication by 1000.
        ASSERT_PRED_FORMAT3(::orvadel_test::Near, mm[k], 1000.0 * number(table.rows[i][k + 1]),
                            0.0005 + 1e-9);
      }
    }
  }
}

// The tags of an XML text balance; the names of the opened elements are collected.
bool tags_balance(const std::string& svg, std::vector<std::string>& opened) {
  // Keeps a stack of open elements. A closing tag must name the element on top; a tag that ends in
  // a slash is recorded but not pushed; declarations and comments, which begin with ? or !, are
  // passed over. For <svg><g/></svg> opened holds svg and g, and the stack ends empty.
  std::vector<std::string> stack;
  for (std::size_t i = svg.find('<'); i != std::string::npos; i = svg.find('<', i + 1)) {
    const std::size_t end = svg.find('>', i);
    if (end == std::string::npos) return false;
    const std::string tag = svg.substr(i + 1, end - i - 1);
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (stack.empty() || stack.back() != tag.substr(1)) return false;
      stack.pop_back();
      continue;
    }
    // The name ends at white space or a slash. In a tag with neither, find_first_of gives npos and
    // substr takes the whole tag.
    const std::string name = tag.substr(0, tag.find_first_of(" \t\n/"));
    opened.push_back(name);
    if (tag.back() != '/') stack.push_back(name);
  }
  return stack.empty();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count separately: "aa" occurs
  // twice in "aaa". For the parts searched here this makes no difference.
  for (std::size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

// Checks the structure of the drawing and not its looks: balanced tags with svg outermost, one
// polyline for a component, the expected number of points in each curve, and the labels.
TEST(OrvadelSeries, PlotIsAnSvgOfTheThreeComponents) {
  struct plot_case {
    std::vector<std::string> args;
    std::size_t points;  // per curve
    std::vector<std::string> texts;
  };
  // The second span runs over 29 days of February 2004 and 11 of March, so 40 days of 144 steps
  // and the closing instant: 40 * 144 + 1 = 5761.
  const plot_case cases[] = {
      {{"series", "2009-04-13", "48.2", "-16.37"},
       1441,
       {"48.2\u00b0 N, 16.37\u00b0 W", "time of day (h, GPS)", ">north<", ">up<"}},
      // 40 days at 10 min are 5761 samples: buckets of one keep every sample.
      {{"series", "--from", "2004-02-01", "--to", "2004-03-11", "10", "20", "--step", "10min",
        "--frame", "xyz", "--scale", "utc"},
       5761,
       {"days since 2004-02-01T00:00:00 UTC", ">x<", ">z<"}},
  };
  for (const auto& c : cases) {
    const std::string path = temp_path(".svg");
    auto args = c.args;
    args.insert(args.end(), {"--plot", path});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.out.empty());  // the rows as usual
    const std::string svg = slurp(path);
    // The text is in memory by now, so the file goes before the checks, which may leave the test
    // early.
    std::remove(path.c_str());
    std::vector<std::string> elements;
    ASSERT_TRUE(tags_balance(svg, elements));
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front(), "svg");
    EXPECT_EQ(count(svg, "<polyline"), 3u);
    for (std::size_t at = svg.find("points=\""); at != std::string::npos;
         at = svg.find("points=\"", at + 1)) {
      // points=" has 8 characters, so the list begins at at + 8 and runs to the next quote. A
      // point is written x,y, so the number of commas is the number of points.
      const std::string points = svg.substr(at + 8, svg.find('"', at + 8) - at - 8);
      EXPECT_EQ(count(points, ","), c.points);
    }
    for (const std::string& t : c.texts) EXPECT_TRUE(contains(svg, t)) << t;
    // A coordinate computed from a NaN would be printed as such a word.
    EXPECT_FALSE(contains(svg, "nan"));
  }
}

}  // namespace

namespace {

// ---- point and points -------------------------------------------------------------------

TEST(OrvadelPoint, LocalAndEarthFixedAreTheEngine) {
  struct point_case {
    std::vector<std::string> args;
    engine_call call;
    int32_t mjd;
    double seconds, lat, lon, height;
    const char* why;
  };
  // The expected instant is written as day and seconds: 12:34 is 45240 s, and the leap second is
  // 86400 of its day. The last case gives longitude 400 on the command line and expects the
  // engine's value at 40.
  const point_case cases[] = {
      {{"2009-04-13T12:34", "48.2", "16.37"}, {}, mjd_2009_04_13, 45240, 48.2, 16.37, 0, "plain"},
      {{"2012-06-30 23:59:59.5", "-33.9", "-75", "--height", "1200.5"},
       {},
       56108,
       86399.5,
       -33.9,
       -75,
       1200.5,
       "negative coordinates, fraction of a second, height"},
      {{"2016-12-31T23:59:60", "0", "0", "--scale", "utc"},
       {ORVADEL_SCALE_UTC, ORVADEL_FRAME_NEU, ""},
       mjd_2016_12_31,
       86400,
       0,
       0,
       0,
       "a leap second"},
      {{"2024-03-01T06:00", "90", "400", "--scale", "tt", "-q"},
       {ORVADEL_SCALE_TT, ORVADEL_FRAME_NEU, ""},
       mjd_2024_03_01,
       21600,
       90,
       40,
       0,
       "TT, the pole, longitude above 360"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"point"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, "north_m,east_m,up_m,x_m,y_m,z_m");
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].size(), 6u);
    // One output row holds both frames: the first three fields are north, east and up, the last
    // three x, y and z. The engine gives one frame a call, so it is asked twice with otherwise
    // equal options.
    const auto neu = engine_point(c.call, c.lat, c.lon, c.height, c.mjd, c.seconds);
    engine_call xyz = c.call;
    xyz.frame = ORVADEL_FRAME_XYZ;
    const auto ecef = engine_point(xyz, c.lat, c.lon, c.height, c.mjd, c.seconds);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_SAME_DOUBLE(number(table.rows[0][k]), neu[k]) << k;
      EXPECT_SAME_DOUBLE(number(table.rows[0][k + 3]), ecef[k]) << k;
    }
  }
}

TEST(OrvadelPoint, LongitudesAreReducedExactly) {
  // fmod(1e20, 360) is exact: the huge angle and its remainder are the same station.
  for (double lon : {1e20, -1e20, 7.2e5 + 0.1, 1e300}) {
    SCOPED_TRACE(lon);
    char huge[64], reduced[64];
    // 17 significant digits are enough for a decimal to read back as the same double, so the
    // command line carries exactly lon and exactly its remainder.
    std::snprintf(huge, sizeof huge, "%.17g", lon);
    std::snprintf(reduced, sizeof reduced, "%.17g", std::fmod(lon, 360.0));
    const auto a = run({"point", "2009-04-13T12:00", "30", huge});
    const auto b = run({"point", "2009-04-13T12:00", "30", reduced});
    ASSERT_EQ(a.status, 0) << a.err;
    // The output is compared as text, so a difference in the last bit of a number would show. The
    // series takes the same two longitudes, as it reads its positionals by itself.
    EXPECT_EQ(a.out, b.out);
    const auto s1 = run({"series", "2009-04-13", "30", huge, "--step", "1h"});
    const auto s2 = run({"series", "2009-04-13", "30", reduced, "--step", "1h"});
    ASSERT_EQ(s1.status, 0) << s1.err;
    EXPECT_EQ(s1.out, s2.out);
  }
}

TEST(OrvadelPoint, JsonAndTableCarryTheCsvValues) {
  const std::vector<std::string> args = {
      "point", "2003-10-29T06:11:02.25", "52.38", "13.06", "--height", "144"};
  const auto plain = run(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // at(0) throws when the output has no row, which ends the test with a message where an index
  // would read past the end.
  const auto fields = parse_csv(plain.out).rows.at(0);
  auto json_args = args;
  json_args.insert(json_args.end(), {"--format", "json"});
  const auto j = run(json_args);
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc.at("time"), "2003-10-29T06:11:02.25");
  EXPECT_EQ(doc.at("height_m").get<double>(), 144.0);
  const char* keys[] = {"north_m", "east_m", "up_m", "x_m", "y_m", "z_m"};
  // The keys stand in the order of the CSV columns, so key i belongs to field i.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_SAME_DOUBLE(doc.at(keys[i]).get<double>(), number(fields.at(i))) << keys[i];
  }
  auto table_args = args;
  table_args.insert(table_args.end(), {"--format", "table"});
  const auto t = run(table_args);
  ASSERT_EQ(t.status, 0) << t.err;
  const auto lines = lines_of(t.out);
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 0; i < 6; ++i) {
    std::istringstream in(lines[2 + i]);
    std::string name;
    double mm = 0;
    in >> name >> mm;
    EXPECT_NEAR_ABS(mm, 1000.0 * number(fields.at(i)), 0.0005 + 1e-9);
  }
}

// The text is written byte for byte, with its own line ends and byte order marks. The file stays
// until the calling test removes it.
std::string stations_file(const std::string& text) {
  const std::string path = temp_path(".csv");
  spit(path, text);
  return path;
}

TEST(OrvadelPoints, EveryStationAtEveryInstant) {
  // One file with several shapes at once: a column the tool does not need, a quoted name and
  // remark with commas, a record that ends in CR LF, an empty line, an empty height, which counts
  // as 0, and a longitude of 1e20 to be reduced.
  const std::string file = stations_file(
      "name,lat,lon,height,remark\n"
      "WTZR,49.1449,12.8782,666,an observatory\n"
      "\"Site, south\",-33.9,-75,,\"quoted, with a comma\"\r\n"
      "\n"
      "P3,0,1e20,-20,\n");
  struct points_case {
    std::vector<std::string> extra;
    engine_call call;
    std::vector<std::string> times;
  };
  // The first case gives its instants out of order, and they come out as given. In the second, 30
  // s steps over two minutes are five instants; they lie across the leap second of 2015-06-30,
  // whose 23:59:60 is not among them.
  const points_case cases[] = {
      {{"--at", "2009-04-13T12:00", "--at", "2009-04-13T00:00:30.5"},
       {},
       {"2009-04-13T12:00:00", "2009-04-13T00:00:30.5"}},
      {{"--from", "2015-06-30T23:59", "--to", "2015-07-01T00:01", "--step", "30s", "--scale", "utc",
        "--frame", "xyz"},
       {ORVADEL_SCALE_UTC, ORVADEL_FRAME_XYZ, ""},
       {"2015-06-30T23:59:00", "2015-06-30T23:59:30", "2015-07-01T00:00:00", "2015-07-01T00:00:30",
        "2015-07-01T00:01:00"}},
  };
  const std::vector<std::string> names = {"WTZR", "\"Site, south\"", "P3"};
  const std::vector<double> lat = {49.1449, -33.9, 0}, lon = {12.8782, -75, std::fmod(1e20, 360.0)},
                            height = {666, 0, -20};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra.at(0));
    std::vector<std::string> args = {"points", file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    // A header and one line for each pair of station and instant. This holds because the quoted
    // name in the file has a comma but no line break.
    ASSERT_EQ(lines.size(), 1 + names.size() * c.times.size());
    EXPECT_EQ(lines[0], c.call.frame == ORVADEL_FRAME_XYZ ? "name,time,x_m,y_m,z_m"
                                                          : "name,time,north_m,east_m,up_m");
    std::vector<int32_t> mjd;
    std::vector<double> seconds;
    for (const auto& t : c.times) {
      mjd.push_back(instant_of(t).mjd);
      seconds.push_back(instant_of(t).seconds);
    }
    const auto want = engine_tide(c.call, lat, lon, height, mjd, seconds);
    std::size_t line = 1;
    // The station varies slowest, as in the engine's array, so line and index advance together:
    // station i at instant j is at 3 * (i * times + j).
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (std::size_t j = 0; j < c.times.size(); ++j, ++line) {
        const std::string& l = lines[line];
        // The name and time are compared as text before the line is split, because the comma in
        // "Site, south" would mislead parse_csv. What remains are three plain numbers; they get a
        // header line h, as parse_csv takes its first line for one.
        const std::string head = names[i] + "," + c.times[j] + ",";
        ASSERT_EQ(l.substr(0, head.size()), head) << l;
        const csv values = parse_csv("h\n" + l.substr(head.size()));
        ASSERT_EQ(values.rows.at(0).size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_SAME_DOUBLE(number(values.rows[0][k]), want[3 * (i * c.times.size() + j) + k]);
        }
      }
    }
  }
  std::remove(file.c_str());
}

// The columns are found by name: lon stands before lat in this file, so the first station is
// latitude 20 and longitude 10. With a time column a row gives one instant and one output line,
// and --at on the same run is refused.
TEST(OrvadelPoints, ATimeColumnPairsStationsAndInstants) {
  const std::string file = stations_file(
      "time,name,lon,lat\n"
      "2009-04-13T01:00,A,10,20\n"
      "2015-06-30 12:00:00.25,B,-10,-20\n");
  const auto r = run({"points", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv table = parse_csv(r.out);
  EXPECT_EQ(table.header, "name,time,north_m,east_m,up_m");
  ASSERT_EQ(table.rows.size(), 2u);
  const auto a = engine_point({}, 20, 10, 0, mjd_2009_04_13, 3600);
  // Day 57203 is 2015-06-30, and 12:00:00.25 is second 43200.25. The file writes a space between
  // date and time, the output a T.
  const auto b = engine_point({}, -20, -10, 0, 57203, 43200.25);
  EXPECT_EQ(table.rows[0][1], "2009-04-13T01:00:00");
  EXPECT_EQ(table.rows[1][1], "2015-06-30T12:00:00.25");
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_SAME_DOUBLE(number(table.rows[0][k + 2]), a[k]);
    EXPECT_SAME_DOUBLE(number(table.rows[1][k + 2]), b[k]);
  }
  const auto both = run({"points", file, "--at", "2009-04-13T00:00"});
  EXPECT_EQ(both.status, 2);
  EXPECT_TRUE(contains(both.err, "has a time column")) << both.err;
  std::remove(file.c_str());
}

// The plain file is run once, and the other files have to give the same bytes. The name "#2,
// quoted" begins with the comment sign, but within quotes it is a name, so it has to survive in
// every dialect.
TEST(OrvadelPoints, FilesAsTheFieldWritesThem) {
  // One network written as spreadsheets, GNSS software and hand-kept lists write it:
  // every dialect gives the plain file's output, byte for byte.
  const std::string plain =
      "name,lat,lon,height\n"
      "POTS,52.3793,13.0661,144.4\n"
      "\"#2, quoted\",49.1442,12.8789,666\n";
  struct dialect {
    std::string text;
    std::vector<std::string> extra;
    const char* why;
  };
  // The comment in the first case has a quote that is not closed; if it opened a field, the header
  // and the rows would be swallowed. In the last case the header follows a comment that looks like
  // a header of its own.
  const dialect cases[] = {
      {"\xef\xbb\xbf# network of 2026, \"ITRF\n  # indented\r\n" + plain + "# the end\n",
       {},
       "comments before, among and after the rows"},
      {"name;lat;lon;height\nPOTS;52.3793;13.0661;144.4\n\"#2, quoted\";49.1442;12.8789;666\n",
       {},
       "semicolons, found from the header"},
      {"name\tlat\tlon\theight\nPOTS\t52.3793\t13.0661\t144.4\n\"#2, quoted\"\t49.1442\t"
       "12.8789\t666\n",
       {"--delimiter", "tab"},
       "tabs, given"},
      {"# name;lat\nname;lat;lon;height\nPOTS;52.3793;13.0661;144.4\n"
       "\"#2, quoted\";49.1442;12.8789;666\n",
       {"--delimiter", ";"},
       "semicolons, given"},
  };
  const std::string base = stations_file(plain);
  const auto want = run({"points", base, "--at", "2026-11-17T00:00Z", "-q"});
  ASSERT_EQ(want.status, 0) << want.err;
  // A guard for the reference itself: a header and two stations. Without it two outputs that were
  // both empty of rows would agree.
  ASSERT_EQ(lines_of(want.out).size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = stations_file(c.text);
    const auto r = run(with({"points", file, "--at", "2026-11-17T00:00Z", "-q"}, c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want.out);
    std::remove(file.c_str());
  }
  std::remove(base.c_str());

  // Earth-fixed x, y, z: the engine's Earth-fixed points, bit for bit.
  const std::string xyz = stations_file(
      "name,X_m,Y_m,Z_m,time\n"
      "POTS,3800689.6,882077.4,5028791.3,2026-11-17T00:00:00Z\n"
      "WTZR,4075580.3,931853.9,4801568.2,2026-11-17T01:00:00.5Z\n");
  for (const orvadel_frame frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
    const auto r =
        run({"points", xyz, "--frame", frame == ORVADEL_FRAME_XYZ ? "xyz" : "neu", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    ASSERT_EQ(table.rows.size(), 2u);
    // With ORVADEL_POINTS_XYZ the three coordinate arguments of engine_tide() are metres along x,
    // y and z. Day 61361 is 2026-11-17, and one hour and half a second past 0h is second 3600.5.
    // The Z of the times puts the run on UTC, which the call therefore names.
    engine_call call{ORVADEL_SCALE_UTC, frame, "", ORVADEL_EPHEMERIS_SERIES, 0.0};
    call.points = ORVADEL_POINTS_XYZ;
    const std::vector<double> x = {3800689.6, 4075580.3}, y = {882077.4, 931853.9},
                              z = {5028791.3, 4801568.2};
    const double seconds[2] = {0.0, 3600.5};
    for (std::size_t i = 0; i < 2; ++i) {
      // A separate call for a station, since each has an instant of its own while engine_tide()
      // computes the points at the whole list of instants.
      const auto v = engine_tide(call, {x[i]}, {y[i]}, {z[i]}, {61361}, {seconds[i]});
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_SAME_DOUBLE(number(table.rows[i].at(2 + k)), v[k]) << table.rows[i][0];
      }
    }
  }
  std::remove(xyz.c_str());
}

TEST(OrvadelPoints, JsonAndTableCarryTheCsvValues) {
  // One name holds a line break and one a quote, the two things that CSV, JSON and the table each
  // have to write in their own way.
  const std::string file = stations_file(
      "name,lat,lon\n"
      "\"two\nlines\",-33.9,-118.4995\n"
      "\"quo\"\"te\",52.38,13.06\n");
  const std::vector<std::string> args = {"points",           file,       "--at",
                                         "2009-04-13T12:00", "--at",     "2009-04-13T12:00:00.25",
                                         "--system",         "mean-tide"};
  const auto c = run(args);
  const auto j = run(with(args, {"--format", "json"}));
  const auto t = run(with(args, {"--format", "table"}));
  for (const auto* r : {&c, &j, &t}) ASSERT_EQ(r->status, 0) << r->err;
  std::vector<std::array<double, 3>> values;
  std::vector<std::string> times;
  for (const std::string& line : lines_of(c.out)) {
    // name (maybe quoted over two lines), time, three components: the last four fields.
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string s; std::getline(in, s, ',');) f.push_back(s);
    // The name with a line break spreads its record over two lines. The first part has a single
    // field and is skipped, and so is the header; in the second part the last four fields are the
    // time and the three components, which is why they are counted from the end.
    if (f.size() < 4 || f[0] == "name") continue;
    times.push_back(f[f.size() - 4]);
    values.push_back({number(f[f.size() - 3]), number(f[f.size() - 2]), number(f[f.size() - 1])});
  }
  // Two stations at two instants. Sample 0 is the first station and sample 3 the second one at the
  // second instant.
  ASSERT_EQ(values.size(), 4u);
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc.at("tide_system"), "mean-tide");
  EXPECT_EQ(doc.at("time_scale"), "GPS");
  EXPECT_EQ(doc.at("coordinates"), "geodetic");
  const auto& samples = doc.at("samples");
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[0].at("name"), "two\nlines");
  EXPECT_EQ(samples[3].at("name"), "quo\"te");
  const auto table = lines_of(t.out);
  ASSERT_EQ(table.size(), 3u + 4u);
  EXPECT_TRUE(contains(table[1], "mean-tide system")) << table[1];
  EXPECT_EQ(table[2].substr(0, 4), "name");
  EXPECT_EQ(table[3].substr(0, 13), "two\\x0alines ");  // a row a line, whatever the name
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(samples[i].at("time"), times[i]);
    const char* keys[3] = {"north_m", "east_m", "up_m"};
    char mm[64];
    // Three columns of 13 characters make 39, so the last 39 characters of a table line are
    // compared with the values in millimetres, spaces included.
    std::snprintf(mm, sizeof mm, "%13.3f%13.3f%13.3f", 1000 * values[i][0], 1000 * values[i][1],
                  1000 * values[i][2]);
    EXPECT_TRUE(contains(table[3 + i], times[i] + "  ")) << table[3 + i];
    EXPECT_EQ(table[3 + i].substr(table[3 + i].size() - 39), mm);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_SAME_DOUBLE(samples[i].at(keys[k]).get<double>(), values[i][k]);
    }
  }
  // The point's table names the hemispheres.
  const auto p = run({"point", "2009-04-13T12:00", "-33.9", "-118.4995", "--format", "table"});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(contains(p.out, "at 33.9\u00b0 S, 118.4995\u00b0 W, height 0 m")) << p.out;
  std::remove(file.c_str());
}

TEST(OrvadelPoints, BadFilesNameTheLine) {
  struct bad_case {
    std::string text;
    std::vector<std::string> extra;
    std::string message;
  };
  const bad_case cases[] = {
      {"name,lat\nA,1\n", {"--at", "2009-04-13"}, "line 1: the first line must name the columns"},
      {"name,lat,lon\nA,1,2\nB,91,2\n",
       {"--at", "2009-04-13"},
       "line 3: latitude '91' is outside [-90, 90]"},
      {"name,lat,lon,height\nA,1,2,1e308\n",
       {"--at", "2009-04-13"},
       "line 2: height '1e308' is outside [-12000, 100000] metres"},
      {"name,lat,lon\nA,1\n", {"--at", "2009-04-13"}, "line 2: 2 fields where the header has 3"},
      {"name,lat,lon\n\"A,1,2\n", {"--at", "2009-04-13"}, "line 2: a quoted field is not closed"},
      {"name,lat,lon\n\"two\r\nlines\",1,2\nC,91,0\n",
       {"--at", "2009-04-13"},
       "line 4: latitude '91' is outside [-90, 90]"},
      {"\xef\xbb\xbfname,lat\nA,1\n",
       {"--at", "2009-04-13"},
       "line 1: the first line must name the columns"},
      {"name,lat,lon\n", {"--at", "2009-04-13"}, "has no stations"},
      {"name,lat,lon\nA,1,2\n", {}, "give the instants"},
      {"name,lat,lon,time\nA,1,2,2009-04-13T25:00\n",
       {},
       "line 2: time: '2009-04-13T25:00': the hour must be 00 to 23"},
      {"# no header\n\n# at all\n", {"--at", "2009-04-13"}, "is empty"},
      {"name,lat,lon,x,y,z\nA,1,2,3,4,5\n",
       {"--at", "2009-04-13"},
       "line 1: the header names lat, lon or height and x, y or z: give one set"},
      {"name,x,y\nA,1,2\n", {"--at", "2009-04-13"}, "or x, y and z (Earth-fixed"},
      {"name,x,y,height\nA,1,2,3\n", {"--at", "2009-04-13"}, "give one set"},
      {"name,x,y,z\nA,6378137,0,3e6\n",
       {"--at", "2009-04-13"},
       "line 2: Earth-fixed point 7048448.878353946 m from the geocentre, outside"},
      {"name,x,y,z\nA,6378137,0,nan\n", {"--at", "2009-04-13"}, "line 2: z 'nan' is not a finite"},
      {"name;lat;lon\nA;52,38;13,06\n",
       {"--at", "2009-04-13"},
       "line 2: latitude '52,38' is not a number (numbers take a decimal point)"},
      {"name;lat;lon\nA;52.38;13.06\n",
       {"--at", "2009-04-13", "--delimiter", ","},
       "line 1: the first line must name the columns, with at least name and lat and lon (and "
       "optionally height) or x, y and z (Earth-fixed, metres), and optionally time, separated "
       "by ','; got 'name;lat;lon'"},
      {"name,lat;lon\nA,1;2\n", {"--at", "2009-04-13"}, "separated by ',', ';' or tabs"},
      {"name,lat,lon\nA,1,2\n",
       {"--at", "2009-04-13", "--delimiter", "|"},
       "--delimiter '|' is not one of ',', ';', tab"},
      {"name;lat;lon\nA,1,2\n", {"--at", "2009-04-13"}, "line 2: 1 fields where the header has 3"},
      // A comment begins a record only: within a quoted field it is text, and a quote in
      // a comment opens nothing.
      {"name,lat,lon\n\"A\n# not a comment\",91,2\n",
       {"--at", "2009-04-13"},
       "line 2: latitude '91' is outside"},
      {"name,lat,lon\n# \"unclosed, \"quote\nA,91,2\n",
       {"--at", "2009-04-13"},
       "line 3: latitude '91' is outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string file = stations_file(c.text);
    std::vector<std::string> args = {"points", file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, 2);
    // A fault in a later row leaves standard output empty as well, although rows before it were
    // good.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    std::remove(file.c_str());
  }
}

TEST(OrvadelPoints, NamesOfEveryShapeAreReadAndWrittenBack) {
  // A byte order mark before the header; names on two lines, with commas and quotes,
  // and names a spreadsheet would take for formulas; a latitude that underflows to 0.
  const std::string file = stations_file(
      "\xef\xbb\xbfName,Lat,Lon\n"
      "\"two\nlines\",10,20\n"
      "\"crlf\r\nand \"\"quotes\"\", too\",10,20\r\n"
      "=HYPERLINK(\"x\"),10,20\n"
      "-x,1e-400,-20\n"
      "@a,10,20\n"
      "+1,10,20\n");
  // The expected names after the first run. A name that begins with =, -, @ or + gets an
  // apostrophe in front and quotes around it; the other two are quoted for their commas, quotes or
  // line breaks.
  const std::vector<std::string> written = {"\"two\nlines\"",
                                            "\"crlf\r\nand \"\"quotes\"\", too\"",
                                            "\"'=HYPERLINK(\"\"x\"\")\"",
                                            "\"'-x\"",
                                            "\"'@a\"",
                                            "\"'+1\""};
  const auto r = run({"points", file, "--at", "2009-04-13T12:00"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header = "name,time,north_m,east_m,up_m\n";
  ASSERT_EQ(r.out.substr(0, header.size()), header);
  // Five of the six names share one station, so two engine calls suffice. The station named -x has
  // latitude 1e-400, which reads as 0.
  const auto at = engine_point({}, 10, 20, 0, mjd_2009_04_13, 43200);
  const auto zero = engine_point({}, 0, -20, 0, mjd_2009_04_13, 43200);
  // Read back, the names are the text written: the marked ones keep their mark, so that
  // they stay text, and need no quotes unless they hold a comma, a quote or a break.
  const std::vector<std::string> rewritten = {written[0], written[1], written[2],
                                              "'-x",      "'@a",      "'+1"};
  std::string want = header, want_back = header, again = "name,lat,lon\n";
  // Three texts grow together: the first run's output, the second run's output and the file for
  // the second run, which uses the names as the first run wrote them. Index 3 is the station at
  // latitude 0.
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto& v = i == 3 ? zero : at;
    const std::string values = ",2009-04-13T12:00:00," + shortest_of(v[0]) + "," +
                               shortest_of(v[1]) + "," + shortest_of(v[2]) + "\n";
    want += written[i] + values;
    want_back += rewritten[i] + values;
    again += written[i] + (i == 3 ? ",0,-20\n" : ",10,20\n");
  }
  EXPECT_EQ(r.out, want);  // the numbers as they are: no quote, no mark
  const std::string back = stations_file(again);
  // The second run reads '-x from its quoted form. That text begins with an apostrophe and not
  // with a formula sign, so it is written back as it is, without a second mark.
  const auto b = run({"points", back, "--at", "2009-04-13T12:00"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, want_back);
  std::remove(file.c_str());
  std::remove(back.c_str());
}

// ---- labels and the ends of ranges and of the domain ---------------------------------------

TEST(OrvadelLabels, RoundedToTheNanosecondTheyCarryIntoTheNextDay) {
  // A time rounded up to its day's end is written as the next day's 0h in every output,
  // never as a 60th second of a day without a leap second or a 61st.
  const std::string file = stations_file(
      "name,lat,lon,time\nA,10,20,2020-01-01T23:59:59.9999999999\n"
      "B,10,20,2016-12-31T23:59:60.9999999999\n");
  struct label_case {
    std::vector<std::string> args;
    std::string expected;  // found in the output
  };
  // Ten nines after the point lie 1e-10 s below the next second, so rounding to nanoseconds
  // carries. On a plain day this reaches the next 0h; on 2016-12-31 in UTC it reaches 23:59:60,
  // which exists, and from within that second the next year's 0h.
  const label_case cases[] = {
      {{"point", "2020-01-01T23:59:59.9999999999", "0", "0", "--format", "json"},
       "\"time\": \"2020-01-02T00:00:00\""},
      {{"point", "2016-12-31T23:59:60.9999999999", "0", "0", "--format", "json", "--scale", "utc"},
       "\"time\": \"2017-01-01T00:00:00\""},
      {{"point", "2016-12-31T23:59:59.9999999999", "0", "0", "--format", "json", "--scale", "utc"},
       "\"time\": \"2016-12-31T23:59:60\""},
      {{"point", "2020-01-01T23:59:59.9999999999", "0", "0", "--format", "table"},
       ", 2020-01-02T00:00:00 GPS time"},
      {{"series", "--from", "2020-01-01T23:59:59.9999999999", "--to", "2020-01-02T00:00:01",
        "--step", "1s", "0", "0", "--format", "json"},
       "\"from\": \"2020-01-02T00:00:00\""},
      {{"series", "--from", "2020-01-01T23:59:59.9999999999", "--to", "2020-01-02T00:00:01",
        "--step", "1s", "0", "0"},
       "\n2020-01-02T00:00:00,"},
      {{"series", "--from", "2016-12-31T23:59:60.9999999999", "--to", "2017-01-01T00:00:01",
        "--step", "1s", "0", "0", "--scale", "utc", "--format", "table"},
       "\n2017-01-01T00:00:00 "},
      {{"points", file, "--scale", "utc"}, "\nA,2020-01-02T00:00:00,"},
      {{"points", file, "--scale", "utc"}, "\nB,2017-01-01T00:00:00,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, c.expected)) << r.out.substr(0, 400);
    // In CSV a label is followed by a comma, so :60, would be a row labelled with a 60th second.
    // The JSON case that rightly shows 23:59:60 has a quote there and is not caught by this.
    EXPECT_FALSE(contains(r.out, ":60,") || contains(r.out, "T23:59:61")) << r.out.substr(0, 400);
  }
  std::remove(file.c_str());
}

TEST(OrvadelLabels, NoInstantOfARangeLiesPastItsEnd) {
  // 0.001 s steps over 35 days up to a microsecond before a whole second: the last
  // instant is the millisecond before, as the JSON header says before the samples.
  const auto r = run_into_closed_pipe(
      {"series", "--from", "2000-01-01T00:00", "--to", "2000-02-04T17:20:00.999999", "--step",
       "0.001s", "0", "0", "--format", "json"},
      4000);
  // The span is 3,000,000.999999 s, so some 3e9 samples of 0.001 s; the pipe is closed after the
  // head of the document, as a whole run would be far too long. The last step falls on .999, and
  // the header has to name it.
  EXPECT_TRUE(contains(r.out, "\"to\": \"2000-02-04T17:20:00.999\",")) << r.out.substr(0, 400);
  // Whole steps whose products round past the end end on the end itself, once.
  const auto tenths = run({"series", "--from", "2009-04-13T00:00", "--to", "2009-04-13T00:00:00.3",
                           "--step", "0.1s", "0", "0"});
  ASSERT_EQ(tenths.status, 0) << tenths.err;
  const csv table = parse_csv(tenths.out);
  // 0.1 * 3 is 0.30000000000000004 in doubles, a little past the end at 0.3. The fourth row has to
  // be there all the same, labelled with the end itself.
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows.back().at(0), "2009-04-13T00:00:00.3");
  expect_iso_rows_are_the_engine(table, {}, 0.0, 0.0, 0.0);
}

TEST(OrvadelLabels, TheDomainEndsAt24hOf2099InEveryForm) {
  // 24:00 of 2099-12-31, the domain's last instant, as a bare --to, as a one-day series'
  // end and as the next day's 0h: the same bits as 2099-12-31T24:00.
  const auto end = run({"point", "2099-12-31T24:00", "0", "0", "--format", "csv", "-q"});
  ASSERT_EQ(end.status, 0) << end.err;
  const csv point = parse_csv(end.out);
  ASSERT_EQ(point.rows.size(), 1u);
  const auto& v = point.rows[0];
  // The row of point has six fields; the first three are the local frame, which series and points
  // print by default.
  const std::string want = v.at(0) + "," + v.at(1) + "," + v.at(2);  // north, east, up
  const std::string file = stations_file("name,lat,lon\nA,0,0\n");
  struct end_case {
    std::vector<std::string> args;
    std::string last;  // the last line
  };
  // The end of 2099 reached in four ways. The one-day series labels it 86400, the others
  // 2100-01-01T00:00:00, and the numbers after the label are the same text.
  const end_case cases[] = {
      {{"series", "--from", "2099-12-31", "--to", "2099-12-31", "0", "0", "-q"},
       "2100-01-01T00:00:00," + want},
      {{"series", "2099-12-31", "0", "0", "-q"}, "86400," + want},
      {{"points", file, "--from", "2099-12-31", "--to", "2099-12-31", "--step", "1h", "-q"},
       "A,2100-01-01T00:00:00," + want},
      {{"points", file, "--at", "2099-12-31T24:00", "-q"}, "A,2100-01-01T00:00:00," + want},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.at(0) + " " + c.args.at(1));
    const auto r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).back(), c.last);
  }
  // On the UTC scale the instant is another one; the day's end is still within.
  const auto utc = run({"series", "2099-12-31", "0", "0", "--scale", "utc", "-q"});
  ASSERT_EQ(utc.status, 0) << utc.err;
  // A header and 1441 rows: the 24:00 sample is not cut off on the UTC scale either.
  EXPECT_EQ(lines_of(utc.out).size(), 1u + rows);
  std::remove(file.c_str());
}

// ---- times as SAR metadata and GNSS files write them ------------------------------------

TEST(OrvadelTimes, ZonesCountsAndDatesAreTheirInstants) {
  // Each form gives, byte for byte, the output of the same instant written plainly on
  // its scale (which the tests above hold to the engine): a zone or Unix seconds name UTC
  // when no --scale is given, a GPS week GPS.
  const std::string zoned = stations_file(
      "name,lat,lon,time\n"
      "SAR1,34.05,-118.25,2026-11-17T13:50:23Z\n"
      "SAR2,34.05,-118.25,2026-11-17T05:50:23.5-08:00\n"
      "LEAP,-33.9,18.4,2017-01-01T00:59:60.25+0100\n"
      "UNIX,60,25,@1794923423\n");
  // The same four instants in plain UTC. 05:50:23.5 at -08:00 is 13:50:23.5, and 00:59:60.25 at
  // +0100 is the leap second 23:59:60.25 of the evening before. The Unix seconds are 20774 days
  // and 49823 s, which is 13:50:23.
  const std::string plain = stations_file(
      "name,lat,lon,time\n"
      "SAR1,34.05,-118.25,2026-11-17T13:50:23\n"
      "SAR2,34.05,-118.25,2026-11-17T13:50:23.5\n"
      "LEAP,-33.9,18.4,2016-12-31T23:59:60.25\n"
      "UNIX,60,25,2026-11-17T13:50:23\n");
  const std::string stations = stations_file("name,lat,lon\nA,52.38,13.06\n");
  struct form_case {
    std::vector<std::string> given, plain;
    const char* why;
  };
  // The GPS form is week:seconds. 2445 weeks after day 44244 is day 61359, and 222623 s are two
  // days and 49823 s more: 2026-11-17 at 13:50:23 GPS. Its plain form therefore has no --scale,
  // while the forms with a zone or Unix seconds are matched with --scale utc.
  const form_case cases[] = {
      {{"point", "2026-11-17T13:50:23Z", "52.38", "13.06", "--format", "json"},
       {"point", "2026-11-17T13:50:23", "52.38", "13.06", "--format", "json", "--scale", "utc"},
       "Z, the scale named UTC"},
      {{"point", "2026-11-17T15:50:23+02:00", "52.38", "13.06"},
       {"point", "2026-11-17T13:50:23", "52.38", "13.06", "--scale", "utc"},
       "an offset east"},
      {{"point", "2016-12-31T23:59:60Z", "52.38", "13.06"},
       {"point", "2016-12-31T23:59:60", "52.38", "13.06", "--scale", "utc"},
       "a leap second"},
      {{"point", "@1794923423", "52.38", "13.06"},
       {"point", "2026-11-17T13:50:23", "52.38", "13.06", "--scale", "utc"},
       "Unix seconds"},
      {{"point", "2445:222623", "52.38", "13.06"},
       {"point", "2026-11-17T13:50:23", "52.38", "13.06"},
       "a GPS week"},
      {{"point", "2026-12-31", "52.38", "13.06", "--format", "table"},
       {"point", "2026-12-31T00:00", "52.38", "13.06", "--format", "table"},
       "a bare date, its 0h"},
      {{"series", "--from", "2026-11-17T13:00Z", "--to", "2026-11-17T14:00:00.000Z", "52.38",
        "13.06", "--step", "30s"},
       {"series", "--from", "2026-11-17T13:00", "--to", "2026-11-17T14:00", "52.38", "13.06",
        "--step", "30s", "--scale", "utc"},
       "a span"},
      {{"grid", "--bbox", "30", "-120", "31", "-119", "--spacing", "0.5", "--at",
        "2026-11-17T13:50:23Z", "--minus", "@1793713823"},
       {"grid", "--bbox", "30", "-120", "31", "-119", "--spacing", "0.5", "--at",
        "2026-11-17T13:50:23", "--minus", "2026-11-03T13:50:23", "--scale", "utc"},
       "a difference of two UTC instants"},
      {{"points", stations, "--at", "2026-11-17T13:50:23Z", "--at", "2026-11-17T13:50:24Z"},
       {"points", stations, "--at", "2026-11-17T13:50:23", "--at", "2026-11-17T13:50:24", "--scale",
        "utc"},
       "stations at --at instants"},
      {{"points", zoned}, {"points", plain, "--scale", "utc"}, "a time column"},
      {{"points", zoned, "--scale", "utc"},
       {"points", plain, "--scale", "utc"},
       "a time column, the scale given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The given form and the plain one run with -q, so that a warning about dates past the
    // leap-second table does not matter here. The plain run is checked first, as a failure there
    // says nothing of the form under test.
    const auto given = run(with(c.given, {"-q"})), want = run(with(c.plain, {"-q"}));
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, want.out);
  }
  for (const auto& f : {zoned, plain, stations}) std::remove(f.c_str());
}

TEST(OrvadelTimes, AFilesTimesAreOnOneScale) {
  // Without --scale the first time's form names the scale; a time of another form is
  // refused with both lines, before any output.
  struct mixed_case {
    std::string rows;
    std::string message;
  };
  const mixed_case cases[] = {
      {"A,1,2,2026-11-17T13:50:23Z\nB,1,2,2026-11-17T13:50:24\n",
       "line 3: time '2026-11-17T13:50:24' names no scale, where"},
      {"A,1,2,2026-11-17T13:50:24\nB,1,2,@1794923423\n",
       "line 3: time '@1794923423' is a UTC time (Unix seconds), where"},
      {"A,1,2,2445:222623\nB,1,2,2026-11-17T13:50:24+01:00\n", "a run takes one scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string file = stations_file("name,lat,lon,time\n" + c.rows);
    const auto r = run({"points", file});
    EXPECT_EQ(r.status, 2);
    // The first row is good and would give output by itself, so an empty standard output shows
    // that the times are checked before anything is written.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_TRUE(contains(r.err, "line 2: time")) << r.err;
    std::remove(file.c_str());
  }
}

}  // namespace

namespace {

// ---- grids ------------------------------------------------------------------------------

struct raster {
  int cols = 0, rows = 0;
  // GDAL's six coefficients: x of the left edge, pixel width, a rotation, y of the top edge, a
  // rotation, and the pixel height, which is negative when row 0 is the northernmost. The bands
  // hold their pixels row by row, so pixel (row, col) is element row * cols + col.
  double transform[6] = {};
  std::string wkt;
  std::vector<std::vector<double>> bands;
  std::vector<std::string> descriptions;
  std::string metadata(const char* key) const { return meta.count(key) ? meta.at(key) : ""; }
  std::map<std::string, std::string> meta;
  std::vector<std::map<std::string, std::string>> band_meta;  // each band's
  std::map<std::string, std::string> structure;  // the IMAGE_STRUCTURE domain (COMPRESSION...)
  GDALDataType type = GDT_Unknown;               // band 1's
  int block[2] = {0, 0};                         // band 1's blocks: columns, rows
  int overviews = 0;                             // band 1's
};

std::map<std::string, std::string> metadata_of(GDALMajorObjectH o, const char* domain) {
  std::map<std::string, std::string> m;
  // The list belongs to the object and ends with a null pointer; it may itself be null when there
  // is no metadata. The pairs are copied, so the map outlives the dataset. The split is at the
  // first equals sign, so a value may contain further ones.
  for (char** item = GDALGetMetadata(o, domain); item && *item; ++item) {
    const std::string kv = *item;
    m[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
  }
  return m;
}

raster read_raster(const std::string& path) {
  raster r;
  // Registers the drivers GDAL needs to open a file; calling it again in a later test does no
  // harm.
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) {
    ADD_FAILURE() << "GDAL cannot open " << path;
    return r;
  }
  r.cols = GDALGetRasterXSize(ds);
  r.rows = GDALGetRasterYSize(ds);
  // The transform, the projection text and the metadata are owned by the dataset or copied from
  // it, so they are stored in r before GDALClose.
  GDALGetGeoTransform(ds, r.transform);
  r.wkt = GDALGetProjectionRef(ds);
  for (char** m = GDALGetMetadata(ds, nullptr); m && *m; ++m) {
    const std::string kv = *m;
    r.meta[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
  }
  for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, b);
    // The whole band in one read, converted by GDAL to Float64. From Float32 that conversion is
    // exact, so the doubles can be compared bit for bit. The buffer has the size of the window, so
    // nothing is resampled.
    std::vector<double> v(static_cast<std::size_t>(r.cols) * static_cast<std::size_t>(r.rows));
    EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, r.cols, r.rows, v.data(), r.cols, r.rows,
                           GDT_Float64, 0, 0),
              CE_None);
    r.bands.push_back(v);
    r.descriptions.push_back(GDALGetDescription(band));
    r.band_meta.push_back(metadata_of(band, nullptr));
    if (b == 1) {
      r.type = GDALGetRasterDataType(band);
      GDALGetBlockSize(band, &r.block[0], &r.block[1]);
      r.overviews = GDALGetOverviewCount(band);
    }
  }
  r.structure = metadata_of(ds, "IMAGE_STRUCTURE");
  // After this the strings and handles of the dataset are invalid; r holds copies.
  GDALClose(ds);
  return r;
}

// Pixel centres of a north-up geographic grid, row by row.
void centres(const raster& r, std::vector<double>& lat, std::vector<double>& lon) {
  // The half pixel leads from the corner to the centre: with a left edge of 170 and a width of 0.5
  // the first longitude is 170.25. The results go to the engine for comparison bit for bit, so
  // writing the expression in another order could change a last bit and fail the tests.
  for (int row = 0; row < r.rows; ++row) {
    for (int col = 0; col < r.cols; ++col) {
      lon.push_back(r.transform[0] + (col + 0.5) * r.transform[1]);
      lat.push_back(r.transform[3] + (row + 0.5) * r.transform[5]);
    }
  }
}

// The box is 20.5 by 2.5 degrees, 41 x 5 pixels of half a degree, and passes longitude 180. Two
// instants with three components make six bands. The values of the file are compared with the
// engine at centres computed from the file's own transform.
TEST(OrvadelGrid, GeoTiffHoldsTheEngineAtPixelCentres) {
  const std::string path = temp_path(".tif");
  const auto r =
      run({"grid", "--bbox", "-10.5", "170", "-8", "190.5", "--spacing", "0.5", "--at",
           "2009-04-13T12:00", "--at", "2024-03-01T06:30:15", "--scale", "tai", "-q", "-o", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const raster t = read_raster(path);
  std::remove(path.c_str());
  ASSERT_EQ(t.cols, 41);
  ASSERT_EQ(t.rows, 5);
  // The left edge and the top edge come from WEST and NORTH of the box, and the row step is
  // negative.
  const double want_transform[6] = {170, 0.5, 0, -8, 0, -0.5};
  for (int i = 0; i < 6; ++i) EXPECT_SAME_DOUBLE(t.transform[i], want_transform[i]) << i;
  EXPECT_TRUE(contains(t.wkt, "WGS 84")) << t.wkt;
  EXPECT_EQ(t.metadata("TIME_SCALE"), "TAI");
  ASSERT_EQ(t.bands.size(), 6u);  // north, east, up at each instant
  EXPECT_EQ(t.descriptions[0], "north 2009-04-13T12:00:00 TAI");
  EXPECT_EQ(t.descriptions[5], "up 2024-03-01T06:30:15 TAI");
  std::vector<double> lat, lon;
  centres(t, lat, lon);
  for (double& x : lon) x = std::fmod(x, 360.0);
  const auto want = engine_tide({ORVADEL_SCALE_TAI, ORVADEL_FRAME_NEU, ""}, lat, lon,
                                std::vector<double>(lat.size(), 0.0),
                                {mjd_2009_04_13, mjd_2024_03_01}, {43200, 23415});
  for (std::size_t i = 0; i < lat.size(); ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      // In the file band j * 3 + k is component k at instant j; in the engine's array the point
      // comes first, so the same value is at 3 * (i * 2 + j) + k.
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_SAME_DOUBLE_OR_FAIL(t.bands[j * 3 + k][i], want[3 * (i * 2 + j) + k]);
      }
    }
  }
}

// A netCDF file through GDAL's multidimensional API.
class netcdf_file {
 public:
  // A failed open leaves both handles null and is reported by open(), since a constructor has no
  // result to return. The tests ask it with ASSERT_TRUE before they read, because the other
  // methods use the root group.
  explicit netcdf_file(const std::string& path) {
    GDALAllRegister();
    ds_ = GDALOpenEx(path.c_str(), GDAL_OF_MULTIDIM_RASTER, nullptr, nullptr, nullptr);
    if (ds_) root_ = GDALDatasetGetRootGroup(ds_);
  }
  // The group is released before the dataset it belongs to. Closing also frees the file, which is
  // why the tests keep the object in a block of its own where the path is removed afterwards.
  ~netcdf_file() {
    if (root_) GDALGroupRelease(root_);
    if (ds_) GDALClose(ds_);
  }
  // The object owns its two handles; a copy would release them a second time.
  netcdf_file(const netcdf_file&) = delete;
  netcdf_file& operator=(const netcdf_file&) = delete;
  bool open() const { return root_ != nullptr; }

  std::string attribute(const char* name) const {
    GDALAttributeH a = GDALGroupGetAttribute(root_, name);
    // The string returned by GDAL belongs to the attribute, so it is copied before the release. A
    // missing attribute gives an empty string and no failure of its own.
    std::string v = a && GDALAttributeReadAsString(a) ? GDALAttributeReadAsString(a) : "";
    if (a) GDALAttributeRelease(a);
    return v;
  }
  // An attribute of a variable; empty when it has none.
  std::string attribute(const char* variable, const char* name) const {
    // Array and attribute are separate handles; each is released on the way out, and a variable
    // that does not exist ends the function before there is anything to release.
    GDALMDArrayH array = GDALGroupOpenMDArray(root_, variable, nullptr);
    if (!array) return "";
    GDALAttributeH a = GDALMDArrayGetAttribute(array, name);
    std::string v = a && GDALAttributeReadAsString(a) ? GDALAttributeReadAsString(a) : "";
    if (a) GDALAttributeRelease(a);
    GDALMDArrayRelease(array);
    return v;
  }
  // The whole of a variable, which must hold n values; its unit and dimension names.
  std::vector<double> read(const char* name, std::size_t n, std::string* units = nullptr,
                           std::string* dimensions = nullptr) const {
    // If the variable is missing or has another size, the caller still gets n values, so its
    // indexing holds, and -1 matches no expected coordinate or tide.
    std::vector<double> v(n, -1.0);
    GDALMDArrayH a = GDALGroupOpenMDArray(root_, name, nullptr);
    EXPECT_NE(a, nullptr) << name;
    if (!a) return v;
    std::size_t dims = 0;
    GDALDimensionH* d = GDALMDArrayGetDimensions(a, &dims);
    std::vector<GUInt64> start(dims, 0);
    std::vector<size_t> count(dims);
    std::size_t total = 1;
    std::string names;
    // Multiplies the lengths of the dimensions and joins their names with commas, slowest first,
    // so a tide variable reads time,lat,lon. The names are copied before the dimensions are
    // released.
    for (std::size_t i = 0; i < dims; ++i) {
      count[i] = static_cast<size_t>(GDALDimensionGetSize(d[i]));
      total *= count[i];
      names += (i ? "," : "") + std::string(GDALDimensionGetName(d[i]));
    }
    GDALReleaseDimensions(d, dims);
    EXPECT_EQ(total, n) << name;
    GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
    // The buffer has room for n doubles, so the read takes place only when the variable holds that
    // many. Null steps and strides mean consecutive elements packed together; the last two
    // arguments tell GDAL where the buffer begins and how long it is, so it can check the bounds.
    if (total == n) {
      EXPECT_TRUE(GDALMDArrayRead(a, start.data(), count.data(), nullptr, nullptr, type, v.data(),
                                  v.data(), sizeof(double) * n));
    }
    GDALExtendedDataTypeRelease(type);
    // The unit belongs to the array and is copied before the array is released.
    if (units) *units = GDALMDArrayGetUnit(a);
    if (dimensions) *dimensions = names;
    GDALMDArrayRelease(a);
    return v;
  }

 private:
  GDALDatasetH ds_ = nullptr;
  GDALGroupH root_ = nullptr;
};

// Covers what a reader of the conventions looks at: the global attributes, the coordinate
// variables with their units, the time axis, the order of dimensions and the coordinate system;
// the values are then held to the engine.
TEST(OrvadelGrid, NetcdfFollowsTheConventions) {
  const std::string path = temp_path(".nc");
  const auto r = run({"grid", "--bbox", "40", "-5", "42", "-2", "--spacing", "1", "--at",
                      "2009-04-13T12:00", "--at", "2009-04-13T18:00", "-o", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const netcdf_file nc(path);
  ASSERT_TRUE(nc.open());
  EXPECT_EQ(nc.attribute("Conventions"), "CF-1.11");
  EXPECT_EQ(nc.attribute("time_scale"), "GPS");
  EXPECT_EQ(nc.attribute("instants"), "2009-04-13T12:00:00 2009-04-13T18:00:00");
  EXPECT_EQ(nc.attribute("ephemeris"), "series");
  std::string units, dims;
  const auto lat = nc.read("lat", 2, &units);
  EXPECT_EQ(units, "degrees_north");
  const auto lon = nc.read("lon", 3, &units);
  EXPECT_EQ(units, "degrees_east");
  // Pixel centres, the northern row first: a box from 40 to 42 with spacing 1 gives 41.5 and 40.5.
  EXPECT_EQ(lat, (std::vector<double>{41.5, 40.5}));
  EXPECT_EQ(lon, (std::vector<double>{-4.5, -3.5, -2.5}));
  // Whole GPS seconds from 1972-01-01 0h GPS, on the calendar of days of 86400 s
  // (netcdf_times below reads them as a CF reader does).
  const auto time = nc.read("time", 2, &units);
  EXPECT_EQ(units, "seconds since 1972-01-01 00:00:00");
  EXPECT_EQ(nc.attribute("time", "calendar"), "standard");
  EXPECT_EQ(nc.attribute("time", "time_scale"), "GPS");
  // Day 41317 is 1972-01-01. 2009-04-13 lies 13617 days later, and 43200 and 64800 are its 12:00
  // and 18:00.
  const double day = 86400.0 * (mjd_2009_04_13 - 41317);
  EXPECT_EQ(time, (std::vector<double>{day + 43200, day + 64800}));
  std::vector<double> plat, plon;
  // Latitude outside and longitude inside, so that the points stand in the order of the pixels in
  // the file, row by row.
  for (double y : lat) {
    for (double x : lon) {
      plat.push_back(y);
      plon.push_back(x);
    }
  }
  const auto want = engine_tide({}, plat, plon, std::vector<double>(6, 0.0),
                                {mjd_2009_04_13, mjd_2009_04_13}, {43200, 64800});
  const char* names[] = {"north", "east", "up"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    // Two instants of 2 x 3 pixels. Time varies slowest in the file, so pixel i at instant j is
    // v[j * 6 + i], while the engine's array has the point first.
    const auto v = nc.read(names[k], 12, &units, &dims);
    EXPECT_EQ(units, "m");
    EXPECT_EQ(dims, "time,lat,lon");
    for (std::size_t j = 0; j < 2; ++j) {
      for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_SAME_DOUBLE(v[j * 6 + i], want[3 * (i * 2 + j) + k]);
      }
    }
  }
  // The coordinate system, as GDAL's raster view of a variable finds it (in the grid
  // mapping variable "crs"), is WGS 84's, EPSG:4326, as in a GeoTIFF.
  GDALDatasetH up = GDALOpen(("NETCDF:\"" + path + "\":up").c_str(), GA_ReadOnly);
  ASSERT_NE(up, nullptr);
  // The text belongs to the dataset, so it is copied before the close on the next line.
  const std::string wkt = GDALGetProjectionRef(up);
  GDALClose(up);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  ASSERT_EQ(OSRSetFromUserInput(srs, wkt.c_str()), OGRERR_NONE) << wkt;
  const char* code = OSRGetAuthorityCode(srs, nullptr);
  // The authority code is null when the system carries none; the empty string then fails the
  // comparison where a null pointer would be misused.
  EXPECT_STREQ(code ? code : "", "4326") << wkt;
  OSRDestroySpatialReference(srs);
  std::remove(path.c_str());
}

// The time coordinate as a reader of CF 1.11 takes it: whole multiples of the unit of
// its units since their epoch, on the calendar "standard" (days of 86400 s of the scale
// named by time_scale) or "utc" (seconds of UTC, the leap seconds counted).  The
// instants as TAI seconds since 1972-01-01 0h TAI.
std::vector<double> netcdf_times(const netcdf_file& nc, std::size_t n) {
  std::string units;
  const auto values = nc.read("time", n, &units);
  const std::string calendar = nc.attribute("time", "calendar");
  const std::string scale = nc.attribute("time", "time_scale");
  const std::string unit = units.substr(0, units.find(' '));
  // The unit is the first word of units. The check that follows limits it to the three names
  // handled, so microseconds is what remains after the other two.
  const double size = unit == "seconds" ? 1 : unit == "milliseconds" ? 1e-3 : 1e-6;
  EXPECT_TRUE(unit == "seconds" || unit == "milliseconds" || unit == "microseconds") << units;
  EXPECT_EQ(units.substr(units.find(" since ")), " since 1972-01-01 00:00:00");
  EXPECT_TRUE(calendar == "standard" || (calendar == "utc" && scale == "UTC")) << calendar;
  std::vector<double> tai;
  for (double v : values) {
    EXPECT_EQ(v, std::round(v)) << "a whole number of " << unit;
    const double since = v * size;  // of the scale's labels, or of UTC with its leaps
    // On the calendar utc the count includes the leap seconds, so elapsed time since the epoch
    // plus the 10 s of 1972 is TAI, without a table.
    if (calendar == "utc") {
      tai.push_back(since + 10);  // TAI - UTC was 10 s at 1972-01-01 0h UTC
      continue;
    }
    // On the calendar standard the count is 86400 s a day, so it splits into a day and a second of
    // the day as the label would show them. The offset to TAI is then added for that label: 19 s
    // for GPS, -32.184 s for TT, and for UTC the value of that day.
    const double day = std::floor(since / 86400);
    const double offset =
        scale == "GPS"   ? 19
        : scale == "TT"  ? -32.184
        : scale == "UTC" ? tai_minus_utc(41317 + static_cast<int32_t>(day), since - 86400 * day)
                         : 0;
    tai.push_back(since + offset);
  }
  return tai;
}

// The file is read back in two ways: the attributes are compared with the expected choice of
// calendar and unit, and netcdf_times() turns the numbers into TAI, which must be the TAI of the
// instants on the command line.
TEST(OrvadelGrid, NetcdfTimeIsTheInstantForCfReaders) {
  struct time_case {
    const char* scale;
    const char* label;  // the scale's name in the file
    std::vector<std::string> at;
    double offset;  // TAI - the scale, s (UTC: from the engine's table)
    const char* calendar;
    const char* unit;
  };
  // The unit is the coarsest that makes the values whole: .25 and .184 need milliseconds, .000001
  // needs microseconds, whole seconds need neither. The second and third UTC cases have no 60th
  // second among their instants, and so they keep the calendar standard.
  const time_case cases[] = {
      // A leap second, which only the calendar "utc" holds.
      {"utc",
       "UTC",
       {"2016-12-31T23:59:59", "2016-12-31T23:59:60", "2017-01-01T00:00:00",
        "2017-01-01T00:00:00.25"},
       0,
       "utc",
       "milliseconds"},
      {"utc", "UTC", {"1972-01-01T00:00:00", "2009-04-13T12:00"}, 0, "standard", "seconds"},
      {"utc",
       "UTC",
       {"2016-12-31T23:59:59", "2017-01-01T00:00:00.000001"},
       0,
       "standard",
       "microseconds"},
      {"gps", "GPS", {"2016-12-31T23:59:59", "2017-01-01T00:00:00"}, 19, "standard", "seconds"},
      {"tai", "TAI", {"2009-04-13T12:00", "2099-12-31T23:59:59"}, 0, "standard", "seconds"},
      {"tt",
       "TT",
       {"2009-04-13T12:00", "2009-04-13T12:00:32.184"},
       -32.184,
       "standard",
       "milliseconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.at[0]);
    const std::string path = temp_path(".nc");
    std::vector<std::string> args = {"grid", "--bbox",  "0",     "0",  "1",  "1", "--spacing",
                                     "1",    "--scale", c.scale, "-q", "-o", path};
    for (const auto& t : c.at) args.insert(args.end(), {"--at", t});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const netcdf_file nc(path);
    ASSERT_TRUE(nc.open());
    EXPECT_EQ(nc.attribute("time", "calendar"), c.calendar);
    EXPECT_EQ(nc.attribute("time", "time_scale"), c.label);
    std::string units;
    const auto values = nc.read("time", c.at.size(), &units);
    EXPECT_EQ(units, std::string(c.unit) + " since 1972-01-01 00:00:00");
    const auto tai = netcdf_times(nc, c.at.size());
    for (std::size_t k = 0; k < c.at.size(); ++k) {
      SCOPED_TRACE(c.at[k]);
      const instant t = instant_of(c.at[k]);
      double offset = c.offset;
      if (std::string(c.scale) == "utc") offset = tai_minus_utc(t.mjd, t.seconds);
      // Across the leap second the sum grows by one: 23:59:60 is 86400 d + 86400 + 36, and the
      // following 0h is 86400 (d + 1) + 37. Counting in days of 86400 s without the offset would
      // give both the same number.
      const double want = 86400.0 * (t.mjd - 41317) + t.seconds + offset;
      EXPECT_NEAR_ABS(tai[k], want, 1e-6);
      if (k > 0) {
        EXPECT_GT(values[k], values[k - 1]);  // strictly increasing, as CF asks
      }
    }
    // The file stays open in nc while its name is removed, which POSIX systems allow.
    std::remove(path.c_str());
  }
  // Instants out of order, or twice, make no CF coordinate.
  const auto r = run({"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at",
                      "2009-04-13T12:00", "--at", "2009-04-13T06:00", "-o", temp_path(".nc")});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err,
                       "--at 2009-04-13T06:00:00 GPS does not follow --at "
                       "2009-04-13T12:00:00: a netCDF time coordinate increases"))
      << r.err;
}

// The line-of-sight component from the satellite's geometry: the look vector of a
// right-looking radar points to the right of the flight at `incidence` from the
// downward vertical; the component toward the satellite is minus the displacement's
// projection onto it.
double line_of_sight(const double* neu, double incidence_deg, double heading_deg) {
  // A heading of -12 looks towards azimuth 78. At incidence 0 the look is (0, 0, -1), so an upward
  // displacement counts in full and positive. At incidence 30 and heading 90 the look has a north
  // part of -0.5, so a unit of displacement to the north gives +0.5.
  const double d = 3.141592653589793 / 180.0;
  const double look_azimuth = (heading_deg + 90.0) * d;  // clockwise from north
  const double look[3] = {std::sin(incidence_deg * d) * std::cos(look_azimuth),
                          std::sin(incidence_deg * d) * std::sin(look_azimuth),
                          -std::cos(incidence_deg * d)};
  return -(neu[0] * look[0] + neu[1] * look[1] + neu[2] * look[2]);
}

// One base line is run plain, with --minus and with --los. A single engine call at 12:00 and 01:00
// serves as reference for the three: its values at the first instant, their difference, and their
// projection.
TEST(OrvadelGrid, CsvDifferencesAndLineOfSight) {
  const std::vector<std::string> base = {"grid", "--bbox",    "10",  "20",   "11",
                                         "21.5", "--spacing", "0.5", "--at", "2009-04-13T12:00"};
  const auto plain = run(base);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const csv table = parse_csv(plain.out);
  EXPECT_EQ(table.header, "time,lat,lon,north_m,east_m,up_m");
  ASSERT_EQ(table.rows.size(), 6u);
  std::vector<double> lat, lon;
  for (const auto& f : table.rows) {
    EXPECT_EQ(f.at(0), "2009-04-13T12:00:00");
    lat.push_back(number(f.at(1)));
    lon.push_back(number(f.at(2)));
  }
  EXPECT_EQ(lat, (std::vector<double>{10.75, 10.75, 10.75, 10.25, 10.25, 10.25}));
  EXPECT_EQ(lon, (std::vector<double>{20.25, 20.75, 21.25, 20.25, 20.75, 21.25}));
  // Instant 0 is the one of --at and instant 1 the one of --minus. With two instants the values of
  // pixel i begin at 3 * (2 * i), and those to be subtracted at 3 * (2 * i + 1).
  const auto want = engine_tide({}, lat, lon, std::vector<double>(6, 0.0),
                                {mjd_2009_04_13, mjd_2009_04_13}, {43200, 3600});
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_SAME_DOUBLE(number(table.rows[i][k + 3]), want[3 * (2 * i) + k]);
    }
  }

  auto minus = base;
  minus.insert(minus.end(), {"--minus", "2009-04-13T01:00"});
  const csv diff = parse_csv(run(minus).out);
  ASSERT_EQ(diff.rows.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      // The subtraction is done on the engine's doubles, as one operation, so it can be compared
      // bit for bit.
      EXPECT_SAME_DOUBLE(number(diff.rows[i][k + 3]),
                         want[3 * (2 * i) + k] - want[3 * (2 * i + 1) + k]);
    }
  }

  auto los = base;
  los.insert(los.end(), {"--los", "39.5", "-12"});
  const auto l = run(los);
  ASSERT_EQ(l.status, 0) << l.err;
  const csv along = parse_csv(l.out);
  EXPECT_EQ(along.header, "time,lat,lon,los_m");
  ASSERT_EQ(along.rows.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    // A tolerance is needed here: the formula above takes its sines and sums in its own order, so
    // the last bits may differ.
    EXPECT_NEAR_ABS(number(along.rows[i].at(3)), line_of_sight(&want[3 * (2 * i)], 39.5, -12),
                    1e-15);
  }
  // Straight down the look is all up; at 90 degrees of heading the look points south.
  const double up_only[3] = {0, 0, 1}, north_only[3] = {1, 0, 0};
  // These two lines test the test's own formula against cases that can be worked out by hand.
  EXPECT_NEAR_ABS(line_of_sight(up_only, 0, 77), 1.0, 1e-15);
  EXPECT_NEAR_ABS(line_of_sight(north_only, 30, 90), 0.5, 1e-15);
}

// A small GeoTIFF made with GDAL: band 1 holds `values` row by row (a float each), in the
// coordinate system of an EPSG code, with a no-data value when one is given.
std::string make_raster(int cols, int lines, const std::vector<float>& values, int epsg,
                        std::array<double, 6> transform, const double* nodata = nullptr) {
  const std::string path = temp_path(".tif");
  GDALAllRegister();
  // One band of Float32. The file gets a fresh temporary name, which is returned; the caller
  // removes it.
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), cols, lines, 1, GDT_Float32, nullptr);
  GDALSetGeoTransform(ds, transform.data());
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  // The WKT text is allocated by GDAL for the caller and freed with CPLFree once the dataset has
  // taken it over.
  OSRImportFromEPSG(srs, epsg);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(ds, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  if (nodata) GDALSetRasterNoDataValue(GDALGetRasterBand(ds, 1), *nodata);
  // GDALRasterIO reads and writes through the same pointer type, which is not const, so it is
  // given a copy.
  std::vector<float> v = values;
  // A list of the wrong length is reported and then brought to cols * lines, so that the write
  // below never reads past the end of the vector.
  EXPECT_EQ(v.size(), static_cast<std::size_t>(cols * lines));
  v.resize(static_cast<std::size_t>(cols * lines));
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, cols, lines, v.data(), cols,
                         lines, GDT_Float32, 0, 0),
            CE_None);
  // The close is what completes the file on disk; the tool may be started after that.
  GDALClose(ds);
  return path;
}

// A small raster made with GDAL: UTM zone 33 north, 100 m pixels.
// The same in UTM zone 33 north, 100 m pixels: `fill` in the first pixel and `step` more
// in each next one.
std::string projected_raster(int cols, int lines, double fill, int epsg = 32633,
                             double step = 0.0) {
  std::vector<float> v(static_cast<std::size_t>(cols * lines));
  // The value in pixel i is fill + step * i, row by row. With 31 and 1.5 the pixels hold 31, 32.5,
  // 34 and so on; with the default step the raster is constant.
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = static_cast<float>(fill + step * static_cast<double>(i));
  }
  // An easting of 500000 m is the central meridian of a UTM zone, so the rasters lie just east of
  // it. Rasters of one size made here share the same grid, which lets the angle rasters match the
  // one given to --like.
  return make_raster(cols, lines, v, epsg, {500000, 100, 0, 5450000, 0, -100});
}

// The tool has to turn projected pixel centres into latitude and longitude itself. The test does
// the same with GDAL and compares: first the GeoTIFF with the line of sight, then a netCDF file of
// the same grid, which also stores the coordinates it used.
TEST(OrvadelGrid, LikeAProjectedRaster) {
  const std::string like = projected_raster(4, 3, 0.0);
  const std::string incidence = projected_raster(4, 3, 41.0);
  const std::string heading = projected_raster(4, 3, 193.0);
  const std::string out = temp_path(".tif");
  const auto r = run(
      {"grid", "--like", like, "--at", "2009-04-13T12:00", "--los", incidence, heading, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  const raster t = read_raster(out);
  ASSERT_EQ(t.cols, 4);
  ASSERT_EQ(t.rows, 3);
  EXPECT_EQ(t.transform[0], 500000.0);
  EXPECT_TRUE(contains(t.wkt, "UTM zone 33N")) << t.wkt;
  ASSERT_EQ(t.bands.size(), 1u);
  // The pixel centres in latitude and longitude, by GDAL's own transformation.
  OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr), geo = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(utm, 32633);
  OSRImportFromEPSG(geo, 4326);
  // By its definition EPSG:4326 has latitude first. The traditional order makes x the longitude
  // and y the latitude on both sides; without it the two vectors would come back exchanged.
  OSRSetAxisMappingStrategy(geo, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(utm, geo);
  std::vector<double> x, y;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      x.push_back(500000 + (col + 0.5) * 100);
      y.push_back(5450000 - (row + 0.5) * 100);
    }
  }
  // Transforms in place: afterwards x holds longitudes and y latitudes, which is why the engine is
  // called with y first.
  ASSERT_TRUE(OCTTransform(ct, 12, x.data(), y.data(), nullptr));
  OCTDestroyCoordinateTransformation(ct);
  OSRDestroySpatialReference(utm);
  OSRDestroySpatialReference(geo);
  EXPECT_NEAR_ABS(x[0], 15.0, 0.01);  // the zone's central meridian
  EXPECT_NEAR_ABS(y[0], 49.2, 0.01);
  const auto want = engine_tide({}, y, x, std::vector<double>(12, 0.0), {mjd_2009_04_13}, {43200});
  for (std::size_t i = 0; i < 12; ++i) {
    // Coordinates agree to far below a millimetre of ground, where the tide's gradient
    // changes nothing above 1e-12 m.
    EXPECT_NEAR_ABS(t.bands[0][i], line_of_sight(&want[3 * i], 41.0, 193.0), 1e-12);
  }

  // netCDF of the same grid: x and y as axes, the latitude and longitude of every pixel
  // beside them, and the tide at exactly those coordinates.
  const std::string nc_path = temp_path(".nc");
  const auto n = run({"grid", "--like", like, "--at", "2009-04-13T12:00", "-o", nc_path});
  ASSERT_EQ(n.status, 0) << n.err;
  {
    // The block closes the file before the paths are removed at the end.
    const netcdf_file nc(nc_path);
    ASSERT_TRUE(nc.open());
    std::string units, dims;
    // Centres of pixels 100 m wide from the left edge at 500000, so the first is 500050.
    EXPECT_EQ(nc.read("x", 4, &units), (std::vector<double>{500050, 500150, 500250, 500350}));
    EXPECT_EQ(units, "m");
    const auto lat = nc.read("lat", 12, &units, &dims);
    EXPECT_EQ(dims, "y,x");
    const auto lon = nc.read("lon", 12);
    for (std::size_t i = 0; i < 12; ++i) {
      EXPECT_NEAR_ABS(lat[i], y[i], 1e-9);
      EXPECT_NEAR_ABS(lon[i], x[i], 1e-9);
    }
    const auto up = nc.read("up", 12, &units, &dims);
    EXPECT_EQ(dims, "time,y,x");
    // The engine is asked at the coordinates read from the file, not at those computed above: the
    // two may differ in their last bits, and the tide is compared bit for bit. The index 3 * i + 2
    // is the up component.
    const auto at =
        engine_tide({}, lat, lon, std::vector<double>(12, 0.0), {mjd_2009_04_13}, {43200});
    for (std::size_t i = 0; i < 12; ++i) EXPECT_SAME_DOUBLE(up[i], at[3 * i + 2]);
  }
  // Includes the three inputs, since make_raster() leaves its files to the caller.
  for (const auto& p : {like, incidence, heading, out, nc_path}) std::remove(p.c_str());
}

// Coordinates of another system as WGS 84 longitude and latitude (degrees), by GDAL.
void to_wgs84(int epsg, std::vector<double>& x, std::vector<double>& y) {
  // Works in place on points given as x and y of the system, for geographic ones longitude and
  // latitude in that system's unit and from its own meridian. GDAL returns null when it knows no
  // transformation; that is reported, and the points stay unchanged.
  OGRSpatialReferenceH from = OSRNewSpatialReference(nullptr), to = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(from, epsg);
  OSRImportFromEPSG(to, 4326);
  OSRSetAxisMappingStrategy(from, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(to, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(from, to);
  EXPECT_NE(ct, nullptr) << epsg;
  if (ct) {
    EXPECT_TRUE(OCTTransform(ct, static_cast<int>(x.size()), x.data(), y.data(), nullptr));
    OCTDestroyCoordinateTransformation(ct);
  }
  OSRDestroySpatialReference(from);
  OSRDestroySpatialReference(to);
}

// The column of a CSV header that holds `name`.
std::size_t column_of(const std::string& header, const std::string& name) {
  // Counts from 0. A missing name is recorded as a failure and gives 0, an index that exists, so
  // the caller can go on.
  std::size_t k = 0;
  std::istringstream in(header);
  for (std::string f; std::getline(in, f, ','); ++k) {
    if (f == name) return k;
  }
  ADD_FAILURE() << name << " not in " << header;
  return 0;
}

TEST(OrvadelGrid, LikeRastersOfOtherMeridiansAndUnits) {
  struct system_case {
    int epsg;
    std::array<double, 6> transform;
    double lat, lon;  // the first pixel's centre, degrees east of Greenwich, about
    double within;    // degrees: the datum's shift from WGS 84 and more
    const char* why;
  };
  // Grads become degrees by 0.9: 54.175 grads are 48.7575 degrees, and 0.025 grads are the 0.0225
  // degrees added to the meridian of Paris. These hand-made positions guard against a mistake that
  // the tool and the test's use of GDAL could share.
  const system_case cases[] = {
      // 54.175 grads north, 0.025 grads east of Paris (2.33722917 degrees east).
      {4807,
       {0, 0.05, 0, 54.2, 0, -0.05},
       48.7575,
       2.33722917 + 0.0225,
       0.002,
       "NTF (Paris): grads from the Paris meridian"},
      // Jakarta is 106 48' 27.79'' east of Greenwich.
      {4813,
       {0, 0.05, 0, -6.1, 0, -0.05},
       -6.125,
       106.80771944 + 0.025,
       0.002,
       "Batavia (Jakarta): degrees from the Jakarta meridian"},
      {27572,
       {600000, 1000, 0, 2430000, 0, -1000},
       48.86,
       2.35,
       0.05,
       "a projection of NTF (Paris): Lambert zone II"},
      {4326, {10, 0.5, 0, 50, 0, -0.5}, 49.75, 10.25, 0.0, "WGS 84 degrees, taken as they are"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string like = make_raster(3, 2, std::vector<float>(6, 0.0f), c.epsg, c.transform);
    // No -o is given, so the rows are CSV with the latitude and longitude of the centres, which is
    // what the test needs to see.
    const auto r = run({"grid", "--like", like, "--at", "2020-01-01T00:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    ASSERT_EQ(table.rows.size(), 6u);
    // The centres in the raster's system, then in WGS 84 by GDAL.
    std::vector<double> x, y;
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col) {
        x.push_back(c.transform[0] + (col + 0.5) * c.transform[1]);
        y.push_back(c.transform[3] + (row + 0.5) * c.transform[5]);
      }
    }
    to_wgs84(c.epsg, x, y);
    std::vector<double> lat, lon;
    for (const auto& f : table.rows) {
      lat.push_back(number(f.at(1)));
      lon.push_back(number(f.at(2)));
    }
    // The tolerance for WGS 84 is 0, so there the coordinates have to come out exactly as the
    // geotransform gives them.
    EXPECT_NEAR_ABS(lat[0], c.lat, c.within);
    EXPECT_NEAR_ABS(lon[0], c.lon, c.within);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR_ABS(lat[i], y[i], 1e-9);
      EXPECT_NEAR_ABS(lon[i], x[i], 1e-9);
    }
    // The tide is the engine's at those coordinates, bit for bit, and `point`'s at GDAL's.
    const auto want = engine_tide({}, lat, lon, std::vector<double>(6, 0.0),
                                  {instant_of("2020-01-01T00:00").mjd}, {0});
    for (std::size_t i = 0; i < 6; ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_SAME_DOUBLE(number(table.rows[i].at(3 + k)), want[3 * i + k]);
      }
    }
    // The same place entered by hand, at coordinates that agree with the grid's to 1e-9 degrees
    // but not to the bit, so the tides are compared with a tolerance of 1e-12 m.
    const auto p = run({"point", "2020-01-01T00:00", shortest_text(y[0]), shortest_text(x[0])});
    ASSERT_EQ(p.status, 0) << p.err;
    const csv at = parse_csv(p.out);
    ASSERT_EQ(at.rows.size(), 1u);
    // The columns are looked up by name because the two headers differ: grid has time, lat and lon
    // in front of the components.
    for (const char* name : {"north_m", "east_m", "up_m"}) {
      EXPECT_NEAR_ABS(number(at.rows[0].at(column_of(at.header, name))),
                      number(table.rows[0].at(column_of(table.header, name))), 1e-12)
          << name;
    }
    // A GeoTIFF keeps the raster's own grid and system.
    const std::string out = temp_path(".tif");
    ASSERT_EQ(run({"grid", "--like", like, "--at", "2020-01-01T00:00", "-o", out}).status, 0);
    const raster t = read_raster(out);
    // The raster of the output keeps the numbers of the input's transform, not values converted to
    // degrees of WGS 84.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.transform[i], c.transform[i]) << i;
    ASSERT_EQ(t.bands.size(), 3u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_SAME_DOUBLE(t.bands[2][i], want[3 * i + 2]);
    for (const auto& f : {like, out}) std::remove(f.c_str());
  }
}

// The tide at 12h GPS of 2009-04-13 at the pixel centres of a raster of 3 x 2 pixels on
// UTM zone 33 N with geotransform utm, heights 0.
std::vector<double> tide_at_utm_centres(const std::array<double, 6>& utm) {
  // Reference values for the tests whose grid is a small UTM raster. After the transformation x is
  // the longitude and y the latitude, hence the order in the call.
  std::vector<double> x, y;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      x.push_back(utm[0] + (col + 0.5) * utm[1]);
      y.push_back(utm[3] + (row + 0.5) * utm[5]);
    }
  }
  to_wgs84(32633, x, y);
  return engine_tide({}, y, x, std::vector<double>(6, 0.0), {mjd_2009_04_13}, {43200});
}

TEST(OrvadelGrid, LineOfSightRastersWithoutData) {
  // Pixel 1 of the incidence is its raster's no-data value, pixel 4 of the heading NaN.
  const double none = -9999;
  // Pixels are counted row by row in rasters three wide: pixel 1 is row 0, column 1, and pixel 4
  // is row 1, column 1. These are the positions the messages name.
  const std::vector<float> incidence = {41, -9999, 41, 41, 41, 41};
  const std::vector<float> heading = {193, 193, 193, 193, std::nanf(""), 193};
  const std::array<double, 6> utm = {500000, 100, 0, 5450000, 0, -100};
  const std::string like = projected_raster(3, 2, 0.0);
  const std::string inc = make_raster(3, 2, incidence, 32633, utm, &none);
  const std::string head = make_raster(3, 2, heading, 32633, utm);
  // Runs the same grid with two angle rasters; with an empty out the result is CSV on standard
  // output.
  const auto grid = [&](const std::string& i, const std::string& h, const std::string& out) {
    std::vector<std::string> args = {"grid",  "--like", like, "--at", "2009-04-13T12:00",
                                     "--los", i,        h};
    if (!out.empty()) args.insert(args.end(), {"-o", out});
    return run(args);
  };

  // A raster output has no data where either angle has none, the tide elsewhere.
  for (const char* extension : {".tif", ".nc"}) {
    SCOPED_TRACE(extension);
    const std::string out = temp_path(extension);
    const auto r = grid(inc, head, out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> los;
    // The two formats are read through different interfaces, but both give the six values row by
    // row.
    if (std::string(extension) == ".tif") {
      const raster t = read_raster(out);
      ASSERT_EQ(t.bands.size(), 1u);
      los = t.bands[0];
    } else {
      const netcdf_file nc(out);
      ASSERT_TRUE(nc.open());
      los = nc.read("los", 6);
    }
    const auto want = tide_at_utm_centres(utm);
    for (std::size_t i = 0; i < 6; ++i) {
      // Either angle without data is enough to leave the pixel empty; the others must still have
      // their tide, so one hole does not spoil its neighbours.
      if (i == 1 || i == 4) {
        EXPECT_TRUE(std::isnan(los[i])) << i;  // the file's no-data value
      } else {
        EXPECT_NEAR_ABS(los[i], line_of_sight(&want[3 * i], 41.0, 193.0), 1e-12) << i;
      }
    }
    std::remove(out.c_str());
  }

  // CSV has no place for a pixel without data; an infinite angle or an incidence out of
  // range is refused for every output.  Nothing is written.
  const std::string inf_heading = make_raster(
      3, 2, {193, 193, std::numeric_limits<float>::infinity(), 193, 193, 193}, 32633, utm);
  const std::string inf_incidence =
      make_raster(3, 2, {41, 41, 41, 41, 41, -std::numeric_limits<float>::infinity()}, 32633, utm);
  const std::string steep = make_raster(3, 2, {41, 41, 41, 41, 41, 95}, 32633, utm);
  // Constant rasters without a hole, so that the other angle of a case is the sole cause of the
  // refusal.
  const std::string fine_inc = projected_raster(3, 2, 41.0),
                    fine_head = projected_raster(3, 2, 193);
  struct bad_case {
    std::string incidence, heading, out, message;
  };
  const std::string tif = temp_path(".tif");
  const bad_case cases[] = {
      {inc, fine_head, "",
       "--los INCIDENCE " + quote_of(inc) + ": pixel (row 0, column 1) has no data"},
      {fine_inc, head, "",
       "--los HEADING " + quote_of(head) + ": pixel (row 1, column 1) has no data"},
      {fine_inc, inf_heading, tif,
       "--los HEADING " + quote_of(inf_heading) +
           ": pixel (row 0, column 2) holds inf, not a finite angle"},
      {inf_incidence, fine_head, "",
       "--los INCIDENCE " + quote_of(inf_incidence) + ": pixel (row 1, column 2) holds -inf"},
      {steep, fine_head, tif,
       "--los INCIDENCE " + quote_of(steep) +
           ": pixel (row 1, column 2) holds 95, outside [0, 90)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = grid(c.incidence, c.heading, c.out);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    // The output must not exist after a refusal, neither complete nor begun. Cases without a file
    // skip this check.
    EXPECT_TRUE(c.out.empty() || access(c.out.c_str(), F_OK) != 0);
  }
  for (const auto& f : {like, inc, head, inf_heading, inf_incidence, steep, fine_inc, fine_head}) {
    std::remove(f.c_str());
  }
}

// The engine's tide at the pixel centres of a north-up geographic raster, at the
// instants, less that at `minus` (when given): [band][pixel] as the tool writes them.
std::vector<std::vector<double>> engine_bands(const raster& t, const std::vector<int32_t>& mjd,
                                              const std::vector<double>& seconds,
                                              const std::vector<double>& height, bool minus) {
  std::vector<double> lat, lon;
  centres(t, lat, lon);
  // When minus is set, the last entry of mjd and seconds is the instant to subtract and makes no
  // bands of its own. Two entries then give n_at = 1 and three bands.
  const std::size_t n_at = mjd.size() - (minus ? 1 : 0);
  const auto v = engine_tide({}, lat, lon, height, mjd, seconds);
  std::vector<std::vector<double>> bands(3 * n_at, std::vector<double>(lat.size()));
  for (std::size_t i = 0; i < lat.size(); ++i) {
    for (std::size_t j = 0; j < n_at; ++j) {
      for (std::size_t k = 0; k < 3; ++k) {
        // v has the point first, then the instant, then the component; bands turns this round to
        // the file's order, with band 3 * j + k for instant j. The difference is taken in doubles,
        // before a rounding to float that a test may apply.
        const double x = v[3 * (i * mjd.size() + j) + k];
        bands[3 * j + k][i] = minus ? x - v[3 * (i * mjd.size() + n_at) + k] : x;
      }
    }
  }
  return bands;
}

// The same grid is written with different drivers, types and creation options. None of these may
// change a value, so the expected bands are computed once and the files are compared with them;
// layout and metadata are checked beside the values.
TEST(OrvadelGrid, FormatsTypesAndCreationOptions) {
  // 300 x 200 pixels, a difference of two instants: each file holds the engine's doubles
  // (Float64) or each rounded to the nearest float (Float32) at every pixel centre.
  const std::vector<std::string> grid = {
      "grid",    "--bbox",           "34",   "-118.5", "36",
      "-115.5",  "--spacing",        "0.01", "--at",   "2024-03-01T06:30:15",
      "--minus", "2009-04-13T12:00", "-q"};
  struct format_case {
    std::string extension;
    std::vector<std::string> options;
    GDALDataType type;
    std::string compression;  // IMAGE_STRUCTURE's COMPRESSION; empty: none
    int block_cols, block_rows;
    bool cog;
  };
  // The third case is written in strips: a block is as wide as the grid, 300 pixels. In the last
  // one a block of 512 holds the whole grid, so that file has no overviews, while the blocks of
  // 128 need them.
  const format_case cases[] = {
      {".tif", {}, GDT_Float64, "DEFLATE", 256, 256, false},
      {".TIFF",
       {"--ot", "Float32", "--co", "COMPRESS=ZSTD", "--co", "BLOCKXSIZE=128", "--co",
        "BLOCKYSIZE=64"},
       GDT_Float32,
       "ZSTD",
       128,
       64,
       false},
      {".tif", {"--co", "TILED=NO", "--co", "COMPRESS=NONE"}, GDT_Float64, "", 300, 16, false},
      {".tif", {"--of", "COG", "--co", "BLOCKSIZE=128"}, GDT_Float64, "DEFLATE", 128, 128, true},
      {".cog", {"--of", "COG", "--ot", "Float32"}, GDT_Float32, "DEFLATE", 512, 512, true},
  };
  std::vector<std::vector<double>> want;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension + " " + testing::PrintToString(c.options));
    const std::string path = temp_path(c.extension);
    std::vector<std::string> args = grid;
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-o", path});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const raster t = read_raster(path);
    // The search is for the file's name anywhere in a name, so the file itself gives one hit, and
    // a temporary that carries the name would give a second.
    EXPECT_EQ(files_with(tmp_dir, path.substr(path.rfind('/') + 1)).size(), 1u)
        << "no temporary left beside it";
    std::remove(path.c_str());
    ASSERT_EQ(t.cols, 300);
    ASSERT_EQ(t.rows, 200);
    ASSERT_EQ(t.bands.size(), 3u);
    EXPECT_EQ(t.type, c.type);
    EXPECT_EQ(t.structure.count("COMPRESSION") ? t.structure.at("COMPRESSION") : "", c.compression);
    EXPECT_EQ(t.block[0], c.block_cols);
    EXPECT_EQ(t.block[1], c.block_rows);
    EXPECT_EQ(t.structure.count("LAYOUT") ? t.structure.at("LAYOUT") : "", c.cog ? "COG" : "");
    // Overviews down to the block size: none for a grid within one block.
    EXPECT_EQ(t.overviews > 0, c.cog && c.block_cols < 300);
    // Each band names its component, both instants, the scale, the tide system, the
    // ephemeris and the unit.
    EXPECT_EQ(t.descriptions[2], "up 2024-03-01T06:30:15 minus 2009-04-13T12:00:00 GPS");
    const std::map<std::string, std::string> meta = {
        {"VARIABLE", "up"},    {"TIME", "2024-03-01T06:30:15"}, {"MINUS", "2009-04-13T12:00:00"},
        {"TIME_SCALE", "GPS"}, {"TIDE_SYSTEM", "tide-free"},    {"EPHEMERIS", "series"},
        {"UNITS", "m"}};
    EXPECT_EQ(t.band_meta[2], meta);
    EXPECT_EQ(t.metadata("MINUS"), "2009-04-13T12:00:00");
    // Computed from the first file read, whose transform gives the centres. Later files have to
    // match these numbers although their own transforms are not used. 60000 is 300 * 200.
    if (want.empty()) {
      want = engine_bands(t, {mjd_2024_03_01, mjd_2009_04_13}, {23415, 43200},
                          std::vector<double>(60000, 0.0), true);
    }
    for (std::size_t b = 0; b < 3; ++b) {
      for (std::size_t i = 0; i < want[b].size(); ++i) {
        // The conversion to float rounds to the nearest, and back to double is exact, so the
        // expected value has the bits that a Float32 band gives when it is read as Float64.
        const double expected = c.type == GDT_Float32
                                    ? static_cast<double>(static_cast<float>(want[b][i]))
                                    : want[b][i];
        ASSERT_SAME_DOUBLE_OR_FAIL(t.bands[b][i], expected);
      }
    }
  }

  // --of names the format whatever the extension; the values of a Float32 netCDF are
  // the floats of the engine's doubles.
  const std::string nc_path = temp_path(".data");
  // The file name ends in .data, which names no format, so --of alone decides.
  auto args = grid;
  args.insert(args.end(), {"--of", "netCDF", "--ot", "Float32", "-o", nc_path});
  const auto r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  {
    const netcdf_file nc(nc_path);
    ASSERT_TRUE(nc.open());
    // The 60000 values of up are one instant of 200 x 300 pixels; want[2] is the same component
    // from the GeoTIFF cases above.
    const auto up = nc.read("up", 60000);
    for (std::size_t i = 0; i < up.size(); ++i) {
      ASSERT_SAME_DOUBLE_OR_FAIL(up[i], static_cast<double>(static_cast<float>(want[2][i])));
    }
  }
  std::remove(nc_path.c_str());

  // Options that the drivers do not take, and choices without a file.
  struct bad_case {
    std::vector<std::string> options;
    std::string message;
  };
  const std::string tif = temp_path(".tif"), nc = temp_path(".nc");
  // Each entry adds its options to a grid line that is valid without them. The drivers' own
  // complaints are searched for by a part such as BOGUS, since the rest of such a message is the
  // library's wording.
  const bad_case bad[] = {
      {{"-o", tif, "--co", "FLAVOUR=MINT"}, "--co for GTiff: "},
      {{"-o", tif, "--co", "COMPRESS=BOGUS"}, "BOGUS"},
      {{"-o", tif, "--co", "COMPRESS"}, "--co 'COMPRESS' is not NAME=VALUE"},
      {{"-o", tif, "--of", "COG", "--co", "TILED=YES"}, "--co for COG: "},
      {{"-o", nc, "--co", "FORMAT=NC"}, "this tool writes netCDF-4 (FORMAT=NC4)"},
      {{"-o", nc, "--co", "NC_TYPE=NC_BYTE"}, "this tool sets NC_TYPE itself"},
      {{"-o", nc, "--co", "COMPRESS=LZW"}, "'LZW' is not a value of COMPRESS: NONE, DEFLATE"},
      {{"-o", nc, "--co", "TILED=YES"}, "the driver takes no option TILED (it takes FORMAT"},
      {{"-o", nc, "--co", "BLOCKSIZE=1,256"}, "three sizes are needed"},
      {{"-o", nc, "--co", "BLOCKSIZE=1,500,10"}, "a chunk larger than the grid (200 rows"},
      {{"-o", temp_path(".png")},
       "the file name must end in .tif (GeoTIFF) or .nc (netCDF), or --of"},
      {{"--ot", "Float32"}, "--ot needs -o FILE"},
      {{"--co", "COMPRESS=NONE"}, "--co needs -o FILE"},
      {{"-o", tif, "--ot", "Int16"}, "--ot 'Int16' is not one of Float32, Float64"},
      {{"-o", tif, "--of", "PNG"}, "--of 'PNG' is not one of GTiff, COG, netCDF"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    auto a = grid;
    a.insert(a.end(), c.options.begin(), c.options.end());
    const auto b = run(a);
    EXPECT_EQ(b.status, 2);
    EXPECT_TRUE(contains(b.err, c.message)) << b.err;
    EXPECT_EQ(b.out, "");
    // Both names are looked at in every round, so a file begun and left behind by a refused run is
    // found.
    EXPECT_NE(access(tif.c_str(), F_OK), 0);
    EXPECT_NE(access(nc.c_str(), F_OK), 0);
  }
}

TEST(OrvadelGrid, HeightsFromADem) {
  // A 12 x 8 grid of 0.25 degrees.  DEM 1 lies on its pixels (Float32 heights, taken as
  // they are), one pixel without data; DEM 2 is a plane on a coarser grid offset from it,
  // which bilinear warping reproduces between the DEM's pixel centres, and which ends
  // before the grid's last two columns.
  const std::array<double, 6> on_grid = {10, 0.25, 0, 50, 0, -0.25};
  std::vector<float> heights(96);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    heights[i] = 100.0f + 37.5f * static_cast<float>(i);
  }
  const double none = -32768;
  // Pixel 13 in rows of 12 is row 1, column 1, the position named in the message for CSV below.
  heights[13] = -32768;
  const std::string dem = make_raster(12, 8, heights, 4326, on_grid, &none);
  // h = 200 + 1000 (lon - 10) - 400 (lat - 48) over longitudes 9.5 .. 12.5.
  const std::array<double, 6> coarse = {9.5, 0.5, 0, 50.5, 0, -0.5};
  std::vector<float> plane(6 * 7);
  // The heights are taken at the pixel centres of the coarse raster. A plane is what bilinear
  // interpolation reproduces, so the height at a fine pixel can be computed from the formula.
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 6; ++col) {
      const double lon = coarse[0] + (col + 0.5) * coarse[1];
      const double lat = coarse[3] + (row + 0.5) * coarse[5];
      plane[static_cast<std::size_t>(row * 6 + col)] =
          static_cast<float>(200 + 1000 * (lon - 10) - 400 * (lat - 48));
    }
  }
  const std::string sloped = make_raster(6, 7, plane, 4326, coarse);
  const std::vector<std::string> grid = {"grid", "--bbox",    "48",   "10",   "50",
                                         "13",   "--spacing", "0.25", "--at", "2009-04-13T12:00",
                                         "-q"};
  for (const auto& [raster_path, warped_dem] : {std::pair{dem, false}, std::pair{sloped, true}}) {
    SCOPED_TRACE(raster_path);
    const bool warped = warped_dem;  // a structured binding cannot be captured before C++20
    const std::string out = temp_path(".tif");
    auto args = grid;
    args.insert(args.end(), {"--height", raster_path, "-o", out});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const raster t = read_raster(out);
    std::remove(out.c_str());
    ASSERT_EQ(t.bands.size(), 3u);
    std::vector<double> lat, lon, h;
    centres(t, lat, lon);
    // Pixels off the DEM, and (warped) those past its last pixel centre, which take the
    // bilinear weights of pixels on one side only.
    const auto off = [&](std::size_t i) { return warped ? lon[i] > 12.5 : i == 13; };
    const auto edge = [&](std::size_t i) { return warped && lon[i] > 12.25 && !off(i); };
    for (std::size_t i = 0; i < lat.size(); ++i) {
      // The 0 for pixels without a height is a filler that lets the engine compute the whole grid;
      // their results are not compared.
      h.push_back(off(i)   ? 0.0
                  : warped ? 200 + 1000 * (lon[i] - 10) - 400 * (lat[i] - 48)
                           : static_cast<double>(heights[i]));
    }
    const auto want = engine_bands(t, {mjd_2009_04_13}, {43200}, h, false);
    for (std::size_t b = 0; b < 3; ++b) {
      for (std::size_t i = 0; i < lat.size(); ++i) {
        SCOPED_TRACE(i);
        // Three kinds of pixels: without a height the tide is NaN, near the edge it is finite, and
        // elsewhere it equals the engine's, within a tolerance when the DEM was warped and bit for
        // bit when it was not.
        if (off(i)) {
          EXPECT_TRUE(std::isnan(t.bands[b][i]));  // no data where the DEM has none
        } else if (edge(i)) {
          EXPECT_TRUE(std::isfinite(t.bands[b][i]));
        } else if (warped) {
          // The plane's heights to the warper's rounding: a millimetre of height moves
          // the tide by far less than a nanometre.
          EXPECT_NEAR_ABS(t.bands[b][i], want[b][i], 1e-12);
        } else {
          ASSERT_SAME_DOUBLE_OR_FAIL(t.bands[b][i], want[b][i]);
        }
      }
    }
  }
  // CSV has no place for the pixel without data; a height out of range is refused; a
  // DEM that does not name a file is a number.
  const std::string deep = make_raster(12, 8, std::vector<float>(96, -20000.0f), 4326, on_grid);
  // The deep raster has -20000 m in each pixel, below the lowest height taken, so the first pixel
  // is the one named. The third case names no file and is read as a number.
  struct bad_case {
    std::string height, out, message;
  };
  const std::string tif = temp_path(".tif");
  const bad_case bad[] = {
      {dem, "", "--height " + quote_of(dem) + ": pixel (row 1, column 1) has no data, which CSV"},
      {deep, tif, "--height " + quote_of(deep) + ": pixel (row 0, column 0) holds -20000, outside"},
      {"dem.tif", "", "--height 'dem.tif' is not a number (no file has that name"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    auto args = grid;
    args.insert(args.end(), {"--height", c.height});
    if (!c.out.empty()) args.insert(args.end(), {"-o", c.out});
    const auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_NE(access(tif.c_str(), F_OK), 0);
  }
  for (const auto& f : {dem, sloped, deep}) std::remove(f.c_str());
}

// One angle varies from pixel to pixel and the other is constant, either way round, which shows
// that the two are chosen separately. Distinct values in the six pixels would reveal a shifted or
// transposed raster.
TEST(OrvadelGrid, LineOfSightFromARasterAndANumber) {
  const std::array<double, 6> utm = {500000, 100, 0, 5450000, 0, -100};
  const std::string like = projected_raster(3, 2, 0.0);
  const std::string inc = make_raster(3, 2, {30, 32, 34, 36, 38, 40}, 32633, utm);
  const std::string head = make_raster(3, 2, {190, 191, 192, 193, 194, -165}, 32633, utm);
  const auto neu = tide_at_utm_centres(utm);
  struct los_case {
    std::string incidence, heading;
    std::vector<double> incidences, headings;
  };
  // The expected angles are spelled out for each pixel, with the constant one repeated six times.
  // The heading -165 is the direction 195 and stands for rasters that write their angles from -180
  // to 180.
  const los_case cases[] = {
      {inc, "-12", {30, 32, 34, 36, 38, 40}, std::vector<double>(6, -12)},
      {"39.5", head, std::vector<double>(6, 39.5), {190, 191, 192, 193, 194, -165}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.incidence + " " + c.heading);
    const auto r =
        run({"grid", "--like", like, "--at", "2009-04-13T12:00", "--los", c.incidence, c.heading});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    ASSERT_EQ(table.rows.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      // The columns are time, lat, lon and los, so the value is field 3.
      EXPECT_NEAR_ABS(number(table.rows[i][3]),
                      line_of_sight(&neu[3 * i], c.incidences[i], c.headings[i]), 1e-12)
          << i;
    }
  }
  // A raster needs the grid of --like.
  const auto r = run({"grid", "--bbox", "0", "0", "1", "1", "--spacing", "0.5", "--at",
                      "2009-04-13", "--los", "30", head});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "--los with a raster of incidence or heading needs --like RASTER"))
      << r.err;
  for (const auto& f : {like, inc, head}) std::remove(f.c_str());
}

// Two ways to write the same box must give the same text. Two degrees by one at 0.25 make 8 rows
// of 4 pixels, so 33 lines with the header.
TEST(OrvadelGrid, BoxesAcrossTheAntimeridian) {
  // West above east within [-180, 180]: the box runs east across 180 degrees, the same
  // pixels as the box written with longitudes past 180.
  const std::vector<std::string> at = {"--spacing", "0.25", "--at", "2009-04-13T12:00"};
  auto across = std::vector<std::string>{"grid", "--bbox", "-1", "179.5", "1", "-179.5"};
  auto past = std::vector<std::string>{"grid", "--bbox", "-1", "179.5", "1", "180.5"};
  across.insert(across.end(), at.begin(), at.end());
  past.insert(past.end(), at.begin(), at.end());
  const auto a = run(across), p = run(past);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, p.out);
  EXPECT_EQ(lines_of(a.out).size(), 1u + 8 * 4);
  // The longitudes run on past 180 and do not jump to -179.875, so they increase along a row.
  EXPECT_TRUE(contains(a.out, ",179.875,") && contains(a.out, ",180.125,")) << a.out;
  const std::string path = temp_path(".tif");
  across.insert(across.end(), {"-o", path});
  ASSERT_EQ(run(across).status, 0);
  const raster t = read_raster(path);
  std::remove(path.c_str());
  EXPECT_EQ(t.cols, 4);
  // The left edge of the raster is WEST as given, and the four columns run from there across 180
  // degrees.
  EXPECT_EQ(t.transform[0], 179.5);
  // Boxes that are empty, or not within [-180, 180] with their west above their east.
  for (const auto& box : {std::vector<std::string>{"0", "10", "1", "10"},
                          std::vector<std::string>{"0", "190", "1", "170"},
                          std::vector<std::string>{"0", "180", "1", "-180"}}) {
    SCOPED_TRACE(testing::PrintToString(box));
    std::vector<std::string> args = {"grid", "--bbox"};
    args.insert(args.end(), box.begin(), box.end());
    args.insert(args.end(), at.begin(), at.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err,
                         "--bbox: WEST must lie below EAST (or, for a box across the "
                         "antimeridian, both within [-180, 180] and WEST above EAST)"))
        << r.err;
  }
}

// Rows are a whole number of spacings, which may not fit the box, and a centre may not lie beyond
// a pole. The cases show which edge gives way, by the centres of the first and the last row.
TEST(OrvadelGrid, BoxesThatReachAPole) {
  struct box_case {
    std::vector<std::string> bbox;  // SOUTH WEST NORTH EAST
    std::string spacing;
    std::size_t rows;
    double top, bottom;  // the latitudes of the first and the last row's centres
    bool covered;        // the pixels cover the box
    const char* why;
  };
  // In the first case rows counted from the south edge at 89 would have centres at 89.15, 89.45,
  // 89.75 and 90.05, the last one beyond the pole. The rows are laid from 90 downwards instead:
  // 89.85 to 88.95, with the south edge at 88.8. In the third case the last centre is 89.95, so
  // the rows may start at the south edge.
  const box_case cases[] = {
      {{"89", "0", "90", "1"},
       "0.3",
       4,
       89.85,
       88.95,
       true,
       "to the North Pole: the south edge moves out"},
      {{"89", "0", "90", "1"}, "0.5", 2, 89.75, 89.25, true, "whole pixels to the North Pole"},
      {{"89.5", "0", "90", "1"}, "0.3", 2, 89.95, 89.65, true, "centres below the pole"},
      {{"-90", "0", "-89", "1"},
       "0.3",
       4,
       -88.95,
       -89.85,
       true,
       "from the South Pole: the north edge moves out"},
      {{"-90", "0", "90", "1"},
       "0.7",
       257,
       89.55,
       -89.65,
       false,
       "pole to pole: the row that fits at neither is left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run({"grid", "--bbox", c.bbox[0], c.bbox[1], c.bbox[2], c.bbox[3], "--spacing",
                        c.spacing, "--at", "2009-04-13T12:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    const double step = number(c.spacing);
    // The box is one degree wide, so the columns are 1 / step rounded up: 4 for 0.3 and 2 for 0.5.
    // The small amount taken off keeps a quotient that is a whole number but for rounding from
    // gaining a column.
    const std::size_t cols = static_cast<std::size_t>(std::ceil(1 / step - 1e-9));
    ASSERT_EQ(table.rows.size(), c.rows * cols);
    const double top = number(table.rows.front().at(1)), bottom = number(table.rows.back().at(1));
    EXPECT_NEAR_ABS(top, c.top, 1e-9);
    EXPECT_NEAR_ABS(bottom, c.bottom, 1e-9);
    for (const auto& f : table.rows) {
      EXPECT_LE(number(f.at(1)), 90.0);
      EXPECT_GE(number(f.at(1)), -90.0);
    }
    // Half a spacing beyond the outer centres are the edges of the pixels; they have to reach the
    // edges of the box, or pass them. From pole to pole at 0.7 this cannot be met, and the case is
    // marked so.
    if (c.covered) {
      EXPECT_GE(top + step / 2, number(c.bbox[2]) - 1e-9);
      EXPECT_LE(bottom - step / 2, number(c.bbox[0]) + 1e-9);
    }
  }
  // With a spacing of 1000 degrees a single row would have its centre far outside the globe, so
  // there is nothing to compute.
  const auto none =
      run({"grid", "--bbox", "-90", "0", "90", "1", "--spacing", "1000", "--at", "2009-04-13"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(contains(none.err, "no row of pixels has its centre within [-90, 90]")) << none.err;
}

// Rasters that cannot be used are refused with status 2 and a line naming them: a FIFO
// (which GDAL would wait on for a writer) or a device, a geotransform that places no
// pixel, GDAL's own messages escaped.
TEST(OrvadelGrid, RastersThatCannotBeUsed) {
  const std::string fifo = temp_path(".tif");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string like = projected_raster(2, 2, 0.0);
  // A VRT is a small XML file that describes a raster; here it declares 2 x 2 pixels with the
  // transform under test and has no source of pixel values, which the tool should not come to
  // need.
  const auto vrt = [](const std::string& transform) {
    const std::string path = temp_path(".vrt");
    spit(path,
         "<VRTDataset rasterXSize=\"2\" rasterYSize=\"2\"><SRS>EPSG:4326</SRS><GeoTransform>" +
             transform +
             "</GeoTransform><VRTRasterBand dataType=\"Float32\" band=\"1\"/></VRTDataset>\n");
    return path;
  };
  const std::string nan_transform = vrt("nan, 1, 0, 10, 0, -1");
  const std::string flat = vrt("0, 0, 0, 10, 0, -1");
  const std::string far = vrt("1e308, 1e308, 0, 10, 0, -1");
  // The name holds terminal control sequences. A file with this name exists but is no raster,
  // while the second name has no file behind it, so two kinds of messages have to escape the text.
  const std::string escape = tmp_dir + "/\x1b[2J\x1b[31mX" + std::to_string(getpid()) + ".tif";
  spit(escape, "not a raster\n");
  const std::string missing = tmp_dir + "/\x1b[2J\x1b[31mnone.tif";
  struct bad_case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<std::string> at = {"--at", "2009-04-13"};
  // Wraps the options of a case into a grid line with the command in front and the instant at the
  // end.
  const auto grid = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "grid");
    args.insert(args.end(), at.begin(), at.end());
    return args;
  };
  const bad_case cases[] = {
      {grid({"--like", fifo}), "--like " + quote_of(fifo) + " is not a regular file"},
      {grid({"--like", "/dev/zero"}), "--like '/dev/zero' is not a regular file"},
      {grid({"--like", like, "--los", fifo, like}),
       "--los INCIDENCE " + quote_of(fifo) + " is not a regular file"},
      {grid({"--like", like, "--los", like, fifo}),
       "--los HEADING " + quote_of(fifo) + " is not a regular file"},
      {grid({"--like", nan_transform}),
       "has a geotransform (nan, 1, 0, 10, 0, -1) that places no pixel"},
      {grid({"--like", flat}), "has a geotransform (0, 0, 0, 10, 0, -1) that places no pixel"},
      {grid({"--like", far}), "gives no finite coordinates there"},
      {grid({"--like", missing}), "\\x1b[2J\\x1b[31mnone.tif: No such file or directory)"},
      {grid({"--like", like, "--los", escape, like}), "\\x1b[2J\\x1b[31mX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The file size is not limited here, and the limit of 20 s ends a run that hangs with status
    // 137, which fails the check of the status.
    const auto r = run_limited(c.args, 0, 20);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    EXPECT_FALSE(contains(r.err, "\x1b")) << r.err;
  }
  // A write that fails (the file may not grow past 1 KiB): GDAL's message, which here
  // spans lines, is escaped onto the tool's one.  (The exit status of write failures is
  // checked by OrvadelFailures; this one, EFBIG in the middle of the netCDF definitions,
  // is a plain failure too, although the HDF5 library keeps the file.)
  const std::string out = temp_path(".nc");
  // 100 x 100 pixels do not fit into 1 KiB, so the write breaks off early. Status 1 marks a
  // failure of the system; a mistake in the input gives 2.
  const auto full =
      run_limited(grid({"--bbox", "0", "0", "10", "10", "--spacing", "0.1", "-o", out}), 1024);
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(contains(full.err, "orvadel: cannot write " + quote_of(out) + " (-o): ")) << full.err;
  EXPECT_TRUE(contains(full.err, "\\x0a")) << full.err;
  EXPECT_EQ(count(full.err, "\n"), 1u) << full.err;
  // The target name must not exist after the failure, even though the writing had begun.
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  for (const auto& f : {fifo, like, nan_transform, flat, far, escape}) std::remove(f.c_str());
}

}  // namespace

namespace {

// ---- blocks -----------------------------------------------------------------------------

// Runs with standard input from `text`: through a pipe, or from a file.
run_result run_with_input(const std::vector<std::string>& args, const std::string& block,
                          const std::string& text, bool through_pipe) {
  const std::string out = temp_path(), err = temp_path(), in = temp_path(".csv");
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (through_pipe) {
    // The pipe is made before the child starts. Its read end becomes the child's standard input,
    // and the write end is closed in the child: if it stayed open there, the child would keep its
    // own input open and never see the end of it.
    if (pipe(fds) != 0) return {-1, "", ""};
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  } else {
    // A regular file as standard input, in contrast to the pipe: it can be read a second time from
    // the start, which a pipe cannot.
    spit(in, text);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto argv = argv_of(args);
  auto env =
      environment(block.empty() ? std::vector<std::string>{}
                                : std::vector<std::string>{"ORVADEL_BLOCK_ELEMENTS=" + block});
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  run_result r{-1, "", ""};
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  if (through_pipe) {
    // The read end stays open here until all is written, so that no write meets a
    // closed pipe; the texts are far smaller than a pipe's buffer.
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the last write end is what gives the child the end of its input. It comes before
    // waitpid, as the child reads to the end before it finishes.
    close(fds[1]);
    close(fds[0]);
  }
  if (spawned) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = exit_status(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = slurp(out);
  r.err = slurp(err);
  // With a pipe the input file was not made; unlink then fails, and nothing depends on its result.
  for (const auto& p : {out, err, in}) unlink(p.c_str());
  return r;
}

// Everything a raster holds, as text: for a GeoTIFF each band's description and values,
// for netCDF each variable's name, dimensions and values (the bits of every double).
std::string raster_contents(const std::string& path) {
  std::ostringstream s;
  const auto bits = [&s](const std::vector<double>& v) {
    for (double x : v) {
      std::uint64_t b = 0;
      // The bits are written as an integer, so two contents are the same text exactly when the
      // doubles have the same bits. This tells 0.0 from -0.0 and lets a NaN equal itself, which a
      // comparison of doubles would not.
      std::memcpy(&b, &x, sizeof b);
      s << ' ' << b;
    }
    s << '\n';
  };
  if (path.size() > 3 && path.substr(path.size() - 3) == ".nc") {
    GDALAllRegister();
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_MULTIDIM_RASTER, nullptr, nullptr, nullptr);
    // The message takes the place of the contents, so a file that cannot be opened fails the
    // comparison or the check of the size.
    if (!ds) return "GDAL cannot open " + path;
    GDALGroupH root = GDALDatasetGetRootGroup(ds);
    char** names = GDALGroupGetMDArrayNames(root, nullptr);
    // The list of names ends with a null pointer and belongs to the caller, who frees it with
    // CSLDestroy. Going through the names takes in the coordinates as well as the tide.
    for (char** name = names; name && *name; ++name) {
      GDALMDArrayH a = GDALGroupOpenMDArray(root, *name, nullptr);
      std::size_t dims = 0;
      GDALDimensionH* d = GDALMDArrayGetDimensions(a, &dims);
      std::vector<GUInt64> start(dims, 0);
      std::vector<size_t> count(dims);
      std::size_t total = 1;
      s << *name;
      for (std::size_t i = 0; i < dims; ++i) {
        count[i] = static_cast<size_t>(GDALDimensionGetSize(d[i]));
        total *= count[i];
        s << ' ' << GDALDimensionGetName(d[i]) << '=' << count[i];
      }
      GDALReleaseDimensions(d, dims);
      std::vector<double> v(total);
      GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
      // The vector is sized from the variable's own dimensions, so it holds the whole variable;
      // the values are converted to Float64 whatever their type in the file.
      EXPECT_TRUE(GDALMDArrayRead(a, start.data(), count.data(), nullptr, nullptr, type, v.data(),
                                  v.data(), sizeof(double) * total));
      GDALExtendedDataTypeRelease(type);
      GDALMDArrayRelease(a);
      bits(v);
    }
    CSLDestroy(names);
    GDALGroupRelease(root);
    GDALClose(ds);
    return s.str();
  }
  const raster r = read_raster(path);
  // The size comes first, so that two rasters with the same number of pixels but another shape
  // differ in the text.
  s << r.cols << " x " << r.rows << '\n';
  for (std::size_t b = 0; b < r.bands.size(); ++b) {
    s << r.descriptions[b];
    bits(r.bands[b]);
  }
  return s.str();
}

// A run without ORVADEL_BLOCK_ELEMENTS is the reference, and runs with block sizes from one
// element to more than the grid holds must repeat it exactly. The cases combine instants,
// differences, angles and heights, since these are the inputs that have to be cut along with the
// grid.
TEST(OrvadelBlocks, GridsAreTheSameInBlocksOfAnySize) {
  // 41 x 5 pixels, and a projected raster of 4 x 3 with line-of-sight rasters beside it.
  const std::string like = projected_raster(4, 3, 0.0);
  // The angles vary over the 12 pixels, so a block that took them from a wrong place would change
  // the result: the incidence rises from 31 to 47.5 and stays below 90, the heading falls from 193
  // to 116.
  const std::string incidence = projected_raster(4, 3, 31.0, 32633, 1.5);
  const std::string heading = projected_raster(4, 3, 193.0, 32633, -7.0);
  const std::vector<std::string> box = {"grid", "--bbox", "-10.5",     "170",
                                        "-8",   "190.5",  "--spacing", "0.5"};
  const std::vector<std::string> one = {"--at", "2009-04-13T12:00"};
  const std::vector<std::string> three = {"--at", "2009-04-13T12:00", "--at", "2024-03-01T06:30:15",
                                          "--at", "2010-01-01"};
  // netCDF takes the instants in order of time.
  const std::vector<std::string> in_order = {"--at", "2009-04-13T12:00",   "--at", "2010-01-01",
                                             "--at", "2024-03-01T06:30:15"};
  const std::vector<std::string> minus = {"--minus", "2009-04-13T01:00"};
  const std::vector<std::string> los = {"--los", "39.5", "-12"};
  const std::vector<std::string> los_maps = {"--los", incidence, heading};
  const std::vector<std::string> los_mixed = {"--los", "39.5", heading};
  // A DEM on another grid, warped onto the box's.
  std::vector<float> dem_values(63);
  // Column plus row times 10, a sloping plane of 9 columns and 7 rows.
  for (std::size_t i = 0; i < dem_values.size(); ++i) {
    dem_values[i] = 10.0f * static_cast<float>(i % 9 + i / 9);
  }
  const std::string sloped = make_raster(9, 7, dem_values, 4326, {169, 0.5, 0, -7, 0, -0.5});
  const std::vector<std::string> height = {"--height", sloped};
  // Puts the parts of a command line together in order, so that a case reads as a list of its
  // options.
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<std::string> on_like = {"grid", "--like", like};
  struct grid_case {
    std::vector<std::string> args;
    std::string extension;  // of -o; empty: CSV on standard output
  };
  const grid_case cases[] = {
      {join({box, one}), ""},
      {join({box, three}), ""},
      {join({box, three, minus}), ""},
      {join({box, three, los}), ""},
      {join({box, three, minus}), ".tif"},
      {join({box, in_order, los}), ".nc"},
      {join({on_like, three, los_maps}), ""},
      {join({on_like, three, los_maps}), ".tif"},
      {join({on_like, in_order, minus}), ".nc"},
      {join({on_like, three, los_mixed}), ".tif"},
      {join({box, three, height}), ".tif"},
      {join({box, in_order, height, los}), ".nc"},
  };
  // Blocks of a pixel, pieces of rows, whole rows, groups of instants, all at once.
  const char* blocks[] = {"1", "7", "30", "500", "100000"};
  for (const auto& c : cases) {
    auto args = c.args;
    const std::string path = temp_path(c.extension);
    // The same path serves the reference run and the runs in blocks, which replace the file one
    // after the other.
    if (!c.extension.empty()) args.insert(args.end(), {"-o", path});
    SCOPED_TRACE(testing::PrintToString(args));
    const auto whole = run(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    // For CSV the contents are the printed text, for a raster what raster_contents() reads back.
    // The bytes of two raster files are not compared, just what they hold.
    const std::string contents = c.extension.empty() ? whole.out : raster_contents(path);
    ASSERT_GT(contents.size(), 500u);  // holds the values, not a message
    for (const char* b : blocks) {
      SCOPED_TRACE(b);
      // ORVADEL_BLOCK_ELEMENTS goes to this one run; the environment of the test process does not
      // change.
      const auto r = run_env(args, {std::string("ORVADEL_BLOCK_ELEMENTS=") + b});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      if (c.extension.empty()) {
        EXPECT_EQ(r.out, contents);
      } else {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(raster_contents(path), contents);
      }
    }
    std::remove(path.c_str());
  }
  for (const auto& p : {like, incidence, heading, sloped}) std::remove(p.c_str());
}

// Blocks of 1, 2 and 3 end at different places in the file, within records that are quoted, empty
// or end in CR LF. The output has to be the same from a named file, from a file on standard input
// and through a pipe.
TEST(OrvadelBlocks, StationsAreTheSameInBlocksOfAnySize) {
  const std::string across =
      "name,lat,lon,height,remark\n"
      "WTZR,49.1449,12.8782,666,an observatory\n"
      "\"Site, south\",-33.9,-75,,\"quoted, with a comma\"\r\n"
      "\n"
      "P3,0,1e20,-20,\n"
      "A,1,2,3,\n"
      "B,-4,-5,6,\n"
      "C,7,8,9,";  // no line break at the end
  const std::string paired =
      "time,name,lon,lat\n"
      "2009-04-13T01:00,A,10,20\n"
      "2015-06-30 12:00:00.25,B,-10,-20\n"
      "2015-06-30T12:00:00.25,\"C, c\",-10,-20\n"
      "2016-12-31T23:59:59,D,100,80\n"
      "2024-03-01,E,-100,-80\n";
  struct stations_case {
    std::string text;
    std::vector<std::string> extra;
  };
  const std::string semicolons_xyz =
      "# Earth-fixed\n"
      "name;x;y;z\n"
      "POTS;3800689.6;882077.4;5028791.3\n"
      "# between\n"
      "\"Site; south\";4075580.3;931853.9;4801568.2\n"
      "C;6378137;0;0\n"
      "D;0;6378137;0\n";
  const stations_case cases[] = {
      {across, {"--at", "2009-04-13T12:00", "--at", "2009-04-13T00:00:30.5"}},
      {across, {"--from", "2015-06-30T23:59", "--to", "2015-07-01T00:01", "--step", "30s"}},
      {paired, {}},
      {across, {"--at", "2009-04-13T12:00", "--at", "2009-04-13T00:00:30.5", "--format", "json"}},
      {paired, {"--format", "json"}},
      {semicolons_xyz, {"--at", "2009-04-13T12:00Z", "--at", "@1239624030", "--format", "table"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 10) + testing::PrintToString(c.extra));
    const std::string file = stations_file(c.text);
    std::vector<std::string> args = {"points", file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto whole = run(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    // A guard that the reference holds rows, as two short error texts could agree as well.
    ASSERT_GT(lines_of(whole.out).size(), 5u);
    std::vector<std::string> from_stdin = args;
    // A file name of - stands for standard input; the remaining arguments stay the same.
    from_stdin[1] = "-";
    for (const char* b : {"1", "2", "3", "1000"}) {
      SCOPED_TRACE(b);
      const auto r = run_env(args, {std::string("ORVADEL_BLOCK_ELEMENTS=") + b});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, whole.out);
      for (bool through_pipe : {false, true}) {
        const auto s = run_with_input(from_stdin, b, c.text, through_pipe);
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.out, whole.out) << through_pipe;
      }
    }
    std::remove(file.c_str());
  }

  // A bad line after the first blocks ends the run with its message, from a file as
  // through a pipe.
  const std::string text = "name,lat,lon\nA,1,2\nB,3,4\n\nC,91,2\nD,5,6\n";
  const std::string bad = stations_file(text);
  for (const char* b : {"1", "2", "1000"}) {
    SCOPED_TRACE(b);
    const auto r = run_env({"points", bad, "--at", "2009-04-13"},
                           {std::string("ORVADEL_BLOCK_ELEMENTS=") + b});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "line 5: latitude '91' is outside")) << r.err;
    const auto piped = run_with_input({"points", "-", "--at", "2009-04-13"}, b, text, true);
    EXPECT_EQ(piped.status, 2);
    EXPECT_TRUE(contains(piped.err, "'-' line 5: latitude '91' is outside")) << piped.err;
  }
  std::remove(bad.c_str());
}

// The limit applies to pixels times instants. 50000 * 50000 pixels are 2.5e9 and pass at one
// instant, but not at two; 70000 * 70000 are 4.9e9 and fail at one. The last box has 50000 * 90000
// = 4.5e9 pixels, too many before an instant is counted.
TEST(OrvadelBlocks, GridsAreBoundedInPixelsTimesInstants) {
  // Rasters of 50000 x 50000 and 70000 x 70000 pixels that hold nothing: their
  // descriptions alone.
  const auto empty_raster = [](int side) {
    // The pixel size of 0.0072 by 0.0036 degrees spreads 50000 pixels over 360 by 180 degrees. No
    // pixel is stored, so the file stays a few hundred bytes.
    const std::string path = temp_path(".vrt");
    spit(path, "<VRTDataset rasterXSize=\"" + std::to_string(side) + "\" rasterYSize=\"" +
                   std::to_string(side) +
                   "\"><SRS>EPSG:4326</SRS><GeoTransform>0, 0.0072, 0, 90, 0, -0.0036"
                   "</GeoTransform><VRTRasterBand dataType=\"Float32\" band=\"1\"/></VRTDataset>");
    return path;
  };
  const std::string large = empty_raster(50000), larger = empty_raster(70000);
  struct bound_case {
    std::vector<std::string> grid;
    int instants;
    std::string message;
  };
  const bound_case cases[] = {
      {{"--like", large},
       2,
       "makes 50000 x 50000 pixels at 2 instants: 5000000000 pixels x instants, more than 4e9"},
      {{"--like", larger},
       1,
       "makes 70000 x 70000 pixels at 1 instant: 4900000000 pixels x instants, more than 4e9"},
      {{"--bbox", "0", "0", "50", "50", "--spacing", "0.001"},
       2,
       "--bbox with --spacing 0.001 makes 50000 x 50000 pixels at 2 instants: 5000000000 "
       "pixels x instants, more than 4e9"},
      {{"--bbox", "0", "0", "50", "90", "--spacing", "0.001"},
       1,
       "--bbox with --spacing 0.001 makes more than 4e9 pixels"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"grid"};
    args.insert(args.end(), c.grid.begin(), c.grid.end());
    // The same instant is given as often as the case needs; the limit counts entries, and a
    // repeated date is allowed here.
    for (int i = 0; i < c.instants; ++i) args.insert(args.end(), {"--at", "2009-04-13"});
    args.insert(args.end(), {"-o", temp_path(".tif")});
    SCOPED_TRACE(testing::PrintToString(args));
    const auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    // The raster is named as the user gave it.
    if (c.grid[0] == "--like") {
      EXPECT_TRUE(contains(r.err, "orvadel: --like '/")) << r.err;
    }
  }
  for (const auto& p : {large, larger}) std::remove(p.c_str());
}

}  // namespace

namespace {

// ---- the Sun and the Moon ---------------------------------------------------------------

// A row of output: the instant and station it is of, and the field its three components
// begin at.
struct located_row {
  // Enough to ask the engine for the same row: first is also the number of leading fields that
  // hold labels and not numbers.
  instant t;
  double lat, lon, height;
  std::size_t first;
};

// A run of each command that computes, and where its rows' instant, station and
// components lie.
struct command_case {
  // The commands print different columns, and locate hides this: it takes the fields of a CSV row
  // and tells which instant and station they belong to. The tests below can so run one loop over
  // the four commands.
  std::vector<std::string> args;
  orvadel_scale scale;
  std::function<located_row(const std::vector<std::string>&)> locate;
  const char* why;
};

// The stations' file of command_cases.
std::string model_stations() {
  // Station B lies far south, high up and more than thirty years earlier than A, with longitude
  // 200 and a fraction of a second, so the two rows share no input.
  return stations_file(
      "name,lat,lon,height,time\n"
      "A,10,20,0,2009-04-13T01:00\n"
      "B,-80,200,3000,1975-06-30 12:00:00.25\n");
}

// The path goes into the arguments of points; the file has to exist until the test has finished
// its runs.
std::vector<command_case> command_cases(const std::string& file) {
  return {
      {{"point", "2031-05-17T22:05:01.5", "-33.9", "-75", "--height", "1200", "--scale", "utc",
        "-q"},
       ORVADEL_SCALE_UTC,
       [](const std::vector<std::string>&) {
         // The output of point has no label columns, so the instant and the station are written
         // out here and the components begin at field 0.
         return located_row{instant_of("2031-05-17T22:05:01.5"), -33.9, -75, 1200, 0};
       },
       "point"},
      {{"series", "--from", "2099-12-30", "--to", "2099-12-30T21:00", "48.2", "16.37", "--step",
        "3h", "-q"},
       ORVADEL_SCALE_GPS,
       [](const std::vector<std::string>& f) {
         // A row of series begins with its time, so the components start at field 1; the station
         // comes from the command line.
         return located_row{instant_of(f.at(0)), 48.2, 16.37, 0, 1};
       },
       "series, near the end of the years"},
      {{"points", file},
       ORVADEL_SCALE_GPS,
       [](const std::vector<std::string>& f) {
         // The row gives the name and the time. The coordinates are looked up by the name, and the
         // components follow from field 2.
         const bool a = f.at(0) == "A";
         return located_row{instant_of(f.at(1)), a ? 10.0 : -80.0, a ? 20.0 : 200.0,
                            a ? 0.0 : 3000.0, 2};
       },
       "points with a time column"},
      {{"grid", "--bbox", "60", "-10", "61", "-8", "--spacing", "0.5", "--at", "2040-01-01T00:00",
        "--scale", "tt", "-q"},
       ORVADEL_SCALE_TT,
       [](const std::vector<std::string>& f) {
         // A row of grid carries time, latitude and longitude, so the components begin at field 3.
         return located_row{instant_of(f.at(0)), number(f.at(1)), number(f.at(2)), 0, 3};
       },
       "grid"},
  };
}

// Four runs of each command: the series, the series with a UT1 - UTC, the precise positions
// without and with it. The series must not change by --dut1, the precise one must, and the changes
// have to be of a plausible size. The engine's own values then settle the precise case to the bit.
TEST(OrvadelEphemeris, EveryCommandTakesThePreciseSunAndMoon) {
  const std::string file = model_stations();
  for (const auto& c : command_cases(file)) {
    SCOPED_TRACE(c.why);
    const auto series = run(c.args);
    const auto series_dut1 = run(with(c.args, {"--ephemeris", "series", "--dut1", "0.3"}));
    const auto precise = run(with(c.args, {"--ephemeris", "precise"}));
    const auto turned = run(with(c.args, {"--ephemeris", "precise", "--dut1", "0.3"}));
    for (const auto* r : {&series, &series_dut1, &precise, &turned}) {
      ASSERT_EQ(r->status, 0) << r->err;
    }
    EXPECT_EQ(series_dut1.out, series.out);  // the series takes UTC for UT1
    EXPECT_NE(turned.out, precise.out);
    const csv s = parse_csv(series.out), p = parse_csv(precise.out), t = parse_csv(turned.out);
    EXPECT_EQ(p.header, s.header);
    ASSERT_EQ(p.rows.size(), s.rows.size());
    ASSERT_EQ(t.rows.size(), s.rows.size());
    ASSERT_FALSE(s.rows.empty());
    double apart = 0, moved = 0;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      const located_row at = c.locate(s.rows[i]);
      // The fields before the components are labels and coordinates; another ephemeris must leave
      // them as they are.
      for (std::size_t k = 0; k < at.first; ++k) ASSERT_EQ(p.rows[i].at(k), s.rows[i].at(k));
      double d2 = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        // apart becomes the largest distance between the two displacement vectors over the rows,
        // moved the largest change of a single component caused by --dut1.
        const double d = number(p.rows[i].at(at.first + k)) - number(s.rows[i].at(at.first + k));
        d2 += d * d;
        moved = std::max(moved, std::fabs(number(t.rows[i].at(at.first + k)) -
                                          number(p.rows[i].at(at.first + k))));
      }
      apart = std::max(apart, std::sqrt(d2));
      // The engine called directly with the same options, bit for bit.
      engine_call call{c.scale, ORVADEL_FRAME_NEU, "", ORVADEL_EPHEMERIS_PRECISE, 0.3};
      const auto want =
          engine_point(call, at.lat, std::fmod(at.lon, 360.0), at.height, at.t.mjd, at.t.seconds);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_SAME_DOUBLE(number(t.rows[i].at(at.first + k)), want[k]) << s.rows[i].at(0);
      }
    }
    // Within the accuracy of the series (some tenths of a millimetre to 1.4 mm), and the
    // 4.5 arcseconds of Earth rotation in 0.3 s of UT1 move it by micrometres.
    EXPECT_GT(apart, 0.0);
    EXPECT_LT(apart, 1.5e-3);
    EXPECT_GT(moved, 0.0);
    EXPECT_LT(moved, 3e-5);
  }
  std::remove(file.c_str());
}

// The mean-tide values are compared with the engine bit for bit, and their distance from the
// tide-free ones is held to what the permanent tide does: a constant shift up and north and none
// to the east.
TEST(OrvadelModel, EveryCommandTakesTheTideSystem) {
  const std::string file = model_stations();
  for (const auto& c : command_cases(file)) {
    SCOPED_TRACE(c.why);
    const auto free = run(with(c.args, {"--system", "tide-free"}));
    const auto mean = run(with(c.args, {"--system", "mean-tide"}));
    ASSERT_EQ(free.status, 0) << free.err;
    ASSERT_EQ(mean.status, 0) << mean.err;
    // A run without --system gives the same bytes as tide-free.
    EXPECT_EQ(free.out, run(c.args).out);  // the default
    const csv f = parse_csv(free.out), m = parse_csv(mean.out);
    ASSERT_EQ(m.rows.size(), f.rows.size());
    ASSERT_FALSE(f.rows.empty());
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
      const located_row at = c.locate(m.rows[i]);
      engine_call call{c.scale, ORVADEL_FRAME_NEU, "", ORVADEL_EPHEMERIS_SERIES,
                       0.0,     ORVADEL_MEAN_TIDE};
      const auto want =
          engine_point(call, at.lat, std::fmod(at.lon, 360.0), at.height, at.t.mjd, at.t.seconds);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_SAME_DOUBLE(number(m.rows[i].at(at.first + k)), want[k]) << m.rows[i].at(0);
      }
      // The permanent tide moves a station up and (off the equator and the poles) north by
      // millimetres, never east.
      const auto moved = [&](std::size_t k) {
        return std::fabs(number(m.rows[i].at(at.first + k)) - number(f.rows[i].at(at.first + k)));
      };
      // The components are north, east and up in this order. The north shift vanishes at the
      // equator and the poles, so the stations of command_cases() have to stay away from both.
      EXPECT_GT(moved(0), 1e-4);
      EXPECT_LT(moved(1), 1e-12);
      EXPECT_GT(moved(2), 1e-3);
    }
  }
  const auto j =
      run({"point", "2009-04-13T12:00", "1", "2", "--format", "json", "--system", "mean-tide"});
  ASSERT_EQ(j.status, 0) << j.err;
  EXPECT_EQ(nlohmann::json::parse(j.out).at("tide_system"), "mean-tide");
  const auto bad = run({"point", "2009-04-13T12:00", "1", "2", "--system", "mean_tide"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(contains(bad.err, "--system 'mean_tide' is not one of tide-free, mean-tide"))
      << bad.err;
  std::remove(file.c_str());
}

// The JSON document and the netCDF attributes name what the numbers were computed with. dut1_s
// appears when the precise positions use it and is left out for the series.
TEST(OrvadelEphemeris, OutputsNameTheEphemeris) {
  const auto j = run({"point", "2009-04-13T12:00", "1", "2", "--format", "json", "--ephemeris",
                      "precise", "--dut1", "-.25"});
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc.at("ephemeris"), "precise");
  EXPECT_EQ(doc.at("dut1_s").get<double>(), -0.25);
  const auto s = run({"series", "2009-04-13", "1", "2", "--format", "json", "--step", "6h"});
  ASSERT_EQ(s.status, 0) << s.err;
  const auto plain = nlohmann::json::parse(s.out);
  EXPECT_EQ(plain.at("ephemeris"), "series");
  EXPECT_EQ(plain.count("dut1_s"), 0u);  // the series ignores it

  const std::string path = temp_path(".nc");
  const auto g = run({"grid", "--bbox", "40", "-5", "41", "-4", "--spacing", "1", "--at",
                      "2009-04-13T12:00", "--ephemeris", "precise", "--dut1", "0.125", "-o", path});
  ASSERT_EQ(g.status, 0) << g.err;
  {
    // The block closes the netCDF file before its path is removed.
    const netcdf_file nc(path);
    ASSERT_TRUE(nc.open());
    EXPECT_EQ(nc.attribute("ephemeris"), "precise");
    EXPECT_EQ(nc.attribute("dut1_s"), "0.125");
    std::string units;
    const auto up = nc.read("up", 1, &units);
    engine_call call{ORVADEL_SCALE_GPS, ORVADEL_FRAME_NEU, "", ORVADEL_EPHEMERIS_PRECISE, 0.125};
    // A box of one degree with spacing 1 is a single pixel with its centre at 40.5, -4.5; index 2
    // of the engine's three values is up.
    EXPECT_SAME_DOUBLE(up.at(0), engine_point(call, 40.5, -4.5, 0, mjd_2009_04_13, 43200)[2]);
  }
  std::remove(path.c_str());
}

// ---- leap seconds -----------------------------------------------------------------------

// A temporary copy of the fixture list without its last leap second (2017-01-01), its
// hash and its expiry lines (which a list may omit together).
std::string leap_list_before_2017() {
  std::string text;
  for (const std::string& line : lines_of(slurp(data_dir + "/leap_2017.list"))) {
    // rfind(text, 0) == 0 tells whether the line begins with text. The hash line has to go because
    // it covers the entry taken out and would no longer match.
    if (!contains(line, "1 Jan 2017") && line.rfind("#h", 0) != 0 && line.rfind("#@", 0) != 0) {
      text += line + "\n";
    }
  }
  const std::string list = temp_path(".list");
  spit(list, text);
  return list;
}

// The same time is read with two tables. By the default one 2016-12-31 has a 60th second; by the
// shortened list it has none, so the label itself is refused before a tide is computed.
TEST(OrvadelLeapSeconds, ASixtiethSecondIsReadAgainstTheRunsList) {
  // The fixture list without its 2017 leap second (and without its hash and expiry lines,
  // which a list may omit together): 2016-12-31 has no 23:59:60 by it.
  const std::string list = leap_list_before_2017();
  const std::vector<std::string> args = {
      "point", "2016-12-31T23:59:60", "10", "10", "--scale", "utc", "-q"};
  const auto by_default = run(args);
  EXPECT_EQ(by_default.status, 0) << by_default.err;
  auto with_file = args;
  with_file.insert(with_file.end(), {"--leap-seconds", list});
  const auto from_file = run(with_file);
  EXPECT_EQ(from_file.status, 2);
  EXPECT_TRUE(contains(from_file.err, "2016-12-31 does not end with a leap second"))
      << from_file.err;
}

// Three sources in order of rank: --leap-seconds, then ORVADEL_LEAP_SECONDS, then the default
// table. The instant lies after the leap second that the list lacks, so its UTC is converted with
// 17 s where the default has 18 s, and the outputs differ.
TEST(OrvadelLeapSeconds, FileAndEnvironmentOverrideTheDefault) {
  // The fixture list without its last leap second (2017-01-01), its hash and its expiry
  // lines: a UTC instant after it converts differently from the default table.
  const std::string list = leap_list_before_2017();
  const std::vector<std::string> args = {"point", "2017-06-01T00:00", "10", "10", "--scale", "utc",
                                         "-q"};
  const auto by_default = run(args);
  ASSERT_EQ(by_default.status, 0) << by_default.err;
  auto with_file = args;
  with_file.insert(with_file.end(), {"--leap-seconds", list});
  const auto from_file = run(with_file);
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_NE(from_file.out, by_default.out);
  const auto from_env = run_env(args, {"ORVADEL_LEAP_SECONDS=" + list});
  ASSERT_EQ(from_env.status, 0) << from_env.err;
  EXPECT_EQ(from_env.out, from_file.out);
  const auto empty_env = run_env(args, {"ORVADEL_LEAP_SECONDS="});
  EXPECT_EQ(empty_env.out, by_default.out);  // an empty variable is no setting
  // --leap-seconds wins over the environment.
  const auto both = run_env(with_file, {"ORVADEL_LEAP_SECONDS=/nonexistent"});
  // The variable names a file that does not exist. The run succeeds because the option wins and
  // the variable is not followed; without the option, in the next run, the same value is an error.
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, from_file.out);
  const auto bad_env = run_env(args, {"ORVADEL_LEAP_SECONDS=/nonexistent"});
  EXPECT_EQ(bad_env.status, 2);
  EXPECT_TRUE(contains(bad_env.err, "ORVADEL_LEAP_SECONDS")) << bad_env.err;

  const auto fields = parse_csv(from_file.out).rows.at(0);
  // Day 57905 is 2017-06-01. The engine loads the same list, so the changed output is shown to be
  // the right one and not merely another one.
  const auto want = engine_point({ORVADEL_SCALE_UTC, ORVADEL_FRAME_NEU, list}, 10, 10, 0, 57905, 0);
  const auto plain = parse_csv(by_default.out).rows.at(0);
  const auto want_default =
      engine_point({ORVADEL_SCALE_UTC, ORVADEL_FRAME_NEU, ""}, 10, 10, 0, 57905, 0);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_SAME_DOUBLE(number(fields[k]), want[k]);
    EXPECT_SAME_DOUBLE(number(plain[k]), want_default[k]);
  }
  // The system's list holds the same leap seconds as the default table.
  if (std::ifstream(system_list).good()) {
    auto system = args;
    system.insert(system.end(), {"--leap-seconds", system_list});
    EXPECT_EQ(run(system).out, by_default.out);
  }
  std::remove(list.c_str());
}

// The list is changed so that one day has 86399 s. Its labels jump from 23:59:58 to the next 0h,
// and both the steps of a series and the rounding of a label have to respect this, while the same
// day on GPS keeps 86400 s.
TEST(OrvadelLeapSeconds, DaysOfEveryLengthOnTheUtcScale) {
  // The fixture's entries and an invented negative leap second at the end of 2029-12-31,
  // a UTC day of 86399 s whose 23:59:58 is followed by 24:00; no expiry line, so the
  // list vouches up to that step (-q: the instants after it are past its expiry).
  std::string text;
  for (const std::string& line : lines_of(slurp(data_dir + "/leap_2017.list"))) {
    // Keeps the entries and drops the lines that begin with #, among them the hash and the expiry.
    if (!line.empty() && line[0] != '#') text += line + "\n";
  }
  const std::string negative = temp_path(".list");
  // The offset falls from 37 to 36 s at 0h of 2030-01-01, which is how a negative leap second
  // looks in such a list.
  spit(negative, text + "4102444800\t36\t# 1 Jan 2030\n");
  struct step_case {
    std::vector<std::string> args;
    orvadel_scale scale;
    bool negative_list;
    std::vector<std::string> times;
    const char* why;
  };
  // In the second case the step after 23:59:58.75 reaches second 86399, the end of that day, and
  // is labelled as the next 0h; the steps go on from there without a gap. The last case uses the
  // default table, as its list flag is false.
  const step_case cases[] = {
      {{"--from", "2029-12-31T23:59:57", "--to", "2030-01-01T00:00:01", "--step", "1s"},
       ORVADEL_SCALE_UTC,
       true,
       {"2029-12-31T23:59:57", "2029-12-31T23:59:58", "2030-01-01T00:00:00", "2030-01-01T00:00:01"},
       "a day of 86399 s: no step in its missing second"},
      {{"--from", "2029-12-31T23:59:58.5", "--to", "2030-01-01T00:00:00.5", "--step", "0.25s"},
       ORVADEL_SCALE_UTC,
       true,
       {"2029-12-31T23:59:58.5", "2029-12-31T23:59:58.75", "2030-01-01T00:00:00",
        "2030-01-01T00:00:00.25", "2030-01-01T00:00:00.5"},
       "steps within a second"},
      {{"--from", "2029-12-31T23:59:57", "--to", "2030-01-01T00:00:01", "--step", "1s"},
       ORVADEL_SCALE_GPS,
       true,
       {"2029-12-31T23:59:57", "2029-12-31T23:59:58", "2029-12-31T23:59:59", "2030-01-01T00:00:00",
        "2030-01-01T00:00:01"},
       "the same day on GPS has 86400 s"},
      {{"--from", "2016-12-31T23:59:58", "--to", "2017-01-01T00:00:01", "--step", "1s"},
       ORVADEL_SCALE_UTC,
       false,
       {"2016-12-31T23:59:58", "2016-12-31T23:59:59", "2017-01-01T00:00:00", "2017-01-01T00:00:01"},
       "a day of 86401 s: steps in days of 86400 s, as the labels count them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"series", "0", "0", "--scale", orvadel_scale_name(c.scale),
                                     "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.negative_list) args.insert(args.end(), {"--leap-seconds", negative});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    std::vector<std::string> times;
    for (const auto& row : table.rows) times.push_back(row.at(0));
    EXPECT_EQ(times, c.times);
    // The engine is given the same list as the tool. For the case on the default table the name is
    // empty, and engine_tide() then loads none.
    expect_iso_rows_are_the_engine(
        table, {c.scale, ORVADEL_FRAME_NEU, c.negative_list ? negative : ""}, 0.0, 0.0, 0.0);
  }
  // The whole day, in minutes, ends at its 24:00.
  const auto day =
      run({"series", "2029-12-31", "0", "0", "--scale", "utc", "--leap-seconds", negative, "-q"});
  ASSERT_EQ(day.status, 0) << day.err;
  EXPECT_EQ(lines_of(day.out).size(), 1u + rows);
  // Its labels: none in the missing second, a time rounded into it is the next day's 0h.
  struct point_case {
    const char* time;
    int status;
    const char* expected;  // in the output, or the message
  };
  // The nine nines of the last entry are whole nanoseconds and stay as written. With ten the value
  // rounds up to 23:59:59, which this day lacks, so the label becomes the next day's 0h.
  const point_case points[] = {
      {"2029-12-31T23:59:59", 2, "2029-12-31 ends with a negative leap second"},
      {"2029-12-31T23:59:59.5", 2, "it has no 23:59:59"},
      {"2029-12-31T23:59:60", 2, "does not end with a leap second"},
      {"2029-12-31T23:59:58.9999999999", 0, "\"time\": \"2030-01-01T00:00:00\""},
      {"2029-12-31T23:59:58.999999999", 0, "\"time\": \"2029-12-31T23:59:58.999999999\""},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.time);
    const auto r = run({"point", p.time, "0", "0", "--scale", "utc", "--format", "json",
                        "--leap-seconds", negative, "-q"});
    EXPECT_EQ(r.status, p.status) << r.err;
    // A refused time is looked for in the message on standard error, an accepted one in the JSON
    // on standard output.
    EXPECT_TRUE(contains(p.status == 0 ? r.out : r.err, p.expected)) << r.out << r.err;
  }
  std::remove(negative.c_str());
}

TEST(OrvadelLeapSeconds, AnExpiredTableWarnsOncePerRun) {
  // The fixture expires at 0h of 2017-12-28.
  const std::string list = data_dir + "/leap_2017.list";
  struct expiry_case {
    std::vector<std::string> args;
    bool warned;
    const char* why;
  };
  // The warning depends on the instants of the run, not on the day it is made: the first case ends
  // at 24:00 of 2017-12-26, before the expiry, and must stay silent.
  const expiry_case cases[] = {
      {{"series", "2017-12-26", "0", "0"}, false, "before the expiry"},
      {{"series", "--from", "2017-12-26", "--to", "2018-01-30", "0", "0", "--step", "1h"},
       true,
       "a span past it: one warning for all its instants"},
      {{"points", data_dir + "/stations.csv", "--at", "2018-01-01", "--at", "2019-01-01"},
       true,
       "many stations and instants"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "0.5", "--at", "2018-01-01"},
       true,
       "a grid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto args = c.args;
    args.insert(args.end(), {"--leap-seconds", list});
    const auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    if (c.warned) {
      EXPECT_TRUE(contains(r.err, "orvadel: warning: ")) << r.err;
      EXPECT_TRUE(contains(r.err, "2017-12-28")) << r.err;
      // One line break means one warning, however many instants, stations or pixels lie past the
      // expiry.
      EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    args.push_back("--quiet");
    const auto quiet = run(args);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    // --quiet takes away the message and nothing else: the rows are the same bytes.
    EXPECT_EQ(quiet.out, r.out);
  }
}

TEST(OrvadelLeapSeconds, ListsThatCannotBeUsed) {
  const std::string fifo = temp_path(".fifo");
  // Opening a FIFO for reading waits for a writer, so a tool that did not look at the kind of file
  // first would hang in this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The fixture list cut before its end, as a truncated copy is: its expiry line (line 6)
  // kept, its last entry and its #h line gone.  Taken, it would be 36 s for 37 s.
  std::string cut_text;
  // Only the last entry and the hash go; the expiry line stays. This differs from
  // leap_list_before_2017(), which drops the expiry as well and so makes a list that is accepted.
  for (const std::string& line : lines_of(slurp(data_dir + "/leap_2017.list"))) {
    if (!contains(line, "1 Jan 2017") && line.rfind("#h", 0) != 0) cut_text += line + "\n";
  }
  const std::string cut = temp_path(".list");
  spit(cut, cut_text);
  struct bad_case {
    std::string path;
    std::string message;
  };
  const bad_case cases[] = {
      {"/dev/zero", "'/dev/zero' is not a regular file"},
      {fifo, "is not a regular file"},
      {data_dir, "is not a regular file"},
      {data_dir + "/missing.list", "No such file or directory"},
      {data_dir + "/leap_malformed.list", "line 5: expected 'NTP_SECONDS TAI_MINUS_UTC"},
      {cut, "line 6: the list has an expiry line (#@) but no #h hash line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = run({"series", "2009-04-13", "0", "0", "--leap-seconds", c.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
  }
  unlink(fifo.c_str());
  std::remove(cut.c_str());
}

// ---- soundness under failure -------------------------------------------------------------

TEST(OrvadelFailures, AFullDiskIsAnError) {
  const std::vector<std::vector<std::string>> runs = {
      {"series", "2009-04-13", "1", "2"},  // small: fails at the final flush
      {"series", "--from", "2009-04-13", "--to", "2009-04-20", "1", "2", "--step", "30s"},
      {"point", "2009-04-13T00:00", "1", "2"},
      {"grid", "--bbox", "0", "0", "1", "1", "--spacing", "0.5", "--at", "2009-04-13"},
      {"--help"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    // The third argument takes the place of the temporary file, so the device itself is the
    // child's standard output.
    const auto r = run_env(args, {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "orvadel: cannot write standard output: No space left on device"))
        << r.err;
  }
}

TEST(OrvadelFailures, AClosedStandardOutputIsAnError) {
  // A file the run opens must not take the closed descriptor's number and receive the
  // output: the run fails and the plot is what it should be.
  const std::string plot = temp_path(".svg");
  const std::string err = temp_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts with descriptor 1 closed. POSIX hands out the lowest free number, so the
  // first file the tool opened would become its standard output unless it guards against this.
  posix_spawn_file_actions_addclose(&actions, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::vector<std::string> args = {"series", "2009-04-13", "1", "2", "--plot", plot};
  auto argv = argv_of(args);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(exit_status(status), 1);
  EXPECT_TRUE(contains(slurp(err), "cannot write standard output: Bad file descriptor"))
      << slurp(err);
  // The header of the rows must not turn up in the plot. A missing plot reads as an empty string
  // and passes, as the run has failed anyway.
  EXPECT_FALSE(contains(slurp(plot), "seconds,north_m"));
  std::remove(plot.c_str());
  unlink(err.c_str());
}

// The outputs are far longer than the 10000 bytes that are read, so the child is still writing
// when the pipe is closed. SIGPIPE has to end it, and the plot of an earlier run must stay, as a
// new one may replace it only after the run has succeeded.
TEST(OrvadelFailures, AClosedPipeEndsTheRunAndKeepsTheOldPlot) {
  const std::string plot = temp_path(".svg");
  spit(plot, "<svg>the plot of an earlier run</svg>\n");
  const std::vector<std::vector<std::string>> runs = {
      {"series", "--from", "2009-04-13", "--to", "2009-04-20", "1", "2", "--step", "30s", "--plot",
       plot},
      {"grid", "--bbox", "0", "0", "10", "10", "--spacing", "0.01", "--at", "2009-04-13"},
      {"points", data_dir + "/stations.csv", "--from", "2009-04-13", "--to", "2009-04-20", "--step",
       "1s"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    const auto r = run_into_closed_pipe(args, 10000);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    // A closed pipe is an ordinary end, as with head, so no message is expected.
    EXPECT_EQ(r.err, "");
    EXPECT_GE(r.out.size(), 10000u);
  }
  EXPECT_EQ(slurp(plot), "<svg>the plot of an earlier run</svg>\n");
  // The temporaries beside a target are named with a dot, the target's name, .partial- and a
  // further part. None may be left.
  const std::string partial = "." + plot.substr(plot.rfind('/') + 1) + ".partial-";
  EXPECT_TRUE(files_with(tmp_dir, partial).empty());
  // A full disk on stdout leaves it too.
  const auto full = run_env({"series", "2009-04-13", "1", "2", "--plot", plot}, {}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(slurp(plot), "<svg>the plot of an earlier run</svg>\n");
  std::remove(plot.c_str());
}

// The signal has to arrive while the file is being written. The test therefore waits for a
// temporary to appear beside the target and sends the signal then; the earlier file must survive,
// the temporaries must go, and the program must end by the signal.
TEST(OrvadelFailures, AnInterruptedGridLeavesTheOldFile) {
  // A GeoTIFF while it is written; a COG once GDAL writes its overviews beside it, after
  // the grid was written to a temporary of its own.
  struct interrupt_case {
    int sig;
    std::vector<std::string> grid;
    std::string under_way;  // a file beside the target that shows the run is under way
  };
  // 120 degrees at 0.02 are 6000 pixels a side, enough work that the run is not over before the
  // signal arrives.
  const std::vector<std::string> large = {"--bbox", "-60", "0", "60", "120", "--spacing", "0.02"};
  const std::vector<std::string> cog = {"--bbox",    "-20",  "0",    "20", "40",
                                        "--spacing", "0.02", "--of", "COG"};
  const interrupt_case cases[] = {
      {SIGINT, large, ".partial-"}, {SIGTERM, large, ".partial-"}, {SIGINT, cog, ".ovr.tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    SCOPED_TRACE(c.under_way);
    const std::string out = temp_path(".tif");
    spit(out, "an earlier grid");
    const std::string base = out.substr(out.rfind('/') + 1);
    auto argv_s = std::vector<std::string>{"grid"};
    argv_s.insert(argv_s.end(), c.grid.begin(), c.grid.end());
    argv_s.insert(argv_s.end(), {"--at", "2009-04-13", "-o", out});
    // argv points into argv_s, which therefore stays in scope until the child has been started.
    auto argv = argv_of(argv_s);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Once that file exists the run is under way; then it is interrupted.
    int status = 0;
    bool ended = false;
    // The temporaries carry the target's name, so files of other tests in the same directory do
    // not match. For the COG the name must also show the later stage, .ovr.tmp.
    const auto under_way = [&] {
      for (const std::string& f : files_with(tmp_dir, "." + base + ".partial-")) {
        if (contains(f, c.under_way)) return true;
      }
      return false;
    };
    // Looks every millisecond. The waitpid with WNOHANG sees a child that has already ended;
    // without it a run that was too quick or had failed would leave the loop turning for ever.
    while (!under_way()) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      usleep(1000);
    }
    ASSERT_FALSE(ended) << "the run ended before it could be interrupted";
    kill(pid, c.sig);
    waitpid(pid, &status, 0);
    // The status must show death by the signal itself and not an exit with some number, so that a
    // calling shell can tell an interruption.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig);
    EXPECT_EQ(slurp(out), "an earlier grid");
    EXPECT_TRUE(files_with(tmp_dir, "." + base + ".partial-").empty());
    std::remove(out.c_str());
  }
}

// The checks are made before the target is touched. The last case has a good -o and a bad time,
// and the existing file still has to hold its old text.
TEST(OrvadelFailures, OutputsThatAreNotFiles) {
  const std::string existing = temp_path(".tif");
  spit(existing, "an earlier grid");
  struct bad_case {
    std::vector<std::string> args;
    std::string message;
  };
  const bad_case cases[] = {
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "-o",
        "/dev/full"},
       "-o '/dev/full' is not a regular file"},
      {{"series", "2009-04-13", "0", "0", "--plot", "/dev/null"}, "is not a regular file"},
      {{"series", "2009-04-13", "0", "0", "--plot", tmp_dir + "/no/such/dir/plot.svg"},
       "does not exist"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "-o",
        tmp_dir + "/grid.png"},
       "must end in .tif (GeoTIFF) or .nc (netCDF)"},
      // Bad input after -o is named: the existing file is untouched.
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13T25:00", "-o",
        existing},
       "the hour must be 00 to 23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
  }
  EXPECT_EQ(slurp(existing), "an earlier grid");
  // No temporary was begun beside the existing file either.
  EXPECT_TRUE(
      files_with(tmp_dir, "." + existing.substr(existing.rfind('/') + 1) + ".partial-").empty());
  std::remove(existing.c_str());
}

// ---- bad input --------------------------------------------------------------------------

TEST(OrvadelErrors, BadInputExitsWithStatus2AndAMessage) {
  struct bad_case {
    std::vector<std::string> args;
    std::string message;
    const char* why;
  };
  // The entries are parts of the messages. The two with an offset show that the limits of the
  // years apply after the conversion to UTC: 00:30 at +01:00 on the first day falls before 1972,
  // and 23:30 at -01:00 on the last falls after 2099.
  const bad_case cases[] = {
      {{"point", "2009-04-13T12:00", "1", "2", "--height", "1e308"},
       "--height '1e308' is outside [-12000, 100000] metres",
       "an absurd height"},
      {{"series", "2009-04-13", "1", "2", "--height", "-12001"},
       "outside [-12000, 100000]",
       "below the deepest trench"},
      {{"series", "2009-04-13", "90.5", "0"}, "latitude '90.5' is outside [-90, 90]", "latitude"},
      {{"series", "2009-04-13", "nan", "0"}, "latitude 'nan' is not a finite number", "NaN"},
      {{"series", "2009-04-13", "45", "inf"}, "longitude 'inf' is not a finite number", "inf"},
      {{"series", "2009-04-13", "45", "1e400"},
       "longitude '1e400' is not a finite number",
       "overflow"},
      {{"series", "2015-02-30", "0", "0"},
       "'2015-02-30': February 2015 has 28 days",
       "impossible day"},
      {{"series", "1971-12-31", "0", "0"}, "outside the years 1972 to 2099", "too early"},
      {{"point", "2016-12-30T23:59:60", "0", "0", "--scale", "utc"},
       "2016-12-30 does not end with a leap second",
       "a leap second on a day without one"},
      {{"series", "1972-01-01", "0", "0", "--scale", "tt", "--step", "1h"},
       "DATE '1972-01-01' is 1972-01-01T00:00:00 TT, before 1972-01-01T00:00:00 UTC",
       "before UTC begins, named by its time"},
      {{"point", "1972-01-01T00:30+01:00", "0", "0"},
       "'1972-01-01T00:30+01:00' is 1971-12-31T23:30:00 UTC, before 1972-01-01T00:00:00 UTC",
       "a zone's offset before 1972"},
      {{"points", data_dir + "/stations.csv", "--at", "2099-12-31T23:30-01:00"},
       "--at '2099-12-31T23:30-01:00' is 2100-01-01T00:30:00 UTC, after 2099-12-31T24:00",
       "a zone's offset after 2099"},
      {{"point", "2026-11-17T13:50:23Z", "0", "0", "--scale", "gps"},
       "carries a time zone, which only the UTC scale takes (the scale is GPS): give --scale "
       "utc",
       "a zone on another scale"},
      {{"point", "2016-12-31T23:59:60", "0", "0"},
       "a 60th second exists only on the UTC scale): give --scale utc",
       "a leap second's label on GPS"},
      {{"series", "2009-04-13", "0", "0", "--step", "30"},
       "--step '30': give a unit: 30s or 30min",
       "a bare step"},
      {{"series", "2009-04-13", "0", "0", "--step", "0s"},
       "--step '0s' must lie between",
       "no step"},
      {{"series", "2009-04-13", "0", "0", "--step", "5m"},
       "the unit must be s, min, h or d",
       "unknown unit"},
      {{"series", "2009-04-13", "0", "0", "--scale", "tcg"},
       "--scale 'tcg' is not one of",
       "scale"},
      {{"series", "2009-04-13", "0", "0", "--frame", "enu"},
       "--frame 'enu' is not one of neu, xyz",
       "frame"},
      {{"series", "2009-04-13", "0", "0", "--ephemeris", "Precise"},
       "--ephemeris 'Precise' is not one of series, precise",
       "ephemeris"},
      {{"points", "/nonexistent.csv", "--at", "2009-04-13", "--ephemeris", "jpl"},
       "--ephemeris 'jpl' is not one of series, precise",
       "ephemeris of points, before the file"},
      {{"point", "2009-04-13T12:00", "1", "2", "--ephemeris", "precise", "--dut1", "1"},
       "--dut1 '1' is outside (-0.9, 0.9) seconds",
       "a whole second of UT1 - UTC"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "--dut1",
        "-0.9"},
       "--dut1 '-0.9' is outside (-0.9, 0.9) seconds",
       "dut1 at its limit, with the series ephemeris too"},
      {{"series", "2009-04-13", "0", "0", "--ephemeris", "precise", "--dut1", "nan"},
       "--dut1 'nan' is not a finite number",
       "NaN dut1"},
      {{"series", "2009-04-13", "0", "0", "--dut1", "0.3s"},
       "--dut1 '0.3s' is not a number",
       "dut1 with a unit"},
      {{"series", "2009-04-13", "0", "0", "--format", "xml"},
       "--format 'xml' is not one of",
       "format"},
      {{"series", "--from", "2009-04-14", "--to", "2009-04-12", "0", "0"},
       "comes before --from",
       "backwards"},
      {{"series", "--from", "2009-04-13", "0", "0"}, "--from requires --to", "no --to"},
      {{"series", "--from", "2009-04-13", "--to", "2009-04-14", "2009-04-13", "0", "0"},
       "with --from and --to, give LAT LON (no DATE)",
       "date and span"},
      {{"grid", "--at", "2009-04-13"}, "give the grid", "no grid"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--at", "2009-04-13"},
       "--bbox requires --spacing",
       "no spacing"},
      {{"grid", "--bbox", "1", "0", "0", "1", "--spacing", "1", "--at", "2009-04-13"},
       "SOUTH must lie below NORTH",
       "upside down"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1"}, "--at is required", "no at"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "--los", "95",
        "0"},
       "--los INCIDENCE '95' must lie in [0, 90)",
       "incidence"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "--los",
        data_dir + "/leap_2017.list", data_dir + "/stations.csv"},
       "needs --like RASTER",
       "rasters without --like"},
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-04-13", "--los",
        "a.tif", "b.tif"},
       "--los INCIDENCE 'a.tif' is not a number (no file has that name, so it was read as a "
       "number)",
       "neither a file nor a number"},
      {{"grid", "--like", data_dir + "/leap_2017.list", "--at", "2009-04-13"},
       "cannot open it as a raster",
       "not a raster"},
      {{"series", "2009-04-13", "0", "0", std::string("\x1b[31mred\n", 9)},
       "the value '\\x1b[31mred\\x0a' is one too many",
       "input quoted escaped"},
      {{"series", "2009-04-13", "0", std::string(500, '9') + "x"},
       "longitude '9999999999999999999999999999999999999999'... is not a number",
       "long input cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");  // nothing half-written, never a NaN
    EXPECT_TRUE(contains(r.err, "orvadel: ")) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.err, "MJD")) << r.err;  // dates and times, not day numbers
    // Input with a line break of its own must not break the message, so there is exactly one
    // break, at the end.
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
  }
}

// A minus sign in front of a digit or a point begins a number, and a double minus begins an
// option. The accepted lines use negative coordinates and heights; the refused ones have options
// in the wrong place or without their value.
TEST(OrvadelErrors, NegativePositionalsAndMisplacedOptions) {
  const auto negative = run({"series", "2009-04-13", "-0.5", "-0.5", "--step", "6h"});
  ASSERT_EQ(negative.status, 0) << negative.err;
  const csv table = parse_csv(negative.out);
  // Steps of 6 h over a day with both ends: 0, 6, 12, 18 and 24 h.
  ASSERT_EQ(table.rows.size(), 5u);
  expect_iso_rows_are_the_engine(table, {}, -0.5, -0.5, 0.0);
  EXPECT_EQ(run({"point", "2009-04-13T00:00", "-33.9", "-75", "--height", "-10"}).status, 0);

  struct misplaced {
    std::vector<std::string> args;
    std::string message;
  };
  const misplaced cases[] = {
      {{"--step", "5", "series", "2009-04-13", "0", "0"}, "--step goes after the command"},
      {{"series", "2009-04-13", "0", "0", "--at", "2009-04-13"},
       "--at is not an option of 'orvadel series' (it is one of points, grid, eop)"},
      {{"point", "2009-04-13T00:00", "0", "0", "--step", "1h"},
       "--step is not an option of 'orvadel point'"},
      {{"series", "2009-04-13", "0", "0", "--step"}, "--step needs a value (DURATION)"},
      {{"series", "2009-04-13", "0", "--height"}, "--height needs a value"},
      {{"series", "2009-04-13", "0", "0", "--plot", ""},
       "--plot needs a value (FILE.svg), not an empty one"},
      {{"series", "2009-04-13", "0", "0", "--leap-seconds="},
       "--leap-seconds needs a value (FILE), not an empty one"},
      {{"series", "2009-04-13", "0", "0", "--colour"},
       "unknown option '--colour' for 'orvadel series'"},
      {{"series", "2009-04-13", "0"}, "LON is required"},
      {{"series", "2009-04-13", "0", "0", "0"}, "the value '0' is one too many"},
      {{"grid", "--bbox", "0", "0", "1", "--spacing", "1"},
       "--bbox needs 4 values: SOUTH WEST NORTH EAST, not the option '--spacing'"},
      {{"orbit"}, "unknown command 'orbit'"},
      {{}, "a command is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.err, "At Most")) << r.err;
  }
}

// The texts are not compared whole: the help may be reworded, but it has to name these options and
// conventions.
TEST(OrvadelErrors, HelpAndVersion) {
  const auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(contains(version.out, "orvadel ")) << version.out;
  struct help_case {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  };
  const help_case cases[] = {
      {{"--help"}, {"Usage: orvadel", "series", "points", "grid", "[-12000, 100000]"}},
      {{"series", "--help"},
       {"--step DURATION", "--leap-seconds FILE", "ORVADEL_LEAP_SECONDS",
        "--ephemeris series|precise", "--dut1 SECONDS"}},
      {{"point", "-h"}, {"--scale gps|utc|tai|tt"}},
      {{"help", "points"}, {"name,", "lat", "--at TIME", "--ephemeris", "UT1 - UTC"}},
      {{"grid", "--help"},
       {"positive toward the satellite", "from the vertical", "clockwise from north",
        "right-looking", "-o FILE.tif", "CF conventions", "--dut1 SECONDS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 0);
    // The help is broken into lines to fit: a phrase may run over a line break.
    std::string text;
    // Turns a line break and the spaces of indentation after it into a single space, so "from
    // the\n    vertical" is found as "from the vertical".
    for (std::size_t i = 0; i < r.out.size(); ++i) {
      if (r.out[i] != '\n') {
        text += r.out[i];
        continue;
      }
      while (i + 1 < r.out.size() && r.out[i + 1] == ' ') ++i;
      text += ' ';
    }
    for (const std::string& m : c.mentions) EXPECT_TRUE(contains(text, m)) << m;
  }
}

// ---- the progress bar -------------------------------------------------------------------

TEST(OrvadelProgress, ABarOnATerminalForLongWorkOnly) {
  const std::string out = temp_path(".tif");
  // Five million pixels, the least work that shows a bar; one band of them.
  const std::vector<std::string> big = {"grid",  "--bbox",    "0",    "0",    "20",
                                        "25",    "--spacing", "0.01", "--at", "2009-04-13",
                                        "--los", "30",        "0",    "-o",   out};
  // 20 by 25 degrees at 0.01 make 2000 rows of 2500 pixels; --los leaves one band instead of
  // three, which keeps the file small.
  const auto tty = run_on_terminal(big);
  ASSERT_EQ(tty.status, 0) << tty.err;
  EXPECT_TRUE(contains(tty.err, "2000/2000 rows")) << tty.err;
  EXPECT_TRUE(contains(tty.err, "100%")) << tty.err;
  EXPECT_TRUE(contains(tty.err, "\033[K")) << tty.err;  // erased at the end
  const auto piped = run(big);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  std::remove(out.c_str());
  const auto small = run_on_terminal({"series", "2009-04-13", "0", "0"});
  ASSERT_EQ(small.status, 0);
  EXPECT_EQ(small.err, "");
  // The terminal changes nothing in the rows, which go to a file in both runs.
  EXPECT_EQ(small.out, run({"series", "2009-04-13", "0", "0"}).out);
}

// ---- ocean loading ----------------------------------------------------------------------

const std::string onsala_blq = ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25.blq";

// The published case: ocean loading alone, hourly from 2009-06-25 0h UTC, within the
// rounding of its print (up, south, west to 1 um); with --blq alone the solid tide and
// ocean loading, each element their sum.
TEST(OrvadelOcean, SeriesAgreesWithThePublishedCase) {
  // This is the line shared by the runs; the station's position and the UTC scale belong to the
  // published case.
  const std::vector<std::string> base = {"series",  "2009-06-25", "57.3958", "11.9264",
                                         "--scale", "utc",        "--step",  "1h"};
  // A local function that hides with() of the top of the file: it adds the options to base, runs
  // the line and returns the parsed rows. A failed run is recorded, and the checks of the number
  // of rows then stop the test.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = base;
    a.insert(a.end(), more.begin(), more.end());
    const auto r = run(a);
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_csv(r.out);
  };
  const csv ocean = with({"--blq", onsala_blq, "--components", "ocean"});
  const csv solid = with({});
  const csv both = with({"--blq", onsala_blq});
  const csv listed = with({"--blq", onsala_blq, "--components", "ocean,solid"});
  ASSERT_EQ(ocean.rows.size(), 25u);
  std::vector<std::array<double, 3>> e;
  for (const std::string& line :
       lines_of(slurp(ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25_expected.txt"))) {
    std::array<double, 3> v;
    // Lines that are empty or begin with # are skipped, and so is a line that does not give three
    // numbers.
    if (!line.empty() && line[0] != '#' &&
        std::sscanf(line.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
      e.push_back(v);
  }
  ASSERT_EQ(e.size(), 24u);
  // The printed case has up, south and west; the tool has north, east and up. So north is compared
  // with minus the second column, east with minus the third and up with the first. Half a
  // micrometre is the rounding of the print. The tool's 25th row, at 24:00, has no counterpart.
  for (std::size_t k = 0; k < 24; ++k) {
    EXPECT_NEAR(number(ocean.rows[k][1]), -e[k][1], 0.5e-6) << k;
    EXPECT_NEAR(number(ocean.rows[k][2]), -e[k][2], 0.5e-6) << k;
    EXPECT_NEAR(number(ocean.rows[k][3]), e[k][0], 0.5e-6) << k;
  }
  for (std::size_t k = 0; k < 25; ++k) {
    for (std::size_t c = 1; c <= 3; ++c) {
      // The sum of the two separate runs has to be the combined run to the bit, so adding the
      // loading must not disturb the solid tide.
      EXPECT_SAME_DOUBLE(number(both.rows[k][c]),
                         number(solid.rows[k][c]) + number(ocean.rows[k][c]));
      // The order in which the components are listed makes no difference, down to the text.
      EXPECT_EQ(listed.rows[k][c], both.rows[k][c]);
    }
  }
  const auto json =
      run({"series", "2009-06-25", "57.3958", "11.9264", "--blq", onsala_blq, "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(
      contains(json.out, "\"components\": \"solid,ocean\",\n  \"blq\": \"" + onsala_blq + "\""))
      << json.out.substr(0, 400);
  EXPECT_TRUE(contains(run({"series", "2009-06-25", "0", "0", "--format", "json"}).out,
                       "\"components\": \"solid\""));
  // A table's title names what its numbers are.
  struct titled {
    std::vector<std::string> args;
    const char* title;
  };
  for (const titled& t :
       {titled{{"series", "2009-06-25", "57.3958", "11.9264"}, "# solid Earth tide at "},
        titled{{"series", "2009-06-25", "57.3958", "11.9264", "--blq", onsala_blq},
               "# solid Earth tide + ocean loading at "},
        titled{{"point", "2009-06-25T03:00", "57.3958", "11.9264", "--blq", onsala_blq,
                "--components", "ocean"},
               "# ocean loading at "}}) {
    std::vector<std::string> args = t.args;
    args.insert(args.end(), {"--format", "table"});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 finds the title at the very beginning or not at all.
    EXPECT_EQ(r.out.rfind(t.title, 0), 0u) << r.out.substr(0, 200);
  }
}

// Stations matched by name, trimmed and in any case; a station missing from the file is
// an error naming it unless ocean loading is left out; a BLQ position far from the
// station's is warned about, naming both.
TEST(OrvadelOcean, PointsMatchStationsByName) {
  const std::string two = temp_path(".blq");
  const std::string text = slurp(onsala_blq);
  // The fixture's block is repeated under a second name, so both stations have the same
  // coefficients. The position inside the block stays that of the first, which puts it 0.2042
  // degrees of latitude from the second station, about 22.7 km.
  std::string far = text;
  far.replace(far.find("ONSALA"), 6, "FAR");
  spit(two, text + far);
  const std::string file =
      stations_file("name,lat,lon\nonsala,57.3958,11.9264\nFAR,57.6,11.9264\n");
  const auto r = run({"points", file, "--at", "2009-06-25T03:00", "--scale", "utc", "--blq", two,
                      "--components", "ocean"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of standard error is compared: one warning for the distant station and none for the
  // one written in lower case, which was matched all the same.
  EXPECT_EQ(r.err,
            "orvadel: warning: station 'FAR' at lat 57.6, lon 11.9264 lies 22.7 km from the "
            "position of its BLQ block, lat 57.3958, lon 11.9264\n");
  const csv t = parse_csv(r.out);
  ASSERT_EQ(t.rows.size(), 2u);
  // The same coefficients: the same numbers in the local frame.
  for (std::size_t c = 2; c <= 4; ++c) EXPECT_EQ(t.rows[0][c], t.rows[1][c]);
  const auto point = run({"point", "2009-06-25T03:00", "57.3958", "11.9264", "--scale", "utc",
                          "--blq", two, "--station", "onsala", "--components", "ocean"});
  ASSERT_EQ(point.status, 0) << point.err;
  // point has no label columns and points has two, so north is field 0 in one and field 2 in the
  // other.
  EXPECT_EQ(parse_csv(point.out).rows[0][0], t.rows[0][2]);

  const std::string more = stations_file("name,lat,lon\nonsala,57.3958,11.9264\nBRST,48.38,-4.5\n");
  // The second station is missing from the file. The first one could be computed, yet nothing is
  // printed.
  const auto missing = run({"points", more, "--at", "2009-06-25T03:00", "--blq", onsala_blq});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(contains(missing.err, "station 'BRST' is not in the BLQ file")) << missing.err;
  EXPECT_EQ(missing.out, "");
  const auto solid = run(
      {"points", more, "--at", "2009-06-25T03:00", "--blq", onsala_blq, "--components", "solid"});
  EXPECT_EQ(solid.status, 0) << solid.err;
  // With the solid tide alone the coefficients are not needed, so the missing station is no error
  // and the output is that of a run without --blq.
  EXPECT_EQ(solid.out, run({"points", more, "--at", "2009-06-25T03:00"}).out);
}

// A component that needs a file is refused when the file is not given, and a name that is unknown
// or given twice is refused by itself.
TEST(OrvadelOcean, Refusals) {
  struct refusal {
    std::vector<std::string> args;
    const char* says;
  };
  const refusal cases[] = {
      {{"grid", "--bbox", "0", "0", "1", "1", "--spacing", "1", "--at", "2009-06-25T00:00", "--blq",
        onsala_blq},
       "grid: ocean loading over a grid needs a global ocean-tide loading model"},
      {{"series", "2009-06-25", "0", "0", "--components", "ocean"},
       "asks for ocean loading: --blq FILE gives the stations' coefficients"},
      {{"series", "2009-06-25", "0", "0", "--components", "solid,tides"},
       "'tides' is not one of solid, ocean, pole"},
      {{"series", "2009-06-25", "0", "0", "--components", "solid,solid"}, "names solid twice"},
      {{"series", "2009-06-25", "0", "0", "--components", "solid,pole"},
       "asks for the pole tide: --eop FILE"},
      {{"series", "2009-06-25", "0", "0", "--blq", "/nonexistent.blq"}, "--blq: BLQ file"},
      {{"series", "2009-06-25", "0", "0", "--blq", onsala_blq, "--station", "WTZR"},
       "station 'WTZR' is not in the BLQ file"},
  };
  for (const refusal& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// ---- Earth orientation (orvadel eop) ----------------------------------------------------

const std::string c04_excerpt = ORVADEL_EOP_TEST_DATA "/eopc04_14_excerpt";
const std::string finals_excerpt = ORVADEL_EOP_TEST_DATA "/finals2000A_excerpt";

struct eop_at {
  // Pole coordinates in arcseconds, the two differences in seconds, and whether a predicted day
  // took part.
  double x_p, y_p, ut1_utc, gps_utc;
  bool predicted;
};

// The engine's values at one instant, through the default leap-second table as the tool
// takes it.
eop_at engine_eop(const std::string& file, orvadel_scale scale, std::int32_t mjd, double seconds) {
  // Two tables are made here, the leap seconds first because loading the Earth orientation takes
  // them. They are freed in the opposite order at the end, after the last call that uses either.
  orvadel_leap_table* leaps = nullptr;
  orvadel_report report{};
  EXPECT_EQ(orvadel_leap_table_default(&leaps, &report), ORVADEL_OK) << report.message;
  orvadel_eop_table* table = nullptr;
  EXPECT_EQ(orvadel_eop_table_load(file.c_str(), leaps, &table, &report), ORVADEL_OK)
      << report.message;
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = scale;
  o.leap_table = leaps;
  const orvadel_instants t{1, &mjd, &seconds, 0, 0.0, 0.0};
  eop_at v{};
  EXPECT_EQ(orvadel_eop_values(&o, table, &t, &v.x_p, &v.y_p, &v.ut1_utc, 1, &report), ORVADEL_OK)
      << report.message;
  // The engine reports predicted days as a bit among its warnings. It is read before the report is
  // passed to the next call, which may write it again.
  v.predicted = (report.warnings & ORVADEL_WARNING_EOP_PREDICTED) != 0;
  EXPECT_EQ(orvadel_gps_minus_utc(&o, &t, &v.gps_utc, 1, &report), ORVADEL_OK);
  orvadel_eop_table_free(table);
  orvadel_leap_table_free(leaps);
  return v;
}

// Every value as the engine gives it, bit for bit, on either side of and within the leap
// second that ends 2016, and across a finals2000A file's last observed days; UT1 - TAI
// goes on smoothly where UT1 - UTC steps by the leap second.
TEST(OrvadelEop, ValuesAreTheEnginesBits) {
  // file refers to one of the two strings at namespace scope and copies nothing. at and instants
  // belong together by index: the same instants as text for the tool and as day and seconds for
  // the engine.
  struct case_ {
    const std::string& file;
    const char* scale;
    orvadel_scale engine_scale;
    std::vector<std::string> at;
    std::vector<std::pair<std::int32_t, double>> instants;
  };
  // The first case steps through the end of 2016: second 86400 is the beginning of the leap second
  // and 86400.5 its middle, both still of day 57753. The GPS case asks for the first moment of
  // 2017 in UTC, which is 18 s past 0h GPS.
  const case_ cases[] = {
      {c04_excerpt,
       "utc",
       ORVADEL_SCALE_UTC,
       {"2016-12-31T12:00", "2016-12-31T23:59:59.5", "2016-12-31T23:59:60", "2016-12-31T23:59:60.5",
        "2017-01-01", "2017-01-01T06:00:00.25"},
       {{57753, 43200.0},
        {57753, 86399.5},
        {57753, 86400.0},
        {57753, 86400.5},
        {57754, 0.0},
        {57754, 21600.25}}},
      {c04_excerpt, "gps", ORVADEL_SCALE_GPS, {"2017-01-01T00:00:18"}, {{57754, 18.0}}},
      {finals_excerpt,
       "tt",
       ORVADEL_SCALE_TT,
       {"2016-04-24T12:00", "2016-04-30T03:00"},
       {{57502, 43200.0}, {57508, 10800.0}}},
  };
  for (const case_& c : cases) {
    std::vector<std::string> args = {"eop", c.file, "--scale", c.scale};
    for (const std::string& t : c.at) args.insert(args.end(), {"--at", t});
    const auto r = run(with(args, {"--quiet"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const csv out = parse_csv(r.out);
    EXPECT_EQ(out.header, "time,x_p_arcsec,y_p_arcsec,ut1_utc_s,ut1_tai_s,predicted");
    ASSERT_EQ(out.rows.size(), c.at.size());
    double previous_tai = std::nan("");
    for (std::size_t k = 0; k < c.at.size(); ++k) {
      const auto& row = out.rows[k];
      ASSERT_EQ(row.size(), 6u) << r.out;
      const eop_at e =
          engine_eop(c.file, c.engine_scale, c.instants[k].first, c.instants[k].second);
      EXPECT_SAME_DOUBLE(number(row[1]), e.x_p) << c.at[k];
      EXPECT_SAME_DOUBLE(number(row[2]), e.y_p) << c.at[k];
      EXPECT_SAME_DOUBLE(number(row[3]), e.ut1_utc) << c.at[k];
      // GPS - UTC + 19 is TAI - UTC, so this is UT1 - TAI. The bits are compared, so the
      // operations stand in the order that the tool's result has to match.
      EXPECT_SAME_DOUBLE(number(row[4]), e.ut1_utc - (e.gps_utc + 19.0)) << c.at[k];
      EXPECT_EQ(row[5], e.predicted ? "1" : "0") << c.at[k];
      // UT1 - TAI drifts by about a millisecond a day: a step means a leap second slipped.
      if (k > 0 && c.engine_scale == ORVADEL_SCALE_UTC) {
        // The limit is far below the leap second, so a second counted on one side alone would
        // stand out. The rows of the UTC case span less than a day.
        EXPECT_LT(std::fabs(number(row[4]) - previous_tai), 1e-3) << c.at[k];
      }
      previous_tai = number(row[4]);
    }
  }
  // The leap second is in UT1 - UTC, not in UT1 - TAI.
  const csv edge = parse_csv(run({"eop", c04_excerpt, "--scale", "utc", "--at",
                                  "2016-12-31T23:59:59", "--at", "2017-01-01"})
                                 .out);
  ASSERT_EQ(edge.rows.size(), 2u);
  // UT1 runs on while UTC is set back by a second, so the difference rises by one across the
  // midnight; the rest is a drift of microseconds in a second.
  EXPECT_NEAR(number(edge.rows[1][3]) - number(edge.rows[0][3]), 1.0, 1e-5);
}

// A range gives the instants --at gives, in every format: CSV and JSON exactly, the table
// in mas and ms; -o writes what standard output would have shown.
TEST(OrvadelEop, RangesFormatsAndFiles) {
  const std::vector<std::string> range = {"eop",    c04_excerpt,  "--scale", "utc",
                                          "--from", "2016-12-31", "--to",    "2017-01-01T12:00",
                                          "--step", "6h"};
  const auto r = run(range);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto at =
      run({"eop", c04_excerpt, "--scale", "utc", "--at", "2016-12-31", "--at", "2016-12-31T06:00",
           "--at", "2016-12-31T12:00", "--at", "2016-12-31T18:00", "--at", "2017-01-01", "--at",
           "2017-01-01T06:00", "--at", "2017-01-01T12:00"});
  EXPECT_EQ(r.out, at.out);
  const csv out = parse_csv(r.out);
  // 36 hours in steps of 6 h with both ends make 7 rows, and the fifth is 0h of 2017: the leap
  // second in between does not shift the labels off the full hours.
  ASSERT_EQ(out.rows.size(), 7u);
  EXPECT_EQ(out.rows[4][0], "2017-01-01T00:00:00");
  // Whole days by default: 0h of each day through the 24:00 of a bare --to.
  EXPECT_EQ(parse_csv(run({"eop", c04_excerpt, "--from", "2017-01-01", "--to", "2017-01-03"}).out)
                .rows.size(),
            4u);

  const auto json = run(with(range, {"--format", "json"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["eop_file"], c04_excerpt);
  EXPECT_EQ(j["eop_format"], "EOP 14 C04");
  EXPECT_EQ(j["first_day"], "2016-12-22");
  EXPECT_EQ(j["last_day"], "2017-01-09");
  // This file holds observed days, so there is no first predicted one and the key is present with
  // null.
  EXPECT_TRUE(j["first_predicted_day"].is_null());
  EXPECT_EQ(j["time_scale"], "UTC");
  ASSERT_EQ(j["samples"].size(), 7u);
  for (std::size_t k = 0; k < 7; ++k) {
    const auto& s = j["samples"][k];
    EXPECT_EQ(s["time"], out.rows[k][0]);
    EXPECT_SAME_DOUBLE(s["x_p_arcsec"].get<double>(), number(out.rows[k][1]));
    EXPECT_SAME_DOUBLE(s["ut1_utc_s"].get<double>(), number(out.rows[k][3]));
    EXPECT_SAME_DOUBLE(s["ut1_tai_s"].get<double>(), number(out.rows[k][4]));
    EXPECT_EQ(s["predicted"], false);
  }

  const auto table = run(with(range, {"--format", "table"}));
  ASSERT_EQ(table.status, 0) << table.err;
  const auto lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 10u) << table.out;
  EXPECT_EQ(lines[0], "# Earth orientation from " + c04_excerpt +
                          " (EOP 14 C04), 2016-12-22 through 2017-01-09 at 0h UTC");
  EXPECT_EQ(lines[7].substr(0, 19), "2017-01-01T00:00:00");
  double x_mas = 0, y_mas = 0, dut_ms = 0, tai_ms = 0;
  // The label takes 19 characters; the numbers after it are the pole in milliarcseconds and the
  // two differences in milliseconds. The tolerances are half of the last printed decimal.
  ASSERT_EQ(std::sscanf(lines[7].c_str() + 19, "%lf %lf %lf %lf", &x_mas, &y_mas, &dut_ms, &tai_ms),
            4);
  EXPECT_NEAR(x_mas, 80.406, 5e-4);  // the file's day, 0.080406"
  EXPECT_NEAR(dut_ms, 591.2977, 5e-5);

  const std::string file = temp_path(".csv");
  // The target exists beforehand, so the check below also shows that the old text is replaced and
  // not added to.
  spit(file, "older\n");
  const auto written = run(with(range, {"-o", file}));
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(slurp(file), r.out);
  // A refused run leaves the file as it was.
  EXPECT_EQ(run({"eop", c04_excerpt, "--at", "2020-01-01", "-o", file}).status, 2);
  EXPECT_EQ(slurp(file), r.out);
  // Only this file's partials: other tests write beside it at the same time.
  EXPECT_TRUE(files_with(tmp_dir, "." + file.substr(file.rfind('/') + 1) + ".partial-").empty());
  unlink(file.c_str());
}

// An instant that takes predicted days is flagged in its row and warned about once on
// standard error, unless --quiet; observed instants get neither.
TEST(OrvadelEop, PredictedInstantsAreFlaggedAndWarned) {
  const auto observed = run({"eop", finals_excerpt, "--scale", "utc", "--at", "2016-04-24"});
  ASSERT_EQ(observed.status, 0) << observed.err;
  EXPECT_EQ(observed.err, "");
  EXPECT_EQ(parse_csv(observed.out).rows.at(0).at(5), "0");

  const auto predicted = run({"eop", finals_excerpt, "--scale", "utc", "--from", "2016-04-26",
                              "--to", "2016-05-02", "--step", "1d"});
  ASSERT_EQ(predicted.status, 0) << predicted.err;
  EXPECT_EQ(predicted.err,
            "orvadel: warning: Earth orientation interpolated from predicted days of " +
                finals_excerpt +
                " (P flags, from 2016-04-29 on), which later observations will change (--quiet "
                "to silence)\n");
  const csv out = parse_csv(predicted.out);
  ASSERT_EQ(out.rows.size(), 8u);  // 0h of each day through the 24:00 of the bare --to
  // Four-point interpolation: from 0h of the second day before the first predicted one
  // on, the predicted day is among the four.
  const char* const flags[8] = {"0", "1", "1", "1", "1", "1", "1", "1"};
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(out.rows[k][5], flags[k]) << out.rows[k][0];
  const auto quiet = run({"eop", finals_excerpt, "--scale", "utc", "--at", "2016-05-01", "-q"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  const auto table = run({"eop", finals_excerpt, "--at", "2016-05-01", "--format", "table", "-q"});
  EXPECT_TRUE(contains(lines_of(table.out).at(0), "; predicted from 2016-04-29")) << table.out;
  EXPECT_EQ(lines_of(table.out).at(3).substr(lines_of(table.out).at(3).size() - 3), "  P");
  // The tide commands say the same of the pole tide they compute from such days.
  const auto pole = run({"point", "2016-05-01T00:00", "57.4", "11.9", "--eop", finals_excerpt,
                         "--components", "pole"});
  EXPECT_EQ(pole.status, 0) << pole.err;
  EXPECT_TRUE(contains(pole.err, "warning: Earth orientation interpolated from predicted days"))
      << pole.err;
}

// What cannot be computed is refused with status 2, nothing on standard output, and a
// message that says why: an instant outside the span (naming it and the span), and
// every fault of the file (its line and column, a gap, days out of order, a file that is
// not a regular one, too large, or missing).
TEST(OrvadelEop, Refusals) {
  const std::string text = slurp(c04_excerpt);
  std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 33u);  // a header of 14 lines, then 19 days
  // Joins lines into a new file with a break after each, so a case can change a copy of the
  // fixture's lines and write it out.
  const auto file_of = [&](std::vector<std::string> l) {
    std::string t;
    for (const std::string& s : l) t += s + "\n";
    const std::string path = temp_path(".eop");
    spit(path, t);
    return path;
  };
  std::vector<std::string> corrupt = lines, gap = lines, repeat = lines;
  corrupt[20][29] = 'x';  // in the x_p field of line 21
  gap.erase(gap.begin() + 20);
  repeat[21] = repeat[20];
  const std::string corrupt_file = file_of(corrupt), gap_file = file_of(gap),
                    repeat_file = file_of(repeat), cut_file = file_of({lines[14], lines[15]});
  const std::string huge = temp_path(".eop");
  {
    // The stream closes at the end of the statement, before truncate lengthens the file to 33 MiB.
    // The added part is a hole that takes no space on usual file systems, so the test of the size
    // limit costs little.
    std::ofstream(huge, std::ios::binary) << text;
    ASSERT_EQ(truncate(huge.c_str(), 33 << 20), 0);
  }
  struct refusal {
    std::vector<std::string> args;
    std::string says;
  };
  const refusal cases[] = {
      {{"eop", c04_excerpt, "--scale", "utc", "--at", "2017-01-01", "--at", "2017-01-09T00:00:01"},
       "2017-01-09T00:00:01 UTC lies after the span of the EOP file '"},
      {{"eop", c04_excerpt, "--scale", "utc", "--at", "2016-12-21T23:59:59"},
       "2016-12-21T23:59:59 UTC lies before the span of the EOP file "},
      {{"eop", c04_excerpt, "--at", "2020-01-01"}, ", 2016-12-22 0h UTC through 2017-01-09 0h UTC"},
      {{"eop", c04_excerpt, "--from", "2016-12-31", "--to", "2017-02-01"},
       "2017-02-02T00:00:00 GPS lies after the span"},
      {{"eop", corrupt_file, "--at", "2017-01-01"},
       "line 21, column 23: '0.08676x' is not a decimal number"},
      {{"eop", gap_file, "--at", "2017-01-01"}, "line 21"},
      {{"eop", repeat_file, "--at", "2017-01-01"}, "line 22"},
      {{"eop", cut_file, "--at", "2016-12-22T12:00"}, "fewer than four days"},
      {{"eop", "/dev/null", "--at", "2017-01-01"}, "EOP file '/dev/null': not a regular file"},
      {{"eop", tmp_dir, "--at", "2017-01-01"}, "EOP file '"},
      {{"eop", huge, "--at", "2017-01-01"}, "larger than"},
      {{"eop", "/nonexistent/finals.all", "--at", "2017-01-01"},
       "EOP file '/nonexistent/finals.all'"},
      {{"eop", c04_excerpt}, "give the instants: --at TIME (repeatable), or --from and --to"},
      {{"eop", c04_excerpt, "--at", "2017-01-01", "--from", "2017-01-01", "--to", "2017-01-02"},
       "excludes"},
      {{"eop", "--at", "2017-01-01"}, "FILE is required"},
      {{"eop", c04_excerpt, "--at", "2017-01-01", "-o", tmp_dir}, "-o '"},
  };
  // The first case has a good instant before the bad one, and still nothing may be printed for it.
  for (const refusal& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.says << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    EXPECT_EQ(r.out, "") << c.says;
  }
  for (const std::string& f : {corrupt_file, gap_file, repeat_file, cut_file, huge})
    unlink(f.c_str());
}

}  // namespace

namespace {

// ---- the pole tide ----------------------------------------------------------------------

// The engine's displacements of one point at instants of one day (UTC), of the given
// components, with the Earth orientation of the C04 excerpt.
std::vector<double> engine_components(int components, double lat, double lon, int32_t mjd,
                                      const std::vector<double>& seconds) {
  // Loads the C04 excerpt with no leap-second table of the caller's own and frees it after the one
  // call that uses it.
  orvadel_eop_table* eop = nullptr;
  orvadel_report report{};
  EXPECT_EQ(orvadel_eop_table_load(c04_excerpt.c_str(), nullptr, &eop, &report), ORVADEL_OK)
      << report.message;
  // The engine is given a pointer to base, the part that the older options share. Components and
  // the Earth orientation lie in the surrounding structure, so the whole of it has to exist during
  // the call.
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  o.base.scale = ORVADEL_SCALE_UTC;
  o.components = components;
  o.eop = eop;
  const double height = 0.0;
  const orvadel_points p{1, &lat, &lon, &height};
  // The same day number for each instant; seconds may run past the end of the day to reach the
  // next one.
  const std::vector<int32_t> days(seconds.size(), mjd);
  const orvadel_instants t{seconds.size(), days.data(), seconds.data(), 0, 0.0, 0.0};
  // One point, so the values of instant j begin at 3 * j. The fill value marks elements that were
  // not written.
  std::vector<double> out(3 * seconds.size(), -12345.0);
  EXPECT_EQ(orvadel_tide_outer(&o.base, &p, &t, out.data(), out.size(), &report), ORVADEL_OK)
      << report.message;
  orvadel_eop_table_free(eop);
  return out;
}

// The pole tide is run alone and together with the solid tide, and both are held to the engine bit
// for bit. The last part takes one of these instants through point, points and grid to see that
// the values and the names of the inputs arrive there too.
TEST(OrvadelPole, SeriesPointsAndGridCarryTheEnginesPoleTide) {
  // Onsala over the last day before the leap second at the end of 2016, hour by hour.
  const std::vector<std::string> day = {"series", "2016-12-31", "57.3958", "11.9264", "--scale",
                                        "utc",    "--step",     "1h",      "--eop",   c04_excerpt};
  // As in the test of ocean loading, a local function that hides with(): it adds the options to
  // day, records a failed run and returns the rows.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = day;
    a.insert(a.end(), more.begin(), more.end());
    const auto r = run(a);
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_csv(r.out);
  };
  const csv pole = with({"--components", "pole"});
  const csv both = with({"--components", "solid,pole"});
  ASSERT_EQ(pole.rows.size(), 25u);
  ASSERT_EQ(both.rows.size(), 25u);
  // The day has 86401 seconds: its last row, the next day's 0h, lies 86401 s after
  // its first.  The engine is asked at the instants the rows name.
  std::vector<double> seconds;
  for (const auto& row : pole.rows) {
    const instant at = instant_of(row[0]);
    // Rewrites the labels as seconds of the one day that engine_components() takes. The row at 0h
    // of 2017 has second 0 of the following day and becomes 86401, as the day before it is one
    // second longer than usual; 86400 would be the leap second.
    seconds.push_back(at.seconds + 86401.0 * (at.mjd - mjd_2016_12_31));
  }
  EXPECT_EQ(pole.rows[24][0].substr(0, 19), "2017-01-01T00:00:00");
  const auto want_pole =
      engine_components(ORVADEL_COMPONENT_POLE, 57.3958, 11.9264, mjd_2016_12_31, seconds);
  const auto want_both = engine_components(ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_POLE,
                                           57.3958, 11.9264, mjd_2016_12_31, seconds);
  double largest = 0;
  for (std::size_t k = 0; k < 25; ++k) {
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_SAME_DOUBLE(number(pole.rows[k][c + 1]), want_pole[3 * k + c]);
      EXPECT_SAME_DOUBLE(number(both.rows[k][c + 1]), want_both[3 * k + c]);
      // The largest component of the day, taken from the engine's values, shows that the
      // comparison is not one of zeros.
      largest = std::max(largest, std::fabs(want_pole[3 * k + c]));
    }
  }
  // About a millimetre at Onsala at the end of 2016, below the pole tide's bound.
  EXPECT_GT(largest, 0.5e-3);
  EXPECT_LT(largest, 25e-3);

  // The JSON names the components and the file.
  const auto json = run({"point", "2016-12-31T06:00", "57.3958", "11.9264", "--scale", "utc",
                         "--eop", c04_excerpt, "--components", "solid,pole", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(contains(json.out, "\"components\": \"solid,pole\"")) << json.out;
  EXPECT_TRUE(contains(json.out, "\"eop\": \"" + c04_excerpt + "\"")) << json.out;

  // A station list takes the same values, and a raster's metadata names what it sums.
  const std::string list = stations_file("name,lat,lon\nonsala,57.3958,11.9264\n");
  const auto points = run({"points", list, "--at", "2016-12-31T06:00", "--scale", "utc", "--eop",
                           c04_excerpt, "--components", "pole"});
  ASSERT_EQ(points.status, 0) << points.err;
  const csv p = parse_csv(points.out);
  ASSERT_EQ(p.rows.size(), 1u);
  // Row 6 of the hourly series is 06:00, the instant of this run. points has a name in front of
  // the time, so its components begin one field later; the text has to be the same.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(p.rows[0][c + 2], pole.rows[6][c + 1]);
  const std::string tif = temp_path(".tif");
  const auto grid =
      run({"grid", "--bbox", "57", "11", "58", "12", "--spacing", "0.5", "--at", "2016-12-31T06:00",
           "--scale", "utc", "--eop", c04_excerpt, "--components", "pole", "-q", "-o", tif});
  ASSERT_EQ(grid.status, 0) << grid.err;
  const raster r = read_raster(tif);
  std::remove(tif.c_str());
  // The metadata of the raster names the component and the path of the file as they were given.
  EXPECT_EQ(r.metadata("components"), "pole");
  EXPECT_EQ(r.metadata("eop"), c04_excerpt);
}

TEST(OrvadelPole, Refusals) {
  struct refusal {
    std::vector<std::string> args;
    const char* says;
  };
  const std::string gapped = temp_path(".txt");
  {
    std::string text = slurp(c04_excerpt);
    // Takes out the line of one day, from its date through its line break; the 1 added includes
    // the break. The days before and after no longer follow each other, which is the fault this
    // file is for.
    const std::size_t at = text.find("2016  12  27");
    text.erase(at, text.find('\n', at) + 1 - at);
    spit(gapped, text);
  }
  // Covers an instant outside the span of the file, a file with a missing day, a path without a
  // file, and a device that would give bytes without end if it were read.
  const refusal cases[] = {
      {{"point", "2020-01-01T00:00", "57", "11", "--scale", "utc", "--eop", c04_excerpt,
        "--components", "pole"},
       "2020-01-01"},
      {{"point", "2016-12-31T00:00", "57", "11", "--scale", "utc", "--eop", gapped, "--components",
        "pole"},
       "line"},
      {{"point", "2016-12-31T00:00", "57", "11", "--scale", "utc", "--eop", "/nonexistent.eop",
        "--components", "pole"},
       "/nonexistent.eop"},
      {{"point", "2016-12-31T00:00", "57", "11", "--scale", "utc", "--eop", "/dev/zero",
        "--components", "pole"},
       "/dev/zero"},
  };
  for (const refusal& c : cases) {
    // The file of Earth orientation is loaded before the tide is computed, so a fault in it leaves
    // standard output empty.
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.says << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
