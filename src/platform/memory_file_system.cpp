/*
 * Serves reads and writes from memory. A source only views its bytes, whether lent or stored in
 * `files`, and keeps its own read position, so several can read one file independently. An output
 * gathers its bytes privately and reaches `files` or `outputs` only through Commit; destroying it
 * uncommitted drops them. Each pending output refers back to its file system, which must outlive
 * it.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace tiletune {

size_t MemorySource::Read(char* buffer, size_t size) {
  size_t n = std::min({size, std::max<size_t>(options_.most_a_read, 1), bytes_.size() - pos_});
  if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  // Counted from the last report, not in fixed multiples: with a step of 4 and reads of 3 bytes,
  // the first report comes at 6, not at 4.
  if (options_.progress && pos_ - told_ >= options_.progress_step) {
    told_ = pos_;
    options_.progress(pos_);
  }
  return n;
}

bool MemorySource::Rewind() {
  if (options_.piped) return false;
  pos_ = 0;
  told_ = 0;
  return true;
}

// Leaves `pos_` alone, so looking at the end does not disturb reading; a buffer larger than the
// file gets the whole file.
std::optional<size_t> MemorySource::ReadTail(char* buffer, size_t size) {
  if (!options_.shows_end) return std::nullopt;
  size_t n = std::min(size, bytes_.size());
  if (n > 0) std::memcpy(buffer, bytes_.data() + bytes_.size() - n, n);
  return n;
}

// An output under construction; its bytes become the file, or the
// download, only when it is committed.
class MemoryFileSystem::Pending : public PendingFile {
 public:
  Pending(MemoryFileSystem& files, std::string name) : files_(files), name_(std::move(name)) {
    if (files_.outputs != nullptr) bytes_ = files_.outputs->Start(name_);
    ++files_.pending_count_;
  }
  ~Pending() override { --files_.pending_count_; }

  void Write(const char* data, size_t size) override {
    // Checked before anything is stored, so a refused write adds nothing: with room for 10 and 8
    // written, 3 more bytes throw and the 8 stay.
    if (files_.room && written_ + size > *files_.room) {
      throw FileError(FileError::Action::kWrite, name_, "disk full");
    }
    written_ += size;
    if (bytes_) {
      bytes_->Append(data, size);
    } else {
      text_.append(data, size);
    }
  }
  void Commit() override {
    if (files_.outputs != nullptr) {
      files_.outputs->Commit(name_, std::move(bytes_));
    } else {
      files_.files[name_] = std::move(text_);
    }
  }

 private:
  MemoryFileSystem& files_;
  std::string name_;
  size_t written_ = 0;
  std::unique_ptr<Outputs::Bytes> bytes_;  // where `outputs` keeps them
  std::string text_;                        // ... or here
};

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(const std::string& name) {
  MemorySource::Options options;
  options.piped = piped.count(name) > 0;
  options.shows_end = on_disk;
  options.progress = progress;
  // Lent bytes come first and hide an entry of the same name in `files`.
  if (auto lent = lent_.find(name); lent != lent_.end()) return std::make_unique<MemorySource>(lent->second, options);
  auto file = files.find(name);
  if (file == files.end()) throw FileError(FileError::Action::kOpen, name, "no such file");
  // The source views the map's own string, so this entry must stay unchanged while it is being
  // read.
  return std::make_unique<MemorySource>(file->second, options);
}

bool MemoryFileSystem::IsSameFile(const std::string& a, const std::string& b) {
  if (outputs != nullptr) return false;
  return a == b && (files.count(a) > 0 || lent_.count(a) > 0);
}

bool MemoryFileSystem::IsSamePlace(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

std::unique_ptr<PendingFile> MemoryFileSystem::CreatePending(const std::string& name) {
  if (read_only.count(name)) throw FileError(FileError::Action::kWrite, name, "read-only");
  if (directories.count(name)) throw FileError(FileError::Action::kNotRegularFile, name, "");
  return std::make_unique<Pending>(*this, name);
}

}  // namespace tiletune
