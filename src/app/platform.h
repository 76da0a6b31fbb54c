// The real console and file system of the machine the tool runs on. This is
// the only place that knows the platform; everything else talks to the
// Console and FileSystem interfaces.
#ifndef TILETUNE_APP_PLATFORM_H_
#define TILETUNE_APP_PLATFORM_H_

#include <memory>

#include "app/console.h"
#include "app/file_system.h"

namespace tiletune {

std::unique_ptr<Console> MakeSystemConsole();
std::unique_ptr<FileSystem> MakeSystemFileSystem();

// Makes Ctrl+C and termination remove a pending output file (and give the
// terminal back its normal mode) before the process ends.
void InstallInterruptCleanup();

}  // namespace tiletune

#endif  // TILETUNE_APP_PLATFORM_H_
