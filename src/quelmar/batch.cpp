#include "quelmar/batch.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"
#include "quelmar/run_quelmar.hpp"

namespace {

// The status a separate process has when an exception escapes it (the
// runtime's abort: 128 + SIGABRT as the shell gives it).
constexpr int kExitSignalBase = 128;
constexpr int kExitAborted = kExitSignalBase + SIGABRT;

// What a line of LIST asks for: the run's words (argv[0] included) and its
// output prefix; `fault` says why a malformed line cannot be run.
struct Line {
  std::string prefix;
  std::vector<std::string> words;
  const char* fault = nullptr;
};

// Splits the line `text` (without its line end) into the prefix and the
// run's words, `program` first and "-summary PREFIX.summary.json" last.
Line parse_line(std::string_view text, const char* program) {
  Line line;
  if (text.find('\0') != std::string_view::npos) {
    line.fault = "it holds a NUL byte";
    return line;
  }
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) {
    line.fault = "no TAB after its output prefix";
    return line;
  }
  if (tab == 0) {
    line.fault = "its output prefix is empty";
    return line;
  }
  line.prefix = text.substr(0, tab);
  line.words.emplace_back(program);
  for (std::size_t start = tab + 1;;) {
    const std::size_t end = text.find('\t', start);
    line.words.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  line.words.emplace_back("-summary");
  line.words.push_back(line.prefix + ".summary.json");
  return line;
}

// Creates (or empties) the file `path` for writing, as a shell's ">path"
// does. Returns its descriptor, or -1 with errno set.
int create_output(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// Writes the whole of `text` to the new file `path`. Returns false with
// errno set when it could not.
bool write_new_file(const std::string& path, const std::string& text) {
  const int fd = create_output(path);
  if (fd < 0) return false;
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int saved_errno = errno;
  if (close(fd) != 0) written = false;
  if (!written) errno = saved_errno != 0 ? saved_errno : EIO;
  return written;
}

// Moves everything written so far on standard output and error to their
// files, then makes file descriptors 1 and 2 those of `out` and `err`.
void switch_standard_streams(int out, int err) {
  stdout_flush();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  // A failed write of the last run is no fault of this one.
  std::clearerr(stdout);
  std::clearerr(stderr);
  stdout_restart();
}

// Runs the words of `line` as a process of its own would, its standard
// output and error going to the files `report` and `errors` (descriptors,
// closed here); `batch_out`/`batch_err` are the batch's own, restored
// afterwards. Returns the run's exit status.
int run_line(const Line& line, int report, int errors, int batch_out, int batch_err) {
  std::vector<const char*> argv;
  for (const std::string& word : line.words) argv.push_back(word.c_str());
  argv.push_back(nullptr);  // as a process's argv ends
  switch_standard_streams(report, errors);
  close(report);
  close(errors);
  int status = kExitAborted;
  try {
    status = run_contained([&] { return run_quelmar(static_cast<int>(line.words.size()), argv.data()); });
  } catch (const std::exception& e) {
    // What a separate process would have been killed by (out of memory): this
    // run ends, the batch goes on.
    std::fprintf(stderr, "ERROR: quelmar stopped: %s\n", e.what());
  }
  switch_standard_streams(batch_out, batch_err);
  return status;
}

// Ends the line `line` whose run ended with `status`: PREFIX.status, then
// the progress line "STATUS<TAB>PREFIX" on standard output. Returns false
// (errno set) when PREFIX.status could not be written.
bool finish_line(const Line& line, int status) {
  // Written whole under another name, then renamed: PREFIX.status is never
  // seen empty or in part.
  const std::string status_path = line.prefix + ".status";
  const std::string part_path = status_path + ".part";
  const bool written = write_new_file(part_path, std::to_string(status) + "\n") &&
                       std::rename(part_path.c_str(), status_path.c_str()) == 0;
  if (!written) {
    const int saved_errno = errno;
    unlink(part_path.c_str());
    errno = saved_errno;
  }
  std::printf("%d\t%s\n", status, line.prefix.c_str());
  std::fflush(stdout);
  return written;
}

// Writes "ERROR: Batch list NAME, line NUMBER: WHAT" and a line end to
// standard error, flushed (the runs' messages go elsewhere meanwhile).
void line_fault(const char* name, std::size_t number, const std::string& what) {
  std::fprintf(stderr, "ERROR: Batch list %s, line %zu: %s\n", name, number, what.c_str());
  std::fflush(stderr);
}

// The fault of a file of a line that could not be made: `what` ("could not
// create PATH"), then errno's description.
std::string file_fault(const std::string& what) { return what + ": " + std::strerror(errno); }

// Runs the valid line `line` (number `number` of LIST `name`): creates its
// report and errors files, runs it, writes PREFIX.status and prints the
// progress line. Returns false when a file of the line could not be made
// (a message on standard error).
bool run_listed_line(const Line& line, std::size_t number, const char* name, int batch_out, int batch_err) {
  const std::string report_path = line.prefix + ".report.txt";
  const std::string errors_path = line.prefix + ".errors.txt";
  const int report = create_output(report_path);
  if (report < 0) {
    line_fault(name, number, file_fault("could not create " + report_path));
    return false;
  }
  const int errors = create_output(errors_path);
  if (errors < 0) {
    line_fault(name, number, file_fault("could not create " + errors_path));
    close(report);
    return false;
  }
  const int status = run_line(line, report, errors, batch_out, batch_err);
  if (finish_line(line, status)) return true;
  line_fault(name, number, file_fault("could not write " + line.prefix + ".status"));
  return false;
}

// The lines run by one worker process before it ends and a new one starts.
// The netCDF library keeps some 2 kB of heap for every netCDF-4 file opened
// and closed until its process ends; a worker of this many lines keeps the
// batch's memory within a few megabytes of one run's, however long LIST is.
constexpr std::size_t kLinesPerWorker = 1000;

// A child process that runs the lines it is sent, one at a time, so that a
// run that kills its process (a library's crash on a damaged file) ends
// only that line, and what the libraries keep is given back when it ends.
// The parent sends a line's number and text; the worker runs it and answers
// one byte: '0', or '1' when a file of the line could not be made.
class Worker {
 public:
  Worker(const char* name, int batch_out, int batch_err)
      : name_(name), batch_out_(batch_out), batch_err_(batch_err) {}
  ~Worker() { stop(); }

  // Runs `line` in the worker (started when none is running). Returns
  // false when a file of the line could not be made; the line's status is
  // 128 + the signal when the worker was killed by one while running it.
  bool run(const Line& line, std::size_t number) {
    if (pid_ < 0 && !start()) return run_listed_line(line, number, name_, batch_out_, batch_err_);
    std::string message = std::to_string(number) + '\0' + std::to_string(line.words.size()) + '\0';
    for (const std::string& word : line.words) message += word + '\0';
    message += line.prefix + '\0';
    bool sent = write_all(to_worker_, message);
    char answer = 0;
    if (sent && read(from_worker_, &answer, 1) == 1) {
      if (++lines_ >= kLinesPerWorker) stop();
      return answer == '0';
    }
    // The worker ended without answering: the line killed it.
    const int status = stop();
    const bool written = finish_line(line, status);
    if (!written) line_fault(name_, number, file_fault("could not write " + line.prefix + ".status"));
    return written;
  }

  // Ends the worker (if one runs) and returns its exit status, as a shell
  // gives it (128 + the signal that killed it).
  int stop() {
    if (pid_ < 0) return kExitSuccess;
    close(to_worker_);
    close(from_worker_);
    int wait_status = 0;
    while (waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    lines_ = 0;
    return WIFSIGNALED(wait_status) ? kExitSignalBase + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
  }

 private:
  static bool write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool start() {
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0) return false;
    if (pipe2(from, O_CLOEXEC) != 0) {
      close(to[0]);
      close(to[1]);
      return false;
    }
    stdout_flush();
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = fork();
    if (pid_ == 0) {
      close(to[1]);
      close(from[0]);
      serve(to[0], from[1]);
    }
    close(to[0]);
    close(from[1]);
    if (pid_ < 0) {
      close(to[1]);
      close(from[0]);
      return false;
    }
    to_worker_ = to[1];
    from_worker_ = from[0];
    return true;
  }

  // The worker's life: reads lines from `in` until it closes, answers each on `out`.
  // A line comes as NUL-terminated fields: its number, its word count, the
  // words, the prefix.
  [[noreturn]] void serve(int in, int out) {
    std::FILE* const lines = fdopen(in, "r");
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const auto field = [&]() -> const char* {
      return lines != nullptr && getdelim(&buffer, &capacity, '\0', lines) > 0 ? buffer : nullptr;
    };
    for (const char* text; (text = field()) != nullptr;) {
      const std::size_t number = std::strtoull(text, nullptr, 10);
      const char* const count = field();
      if (count == nullptr) break;
      Line line;
      line.words.resize(std::strtoull(count, nullptr, 10));
      for (std::string& word : line.words) {
        if ((text = field()) == nullptr) _exit(kExitFailure);
        word = text;
      }
      if ((text = field()) == nullptr) _exit(kExitFailure);
      line.prefix = text;
      const char answer = run_listed_line(line, number, name_, batch_out_, batch_err_) ? '0' : '1';
      if (write(out, &answer, 1) != 1) break;
    }
    _exit(kExitSuccess);
  }

  const char* name_;
  int batch_out_, batch_err_;
  pid_t pid_ = -1;
  int to_worker_ = -1, from_worker_ = -1;
  std::size_t lines_ = 0;  // lines the running worker has run
};

// Reads LIST's lines and runs them, in worker processes; `list` is open,
// `name` is how the messages call it.
int run_lines(std::FILE* list, const char* name, const char* program, int batch_out, int batch_err) {
  int result = kExitSuccess;
  Worker worker(name, batch_out, batch_err);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::size_t number = 0;
  for (ssize_t length; (length = getline(&buffer, &capacity, list)) >= 0;) {
    ++number;
    std::string_view text(buffer, static_cast<std::size_t>(length));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty() || text.front() == '#') continue;
    const Line line = parse_line(text, program);
    if (line.fault != nullptr) {
      line_fault(name, number, line.fault);
      result = kExitFailure;
      continue;
    }
    if (!worker.run(line, number)) result = kExitFailure;
  }
  const bool read_failed = std::ferror(list) != 0;
  const int read_errno = errno;
  std::free(buffer);
  if (read_failed) {
    std::fprintf(stderr, "ERROR: Could not read batch list %s: %s\n", name, std::strerror(read_errno));
    result = kExitFailure;
  }
  return result;
}

}  // namespace

int run_batch(int argc, const char* const argv[]) {
  if (argc != 3 || std::strcmp(argv[1], "--batch") != 0) {
    std::fputs("ERROR: --batch takes one LIST (a file, or - for standard input) and no other word\n", stderr);
    return kExitBatchUsage;
  }
  const char* const name = argv[2];
  // Full buffering, as a run whose standard output is a file has it: the
  // runs' output goes to files, the batch's own lines are flushed one by one.
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  // The batch's own standard output and error, kept while the runs' replace them.
  const int batch_out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int batch_err = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (batch_out < 0 || batch_err < 0) {
    std::fprintf(stderr, "ERROR: --batch needs its standard output and error open: %s\n", std::strerror(errno));
    return kExitFailure;
  }
  const bool from_stdin = std::strcmp(name, "-") == 0;
  std::FILE* list = from_stdin ? stdin : std::fopen(name, "r");
  if (list == nullptr) {
    std::fprintf(stderr, "ERROR: Could not read batch list %s: %s\n", name, std::strerror(errno));
    return kExitFailure;
  }
  const int result = run_lines(list, name, argv[0], batch_out, batch_err);
  if (!from_stdin) std::fclose(list);
  close(batch_out);
  close(batch_err);
  return result;
}
