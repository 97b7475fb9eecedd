/*
 * Starts a program with posix_spawn, captures its two output streams and exit status, and creates
 * the temporary files that tests feed to it. run_program does the work: it sets up the pipes,
 * spawns the child, closes its own write ends, drains the pipes and only then waits for the child.
 * run_quelmar and cdl_to_netcdf4 go through it with executable paths set at build time. A child
 * that cannot be started raises an exception, while one that runs and fails is reported through
 * its status.
 */
#include "run_tool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

extern char** environ;

namespace quelmar_test {
namespace {

// Reads both pipes until both are closed, so that neither child stream can
// fill its pipe and block the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 0;
  // A negative descriptor stands for a stream that is not captured or already closed: poll ignores
  // it, and it must not be counted here or the loop would never end.
  for (const pollfd& p : fds) open_count += p.fd >= 0;
  char buf[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int k = 0; k < 2; ++k) {
      // A hang-up sets revents even though only POLLIN was requested, so read still runs and
      // returns 0 to report the end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t got = read(fds[k].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[k]->append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

ToolRun run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& cwd, const std::string& stdout_path) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (stdout_path.empty() && pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_path.empty()) {
    // The child performs these actions in the order added, so the write end is copied to
    // descriptor 1 before the original is closed.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[1]);
  // Being last, this leaves a relative stdout_path to be opened from the caller's directory,
  // whereas a relative program path is looked up from cwd.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must be closed before drain, or the pipes would never report end of
  // file.
  if (stdout_path.empty()) close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);

  ToolRun run;
  drain(stdout_path.empty() ? out_pipe[0] : -1, err_pipe[0], run.out, run.err);
  int wstatus = 0;
  // Waiting follows draining, because a child blocked on a full pipe would never exit.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // An exit code of 3 gives 3, and death by SIGKILL (9) gives 137.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

ToolRun run_quelmar(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::string& stdout_path) {
  return run_program(QUELMAR_EXE, args, cwd, stdout_path);
}

void expect_runs(const std::vector<ExpectedRun>& runs, const std::filesystem::path& cwd) {
  for (const ExpectedRun& c : runs) {
    const ToolRun run = run_quelmar(c.args, cwd);
    std::string words;
    for (const std::string& a : c.args) words += a + " ";
    EXPECT_EQ(run.out, c.out) << words;
    EXPECT_EQ(run.err, c.err) << words;
    EXPECT_EQ(run.status, c.status) << words;
  }
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("quelmar-test-" + std::to_string(rd()));
    // A name already taken returns false and leads to another random one; other errors throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const {
  const auto p = path_ / name;
  std::ofstream f(p, std::ios::binary);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + p.string());
  return p;
}

void cdl_to_netcdf4(const std::string& cdl, const std::filesystem::path& nc_path) {
  const auto cdl_path = nc_path.string() + ".cdl";
  {
    // The inner scope closes the stream, so the text is flushed before ncgen opens the file.
    std::ofstream f(cdl_path, std::ios::binary);
    f << cdl;
  }
  const ToolRun r = run_program(QUELMAR_NCGEN, {"-4", "-o", nc_path.string(), cdl_path});
  ASSERT_EQ(r.status, 0) << "ncgen failed: " << r.err;
}

std::filesystem::path fixture_path(const std::string& relative_path) {
  return std::filesystem::path(QUELMAR_FIXTURES) / relative_path;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string read_fixture(const std::string& relative_path) { return read_file(fixture_path(relative_path)); }

}  // namespace quelmar_test
