#include "io/archive_block_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "io/archive_filters.hpp"

namespace {

// Bytes libarchive reads from the file at a time.
constexpr std::size_t kReadBlockBytes = 1 << 16;
// The name ending of the member an archive of an orbit file carries.
constexpr std::string_view kMemberSuffix = ".EOF";
// How messages name each kind of container (ArchiveBlockReader::Container,
// in its order): at the start of a sentence, and within one.
constexpr const char* kContainerNames[][2] = {{nullptr, nullptr}, {"Zip", "zip"}, {"Tar", "tar"}};

// Names listed in a refusal, at most; more are counted only.
constexpr std::size_t kNamesListed = 5;

bool ends_with_member_suffix(std::string_view name) {
  if (name.size() < kMemberSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kMemberSuffix.size());
  return std::equal(tail.begin(), tail.end(), kMemberSuffix.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  });
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  if (names.size() > kNamesListed) text += ", ...";
  return text;
}

}  // namespace

ArchiveBlockReader::~ArchiveBlockReader() { close(); }

const char* ArchiveBlockReader::container() const { return kContainerNames[static_cast<int>(container_)][0]; }

const char* ArchiveBlockReader::archive_kind() const { return kContainerNames[static_cast<int>(container_)][1]; }

bool ArchiveBlockReader::open(const char* path) {
  close();
  fd_ = open_archive_file(path, &at_end_);
  return fd_ >= 0;
}

void ArchiveBlockReader::close() {
  if (archive_ != nullptr) archive_read_free(archive_);  // closes the archive, not the descriptor
  archive_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  started_ = false;
  at_end_ = false;
  member_.clear();
  container_ = Container::kNone;
  error_.clear();
}

bool ArchiveBlockReader::open_archive() {
  if (archive_ != nullptr) archive_read_free(archive_);
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    error_ = "out of memory";
    return false;
  }
  support_compression_filters(archive_);
  archive_read_support_format_zip(archive_);
  // A tar archive, after any of the filters (.TGZ, .tar.gz): the packing in
  // which the data portals deliver an orbit file with its header file.
  archive_read_support_format_tar(archive_);
  // Raw bids lowest: whatever is no zip archive is the content itself.
  archive_read_support_format_raw(archive_);
  if (archive_read_open_fd(archive_, fd_, kReadBlockBytes) != ARCHIVE_OK) {
    archive_fault();
    return false;
  }
  return true;
}

ArchiveBlockReader::Status ArchiveBlockReader::archive_fault() {
  const char* why = archive_ != nullptr ? archive_error_string(archive_) : nullptr;
  error_ = why != nullptr ? why : "unknown error";
  at_end_ = true;
  return Status::kError;
}

ArchiveBlockReader::Status ArchiveBlockReader::start() {
  started_ = true;
  // The filters read ahead while they bid on the content, so a damaged
  // stream can fail as early as the opening: every step is a read step.
  if (!open_archive()) return Status::kError;
  struct archive_entry* entry = nullptr;
  int rc = archive_read_next_header(archive_, &entry);
  if (rc == ARCHIVE_OK && archive_format(archive_) == ARCHIVE_FORMAT_RAW) return Status::kBlock;
  // A zip or tar archive: a first pass over its members' names, then the
  // member chosen, read from the beginning again (a streamed archive cannot
  // go back). An empty tar archive has no first header, and its format is
  // known all the same.
  container_ = (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR ? Container::kTar
                                                                                         : Container::kZip;
  std::vector<std::string> candidates, members;
  std::vector<std::int64_t> candidate_index, member_index;
  for (std::int64_t index = 0; rc == ARCHIVE_OK; ++index) {
    if (archive_entry_filetype(entry) != AE_IFDIR) {
      const char* name = archive_entry_pathname(entry);
      const std::string text = name != nullptr ? name : "";
      members.push_back(text);
      member_index.push_back(index);
      if (ends_with_member_suffix(text)) {
        candidates.push_back(text);
        candidate_index.push_back(index);
      }
    }
    if (archive_read_data_skip(archive_) != ARCHIVE_OK) return archive_fault();
    rc = archive_read_next_header(archive_, &entry);
  }
  if (rc != ARCHIVE_EOF) return archive_fault();
  std::int64_t chosen = -1;
  if (candidates.size() == 1) {
    chosen = candidate_index.front();
    member_ = candidates.front();
  } else if (candidates.size() > 1) {
    error_ = "holds " + std::to_string(candidates.size()) + " members ending in .EOF (" + listed(candidates) + ")";
  } else if (members.size() == 1) {
    chosen = member_index.front();
    member_ = members.front();
  } else if (members.empty()) {
    error_ = "holds no member";
  } else {
    error_ = "holds " + std::to_string(members.size()) + " members, none ending in .EOF (" + listed(members) + ")";
  }
  if (chosen < 0) {
    at_end_ = true;
    return Status::kMemberChoice;
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = std::string("a ") + archive_kind() + " archive must be a file that can be read twice (not a pipe)";
    at_end_ = true;
    return Status::kError;
  }
  if (!open_archive()) return Status::kError;
  for (std::int64_t index = 0; index <= chosen; ++index) {
    if (archive_read_next_header(archive_, &entry) != ARCHIVE_OK) return archive_fault();
    if (index < chosen && archive_read_data_skip(archive_) != ARCHIVE_OK) return archive_fault();
  }
  return Status::kBlock;
}

ArchiveBlockReader::Status ArchiveBlockReader::next(const char** data, std::size_t* size) {
  if (fd_ < 0) return Status::kEnd;
  if (!started_ && !at_end_) {
    const Status s = start();
    if (s != Status::kBlock) return s;
  }
  for (;;) {
    if (at_end_) return Status::kEnd;
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    const int rc = archive_read_data_block(archive_, &block, &length, &offset);
    if (rc == ARCHIVE_EOF) {
      at_end_ = true;
      return Status::kEnd;
    }
    if (rc != ARCHIVE_OK) return archive_fault();
    if (length == 0) continue;
    *data = static_cast<const char*>(block);
    *size = length;
    return Status::kBlock;
  }
}
