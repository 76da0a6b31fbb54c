// The file system held in memory, which the page runs the tool against:
// an output is its pending file's own until committed, wherever the
// committed bytes go.
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tiletune {
namespace {

std::string ReadAll(ByteSource& source) {
  std::string text;
  char buffer[3];
  while (size_t n = source.Read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

// Outputs handed over as they are committed, as the page's download is.
class HandedOver : public MemoryFileSystem::Outputs {
 public:
  struct Text : Bytes {
    void Append(const char* data, size_t size) override { text.append(data, size); }
    std::string text;
  };
  std::unique_ptr<Bytes> Start(const std::string&) override { return std::make_unique<Text>(); }
  void Commit(const std::string& name, std::unique_ptr<Bytes> bytes) override {
    committed[name] = static_cast<Text&>(*bytes).text;
  }
  std::map<std::string, std::string> committed;
};

// Two outputs of one name at once, the first dropped: only the committed
// one's bytes take the name, and the other's are gone with it, into the
// files or into what they are handed to.
TEST(MemoryFileSystemTest, AnOutputIsItsOwnUntilCommitted) {
  for (bool handed_over : {false, true}) {
    MemoryFileSystem files;
    HandedOver outputs;
    if (handed_over) files.outputs = &outputs;
    files.files["out"] = "older";
    {
      std::unique_ptr<PendingFile> dropped = files.CreatePending("out");
      std::unique_ptr<PendingFile> kept = files.CreatePending("out");
      EXPECT_EQ(files.pending_count(), 2);
      dropped->Write("dropped", 7);
      kept->Write("kept ", 5);
      dropped.reset();
      EXPECT_EQ(files.files["out"], "older");
      EXPECT_TRUE(outputs.committed.empty());
      kept->Write("bytes", 5);
      kept->Commit();
    }
    EXPECT_EQ(files.pending_count(), 0);
    EXPECT_EQ(handed_over ? outputs.committed["out"] : files.files["out"], "kept bytes") << handed_over;
    // What is handed over never lands among the files, nor is it one.
    EXPECT_EQ(files.files["out"], handed_over ? "older" : "kept bytes");
    EXPECT_EQ(files.IsSameFile("out", "out"), !handed_over);
  }
}

TEST(MemoryFileSystemTest, RefusesAsADiskWould) {
  MemoryFileSystem files;
  files.read_only.insert("locked");
  files.directories.insert("folder");
  files.room = 4;
  struct Case {
    const char* name;
    FileError::Action action;
  };
  for (const Case& c : {Case{"locked", FileError::Action::kWrite}, Case{"folder", FileError::Action::kNotRegularFile}}) {
    try {
      files.CreatePending(c.name);
      ADD_FAILURE() << c.name << ": created";
    } catch (const FileError& error) {
      EXPECT_EQ(error.action(), c.action) << c.name;
    }
  }
  std::unique_ptr<PendingFile> full = files.CreatePending("full");
  full->Write("1234", 4);
  EXPECT_THROW(full->Write("5", 1), FileError);
  EXPECT_THROW(files.OpenForReading("missing"), FileError);
  EXPECT_EQ(files.FullPath("a"), "/memory/a");
  EXPECT_EQ(MemoryFileSystem("").FullPath("a"), "a");
  EXPECT_TRUE(files.IsSamePlace("x/../a", "a"));
}

// A lent file is read where it lies; a piped one once; one on disk shows
// its end; the bytes read are told a step at a time, again from the start
// after going back to it.
TEST(MemoryFileSystemTest, ReadsAsTheFileIsKept) {
  const std::string level = "0123456789";
  MemoryFileSystem files;
  files.Lend("lent", level);
  files.files["piped"] = level;
  files.piped.insert("piped");
  std::vector<uint64_t> told;
  files.progress = [&told](uint64_t read) { told.push_back(read); };

  std::unique_ptr<ByteSource> lent = files.OpenForReading("lent");
  EXPECT_EQ(ReadAll(*lent), level);
  EXPECT_TRUE(lent->Rewind());
  EXPECT_EQ(ReadAll(*lent), level);
  EXPECT_FALSE(lent->ReadTail(nullptr, 0).has_value());
  EXPECT_TRUE(told.empty());  // 10 bytes are less than a step

  std::unique_ptr<ByteSource> piped = files.OpenForReading("piped");
  EXPECT_EQ(ReadAll(*piped), level);
  EXPECT_FALSE(piped->Rewind());

  files.on_disk = true;
  char tail[4];
  EXPECT_EQ(files.OpenForReading("lent")->ReadTail(tail, sizeof tail), 4u);
  EXPECT_EQ(std::string(tail, 4), "6789");

  told.clear();
  MemorySource::Options every_four;
  every_four.progress = [&told](uint64_t read) { told.push_back(read); };
  every_four.progress_step = 4;
  MemorySource stepped(level, every_four);
  ReadAll(stepped);
  stepped.Rewind();
  ReadAll(stepped);
  EXPECT_EQ(told, (std::vector<uint64_t>{6, 10, 6, 10}));
}

}  // namespace
}  // namespace tiletune
