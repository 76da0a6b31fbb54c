// The real console and file system of the machine the tool runs on. This is
// the only place that knows the platform; everything else talks to the
// Console and FileSystem interfaces.
#ifndef TILETUNE_PLATFORM_PLATFORM_H_
#define TILETUNE_PLATFORM_PLATFORM_H_

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"

namespace tiletune {

// The command-line arguments after the program name, as UTF-8 on Windows
// (read from the wide command line) and as given on POSIX.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard input as the dialogue reads it: std::cin on POSIX; on Windows a
// stream that hands each line on as UTF-8, whatever code page it came in.
std::istream& SystemAnswers();

std::unique_ptr<Console> MakeSystemConsole();
std::unique_ptr<FileSystem> MakeSystemFileSystem();

// Makes Ctrl+C and termination remove a pending output file (and give the
// terminal back its normal mode) before the process ends. On POSIX: every
// signal whose default action ends the process, unless it is ignored when
// the tool starts (as under nohup).
void InstallInterruptCleanup();

// Test seam of the output file, for tests/output_file_test.cpp only: the
// tool never sets it, and nothing a user can give reaches it.
struct OutputFileSeam {
  // Runs in PendingFile::Commit once the signals are held, just before the
  // output's name is checked again and the new file is moved there.
  void (*before_rename)() = nullptr;
  // When it returns true for an output's name, the move of that output
  // fails once everything has been checked, as a move can on a full or
  // failing disk.
  bool (*rename_fails)(const std::string& name) = nullptr;
  // New outputs start under a temporary name, as where the system has no
  // unnamed files (Linux's O_TMPFILE).
  bool named_temp_only = false;
  // The file system refuses hard links, as FAT and exFAT do: no second
  // name, no exchange of two names, no unnamed files.
  bool hard_links_refused = false;
};
OutputFileSeam& OutputFileSeamForTests();

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_PLATFORM_H_
