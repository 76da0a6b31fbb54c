// Console and files on Windows: UTF-16 text on a console window and code
// page 949 bytes when redirected, a key read with _getch, names handed to
// the wide file APIs, and output files written beside their final name and
// moved into place.
//
// Output files. The new file is written under a short temporary name beside
// the output ("tiletune-PID-N.tmp"), removed when the run fails and on
// Ctrl+C, Ctrl+Break, closing the console window, logoff and shutdown. At
// the commit it replaces an existing output with ReplaceFileW, which keeps
// the output's attributes and security descriptor (ACLs, owner); a new
// output, or one that is a symbolic link (the link is replaced, its target
// left alone, as on POSIX), is moved with MoveFileExW. An output that is a
// device (NUL, CON, COM1, ... with any extension, or a \\.\ name), a pipe,
// or a directory is refused, at the start and again at the commit. The new
// file's data is flushed to the disk (FlushFileBuffers) before it moves,
// and its move is written through, so a power cut leaves the older file or
// the new one whole. From just before the move until the PendingFile is
// destroyed the control handler waits; once the output is in place it ends
// the process with status 0.
//
// Text encodings. Inside the program every text and every file name is
// UTF-8. They are converted only at the edges:
// - Prompts (standard output) and messages (standard error) go to a console
//   window as UTF-16 through WriteConsoleW, so they show under any console
//   code page; redirected to a pipe or a file they are written as code page
//   949 (Korean) bytes. Prompts are written byte for byte as given ("\n"
//   stays "\n"); every message ends with CR LF, and a line feed inside a
//   message is written as CR LF too, on a console and redirected alike.
// - Answers: each line read from standard input is converted to UTF-8 as it
//   is read (AnswerBuffer). Typed in a console, the line is read as UTF-16
//   with ReadConsoleW, so a name outside the console code page (a Korean
//   name in a console set to 437, say) arrives whole; should that fail, the
//   bytes are read and taken in the console input code page (GetConsoleCP).
//   From a pipe or a file, a line that is valid UTF-8 is taken as UTF-8 and
//   any other line as the ANSI code page. Converting the answers rather than
//   the names at the file API keeps one encoding inside the program, so a
//   name given on the command line and a name typed at the prompt are
//   treated alike, and messages show the name as typed.
// - Command-line arguments come from the wide command line, as UTF-8.
// - File names are converted from UTF-8 to UTF-16 at the wide file APIs.
//
// Standard input stays in the C runtime's text mode: CR LF arrives as "\n"
// (the dialogue would drop a CR anyway), and Ctrl+Z ends the answers the way
// a console user expects; a line read with ReadConsoleW is treated the same
// way.
#include <windows.h>

#include <conio.h>
#include <errno.h>
#include <io.h>
#include <shellapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tiletune {

namespace {

// The code page the tool's texts are written in when redirected (Korean).
constexpr UINT kRedirectedCodePage = 949;

// What the console control handler must undo. The handler runs on a thread
// of its own, so the record is guarded by a lock: creating and removing the
// pending file hold it too, a commit holds it from just before the move
// until the PendingFile is destroyed, and the handler keeps it until the
// process has ended.
struct InterruptCleanup {
  SRWLOCK lock = SRWLOCK_INIT;
  // The temporary names of pending files: a run may write the output and
  // files that describe it at once.
  struct PendingPath {
    bool used = false;
    wchar_t path[32768] = {0};
  } pending[4];
  // The output is in place: the run has succeeded, whatever comes now.
  bool committed = false;
};
InterruptCleanup g_cleanup;

OutputFileSeam g_seam;

// The main thread's holds on the cleanup lock: an SRW lock cannot be taken
// twice by one thread, and a group commit holds it once for each of its
// files, so only the first hold takes it and the last gives it back.
// Never touched by the handler's thread.
int g_holds = 0;

void Hold() {
  if (g_holds++ == 0) AcquireSRWLockExclusive(&g_cleanup.lock);
}

void Release() {
  if (--g_holds == 0) ReleaseSRWLockExclusive(&g_cleanup.lock);
}

class CleanupLock {
 public:
  CleanupLock() { Hold(); }
  ~CleanupLock() { Release(); }
  CleanupLock(const CleanupLock&) = delete;
  CleanupLock& operator=(const CleanupLock&) = delete;
};

BOOL WINAPI OnConsoleControl(DWORD) {
  // Ctrl+C, Ctrl+Break, closing the console window, logoff, shutdown.
  AcquireSRWLockExclusive(&g_cleanup.lock);
  if (g_cleanup.committed) ExitProcess(0);  // the output is in place and told
  for (const auto& pending : g_cleanup.pending) {
    if (pending.used) DeleteFileW(pending.path);
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

std::wstring ToWide(std::string_view text, UINT code_page) {
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string FromWide(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return std::string();
  int size = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                      nullptr);
  return text;
}

std::wstring WideName(const std::string& utf8_name) { return ToWide(utf8_name, CP_UTF8); }

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view text) {
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

bool IsConsole(DWORD std_handle) {
  DWORD mode;
  HANDLE handle = GetStdHandle(std_handle);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// " (reason)" for a Windows error code, short: the system's text on one line
// without its closing full stop.
std::string Reason(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                  FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                              nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", size);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(error);
  return FromWide(text, CP_UTF8);
}

// The common reasons a file does not open, which the tool words itself.
FileError::Cause CauseOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return FileError::Cause::kNoSuchFile;
    case ERROR_ACCESS_DENIED:
      return FileError::Cause::kPermission;
    default:
      return FileError::Cause::kOther;
  }
}

// Writes UTF-8 text to a standard handle: UTF-16 on a console, code page
// 949 bytes otherwise. Nothing is buffered, so the text is out before the
// next answer is read.
void WriteText(DWORD std_handle, std::string_view text) {
  HANDLE handle = GetStdHandle(std_handle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  std::wstring wide = ToWide(text, CP_UTF8);
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    const wchar_t* data = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
      DWORD written = 0;
      if (!WriteConsoleW(handle, data, chunk, &written, nullptr) || written == 0) return;
      data += written;
      left -= written;
    }
    return;
  }
  std::string bytes = FromWide(wide, kRedirectedCodePage);
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

class WindowsConsole : public Console {
 public:
  void WritePrompt(std::string_view text) override { WriteText(STD_OUTPUT_HANDLE, text); }
  void WriteMessage(std::string_view text) override {
    std::string line;
    for (char c : text) {
      if (c == '\n') line.push_back('\r');
      line.push_back(c);
    }
    line += "\r\n";
    WriteText(STD_ERROR_HANDLE, line);
  }
  bool IsInteractive() override { return _isatty(_fileno(stdin)) != 0; }
  // _getch reads the console itself, not standard input, without echo.
  void WaitForKey() override {
    // Arrow and function keys come as two codes, the first 0 or 0xE0; the
    // second must be read too, or it is left for the shell.
    int key = _getch();
    if (key == 0 || key == 0xE0) _getch();
  }
};

// Standard input, one line at a time, converted to UTF-8 (see the top of
// this file).
class AnswerBuffer : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    bool console = IsConsole(STD_INPUT_HANDLE);
    if (console && ReadConsoleLine()) {
      if (line_.empty()) return traits_type::eof();
      setg(line_.data(), line_.data(), line_.data() + line_.size());
      return traits_type::to_int_type(*gptr());
    }
    // A line at most 64 KiB at a time: the dialogue refuses any answer
    // past 8 KiB, and a runaway one must not be held whole first.
    constexpr size_t kLongestPiece = size_t{64} << 10;
    std::string raw;
    int c;
    while (raw.size() < kLongestPiece && (c = getc(stdin)) != EOF) {
      raw.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (raw.empty()) return traits_type::eof();
    if (IsAscii(raw)) {
      line_ = std::move(raw);
    } else if (console) {
      UINT code_page = GetConsoleCP();
      line_ = code_page == CP_UTF8 ? std::move(raw) : FromWide(ToWide(raw, code_page), CP_UTF8);
    } else if (IsValidUtf8(raw)) {
      line_ = std::move(raw);
    } else {
      line_ = FromWide(ToWide(raw, CP_ACP), CP_UTF8);
    }
    // A line that did not convert stays a line. (Pushed, not assigned: GCC
    // 12 at -O3 warns wrongly of an overlap in the assignment.)
    if (line_.empty()) line_.push_back('\n');
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  // One line typed in the console, as UTF-8 with "\n" for its CR LF, into
  // line_ (empty at the end of the answers: Ctrl+Z). False when the console
  // cannot be read this way.
  bool ReadConsoleLine() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring wide;
    wchar_t buffer[1024];
    for (;;) {
      DWORD got = 0;
      if (!ReadConsoleW(input, buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), &got,
                        nullptr)) {
        if (wide.empty()) return false;
        break;
      }
      if (got == 0) break;
      wide.append(buffer, got);
      if (wide.back() == L'\n') break;
    }
    size_t end_of_input = wide.find(L'\x1a');  // Ctrl+Z
    if (end_of_input != std::wstring::npos) wide.erase(end_of_input);
    if (wide.size() >= 2 && wide.compare(wide.size() - 2, 2, L"\r\n") == 0) wide.erase(wide.size() - 2, 1);
    line_ = FromWide(wide, CP_UTF8);
    return true;
  }

  std::string line_;
};

class HandleSource : public ByteSource {
 public:
  HandleSource(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~HandleSource() override { CloseHandle(handle_); }
  size_t Read(char* buffer, size_t size) override {
    DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, chunk, &got, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
      throw FileError(FileError::Action::kRead, name_, Reason(error));
    }
    return got;
  }
  bool Rewind() override {
    LARGE_INTEGER start{};
    return GetFileType(handle_) == FILE_TYPE_DISK && SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) != 0;
  }
  std::optional<size_t> ReadTail(char* buffer, size_t size) override {
    LARGE_INTEGER length{}, zero{}, position{};
    if (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileSizeEx(handle_, &length) ||
        !SetFilePointerEx(handle_, zero, &position, FILE_CURRENT)) {
      return std::nullopt;
    }
    if (static_cast<ULONGLONG>(length.QuadPart) < size) size = static_cast<size_t>(length.QuadPart);
    LARGE_INTEGER from{};
    from.QuadPart = length.QuadPart - static_cast<LONGLONG>(size);
    size_t got = 0;
    if (SetFilePointerEx(handle_, from, nullptr, FILE_BEGIN)) {
      while (got < size) {
        size_t n = Read(buffer + got, size - got);
        if (n == 0) break;  // the file shrank meanwhile
        got += n;
      }
    }
    // The copy goes on reading where it was.
    SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN);
    return got;
  }

 private:
  HANDLE handle_;
  std::string name_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// True when `name` leads to a device rather than a file: a name in the
// device namespace (\\.\COM1, \\.\pipe\x) or a reserved DOS device
// name in any directory, with any extension (NUL, nul.adofai, CON, AUX,
// PRN, COM1-9, LPT1-9, CONIN$, CONOUT$).
bool IsDeviceName(const std::wstring& name) {
  if (name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == L'.' &&
      IsSeparator(name[3])) {
    return true;
  }
  size_t start = name.find_last_of(L"\\/:");
  std::wstring base = name.substr(start == std::wstring::npos ? 0 : start + 1);
  base = base.substr(0, base.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
      base == L"CONOUT$") {
    return true;
  }
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
    wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
  }
  // What the system itself takes for a device.
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  full.resize(size);
  return full.compare(0, 4, L"\\\\.\\") == 0;
}

// What stands at the output's name now.
enum class OutputPlace { kFree, kFile, kLink, kRefused };

OutputPlace LookAtOutput(const std::wstring& name) {
  if (IsDeviceName(name)) return OutputPlace::kRefused;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OutputPlace::kFree;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OutputPlace::kRefused;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return OutputPlace::kLink;
  // No access asked for: only what kind of object it is.
  HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return OutputPlace::kFile;  // the move will tell
  DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK ? OutputPlace::kFile : OutputPlace::kRefused;
}

FileError NotRegularFile(const std::string& name) {
  return FileError(FileError::Action::kNotRegularFile, name, std::string());
}

// What stands at the output's name, if the commit may replace it: checked
// when the output is started, so nothing is made for a run that cannot end
// well (and a dry run refuses what the run would), and again at the
// commit. A read-only older file is refused: the system refuses to replace
// it, and a file kept aside with that attribute could not be removed.
OutputPlace CheckReplaceable(const std::wstring& wide_name, const std::string& name) {
  OutputPlace place = LookAtOutput(wide_name);
  if (place == OutputPlace::kRefused) throw NotRegularFile(name);
  DWORD attributes = GetFileAttributesW(wide_name.c_str());
  if (place == OutputPlace::kFile && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw FileError(FileError::Action::kWrite, name, Reason(ERROR_ACCESS_DENIED), FileError::Cause::kReadOnly);
  }
  return place;
}

// A free slot of the cleanup record, or -1. The lock must be held.
int FreeSlot() {
  for (int slot = 0; slot < 4; ++slot) {
    if (!g_cleanup.pending[slot].used) return slot;
  }
  return -1;
}

class WindowsPendingFile : public PendingFile {
 public:
  WindowsPendingFile(HANDLE handle, int slot, std::wstring temp_path, std::string name)
      : handle_(handle), slot_(slot), temp_path_(std::move(temp_path)), name_(std::move(name)) {}
  ~WindowsPendingFile() override {
    CleanupLock lock;
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!committed_) DeleteFileW(temp_path_.c_str());
    g_cleanup.pending[slot_].used = false;
    // Held since the commit, the lock is let go here, the success told.
    if (holding_) Release();
  }
  void Write(const char* data, size_t size) override {
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
        throw FileError(FileError::Action::kWrite, name_, Reason(GetLastError()));
      }
      data += written;
      size -= written;
    }
  }
  void Commit() override {
    PendingFile* self = this;
    CommitGroup(std::span<PendingFile* const>(&self, 1));
  }

 protected:
  // Every file is checked and closed before the first one moves; each
  // replaced output is kept aside under a backup name until the whole
  // group is in place, so a move that still fails puts every earlier one
  // back.
  void CommitGroup(std::span<PendingFile* const> files) override {
    for (size_t k = 0; k < files.size(); ++k) Hold();
    if (g_seam.before_rename != nullptr) g_seam.before_rename();
    size_t moved = 0;
    try {
      for (PendingFile* file : files) static_cast<WindowsPendingFile*>(file)->Prepare();
      for (; moved < files.size(); ++moved) static_cast<WindowsPendingFile*>(files[moved])->MoveIn();
    } catch (...) {
      // The older outputs are as they were; the new files go, then a
      // waiting Ctrl+C ends the run as it would have.
      while (moved > 0) static_cast<WindowsPendingFile*>(files[--moved])->MoveBack();
      for (PendingFile* file : files) static_cast<WindowsPendingFile*>(file)->Abandon();
      for (size_t k = 0; k < files.size(); ++k) Release();
      throw;
    }
    for (PendingFile* file : files) static_cast<WindowsPendingFile*>(file)->Finish();
    g_cleanup.committed = true;
  }

 private:
  void Prepare() {
    wide_name_ = WideName(name_);
    place_ = CheckReplaceable(wide_name_, name_);
    // The data reaches the disk before any name leads to it. No handle may
    // stay open on a file that is to be moved.
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    bool flushed = FlushFileBuffers(handle) != 0;
    DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(handle) && flushed) error = GetLastError();
    if (error != ERROR_SUCCESS) throw FileError(FileError::Action::kWrite, name_, Reason(error));
    if (g_seam.rename_fails != nullptr && g_seam.rename_fails(name_)) rename_refused_ = true;
  }

  void MoveIn() {
    if (rename_refused_) throw FileError(FileError::Action::kWrite, name_, Reason(ERROR_WRITE_FAULT));
    backup_path_ = temp_path_ + L".old";
    DWORD error = ERROR_SUCCESS;
    if (place_ == OutputPlace::kFile) {
      // Keeps the replaced file's attributes, ACLs and owner; the older
      // file stays under the backup name.
      if (ReplaceFileW(wide_name_.c_str(), temp_path_.c_str(), backup_path_.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        kept_aside_ = true;
        return;
      }
      error = GetLastError();
      // After this the output is gone under the backup name: put it back.
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        MoveFileExW(backup_path_.c_str(), wide_name_.c_str(), 0);
        throw FileError(FileError::Action::kWrite, name_, Reason(error));
      }
    }
    // A link, or a file system that cannot replace: the older one moves
    // aside, the new one in. A new output just moves in.
    if (place_ != OutputPlace::kFree) {
      if (!MoveFileExW(wide_name_.c_str(), backup_path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw FileError(FileError::Action::kWrite, name_, Reason(error != ERROR_SUCCESS ? error : GetLastError()));
      }
      kept_aside_ = true;
    }
    // Written through: the move is on the disk when the call returns.
    if (!MoveFileExW(temp_path_.c_str(), wide_name_.c_str(), MOVEFILE_WRITE_THROUGH)) {
      error = GetLastError();
      if (kept_aside_) MoveFileExW(backup_path_.c_str(), wide_name_.c_str(), 0);
      kept_aside_ = false;
      throw FileError(FileError::Action::kWrite, name_, Reason(error));
    }
  }

  void MoveBack() {
    MoveFileExW(wide_name_.c_str(), temp_path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (kept_aside_) MoveFileExW(backup_path_.c_str(), wide_name_.c_str(), 0);
    kept_aside_ = false;
  }

  void Abandon() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    DeleteFileW(temp_path_.c_str());
    g_cleanup.pending[slot_].used = false;
  }

  void Finish() {
    if (kept_aside_) DeleteFileW(backup_path_.c_str());
    committed_ = true;
    holding_ = true;
    g_cleanup.pending[slot_].used = false;
  }

  HANDLE handle_;
  int slot_;
  std::wstring temp_path_;
  std::string name_;
  std::wstring wide_name_;
  std::wstring backup_path_;
  OutputPlace place_ = OutputPlace::kFree;
  bool rename_refused_ = false;
  bool kept_aside_ = false;  // the older output is under backup_path_
  bool committed_ = false;
  bool holding_ = false;  // one of the commit's holds on the cleanup lock
};

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
    // Backup semantics let a directory open too, so it can be refused by
    // name, as on POSIX, rather than as a denied access.
    HANDLE handle = CreateFileW(WideName(name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      throw FileError(FileError::Action::kOpen, name, Reason(error), CauseOf(error));
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CloseHandle(handle);
      throw FileError(FileError::Action::kOpen, name, strerror(EISDIR), FileError::Cause::kIsDirectory);
    }
    return std::make_unique<HandleSource>(handle, name);
  }

  bool IsSameFile(const std::string& a, const std::string& b) override {
    BY_HANDLE_FILE_INFORMATION first, second;
    return Identify(a, &first) && Identify(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
  }

  std::unique_ptr<PendingFile> CreatePending(const std::string& name) override {
    std::wstring wide_name = WideName(name);
    CheckReplaceable(wide_name, name);
    // A short name beside the output, whatever the output's own length.
    size_t separator = wide_name.find_last_of(L"\\/:");
    std::wstring dir = separator == std::wstring::npos ? std::wstring() : wide_name.substr(0, separator + 1);
    // Hold the cleanup lock until the handler knows the name, so no Ctrl+C
    // can fall between creating the file and registering it.
    CleanupLock lock;
    g_cleanup.committed = false;
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 1000 && error == ERROR_FILE_EXISTS; ++attempt) {
      wchar_t temp_name[64];
      swprintf(temp_name, sizeof temp_name / sizeof temp_name[0], L"tiletune-%lx-%u.tmp",
               static_cast<unsigned long>(GetCurrentProcessId()), attempt);
      std::wstring temp_path = dir + temp_name;
      if (temp_path.size() + 4 >= sizeof g_cleanup.pending[0].path / sizeof(wchar_t)) {
        throw FileError(FileError::Action::kWrite, name, Reason(ERROR_FILENAME_EXCED_RANGE));
      }
      // Shared for deletion, so the control handler can remove it while it
      // is still open here.
      HANDLE handle = CreateFileW(temp_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        int slot = FreeSlot();
        if (slot < 0) {
          CloseHandle(handle);
          DeleteFileW(temp_path.c_str());
          throw FileError(FileError::Action::kWrite, name, Reason(ERROR_TOO_MANY_OPEN_FILES));
        }
        memcpy(g_cleanup.pending[slot].path, temp_path.c_str(), (temp_path.size() + 1) * sizeof(wchar_t));
        g_cleanup.pending[slot].used = true;
        return std::make_unique<WindowsPendingFile>(handle, slot, std::move(temp_path), name);
      }
      error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    }
    throw FileError(FileError::Action::kWrite, name, Reason(error));
  }

  bool IsSamePlace(const std::string& a, const std::string& b) override {
    std::optional<Place> first = PlaceOf(a), second = PlaceOf(b);
    // A folder that cannot be reached takes no file: the names are
    // compared as written.
    if (!first || !second) return a == b;
    // Names in a folder are told apart without regard to case.
    return first->volume == second->volume && first->index == second->index &&
           CompareStringOrdinal(first->base.c_str(), -1, second->base.c_str(), -1, TRUE) == CSTR_EQUAL;
  }

  bool IsDirectory(const std::string& name) override {
    DWORD attributes = GetFileAttributesW(WideName(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::string FullPath(const std::string& name) override {
    std::optional<std::wstring> full = FullWidePath(WideName(name));
    return full ? FromWide(*full, CP_UTF8) : name;
  }

 private:
  // Where a file written at a name lands: a name in a folder, the folder
  // as the system reaches it (a junction or a link to a folder leads to
  // its target).
  struct Place {
    DWORD volume;
    uint64_t index;
    std::wstring base;
  };

  static std::optional<std::wstring> FullWidePath(const std::wstring& wide) {
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(size);
    return full;
  }

  // The system takes "..", and the dots and spaces that end a name, by
  // their spelling before it looks at any folder: the full path is what it
  // opens.
  static std::optional<Place> PlaceOf(const std::string& name) {
    std::optional<std::wstring> full = FullWidePath(WideName(name));
    if (!full) return std::nullopt;
    size_t separator = full->find_last_of(L"\\/");
    if (separator == std::wstring::npos) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!IdentifyWide(full->substr(0, separator + 1), &info)) return std::nullopt;
    return Place{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                 full->substr(separator + 1)};
  }

  static bool Identify(const std::string& name, BY_HANDLE_FILE_INFORMATION* info) {
    return IdentifyWide(WideName(name), info);
  }

  static bool IdentifyWide(const std::wstring& name, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return known;
  }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  // The narrow argv is in the ANSI code page and loses any character outside
  // it; the wide command line has the names exactly.
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide_args == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(FromWide(wide_args[i], CP_UTF8));
  LocalFree(wide_args);
  return args;
}

std::istream& SystemAnswers() {
  static AnswerBuffer buffer;
  static std::istream answers(&buffer);
  return answers;
}

std::unique_ptr<Console> MakeSystemConsole() { return std::make_unique<WindowsConsole>(); }

std::unique_ptr<FileSystem> MakeSystemFileSystem() { return std::make_unique<WindowsFileSystem>(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

OutputFileSeam& OutputFileSeamForTests() { return g_seam; }

}  // namespace tiletune
