// Every text the tool shows, in one place so the dialogue reads as one
// voice. Texts are UTF-8; the platform shows them in its console's encoding.
#ifndef TILETUNE_APP_MESSAGES_H_
#define TILETUNE_APP_MESSAGES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "level/level_error.h"
#include "level/level_scanner.h"
#include "passes/speed/speed_pass.h"
#include "platform/file_system.h"

namespace tiletune::messages {

// Prompts and the closing message: the user's answer follows on the same
// line, so none of them ends with a line feed.
inline constexpr char kAskFileName[] = "파일이름 입력 확장명까지 : ";
inline constexpr char kAskPass[] = "1. 탭드시러 2. 법진귀찮 : ";
inline constexpr char kAskCircleCount[] = "마법진의 개수는 : ";
std::string AskCircleStart(int32_t number);
std::string AskCircleEnd(int32_t number);
std::string AskCircleBpm(int32_t number);
inline constexpr char kDone[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.";

// Messages on standard error.
inline constexpr char kNotANumber[] = "숫자를 입력하세요.";
inline constexpr char kAnswersEnded[] = "입력이 끝나서 작업을 중단합니다. 파일을 만들지 않았습니다.";
// File errors name the file in quotes, so a stray blank shows; `reason`
// is the system's own words.
std::string CannotOpen(std::string_view name, std::string_view reason);
std::string CannotRead(std::string_view name, std::string_view reason);
std::string CannotWrite(std::string_view name, std::string_view reason);
std::string InputIsOutput(std::string_view name);
// The output's name is taken by a device, a FIFO, a socket or a directory,
// which is left as it is.
std::string OutputNotRegularFile(std::string_view name);
std::string FileProblem(const FileError& error);
inline constexpr char kBpmAboveZero[] = "BPM은 0보다 큰 수여야 합니다.";
inline constexpr char kPressAnyKey[] = "아무 키나 누르면 종료합니다.";
inline constexpr char kNoCircleFloors[] = "이 레벨에는 마법진을 둘 수 있는 타일이 없습니다.";
std::string CircleOutsidePath(int32_t last_floor);

// What the level's path holds, told before the first question about it.
std::string PathFacts(int64_t tiles, int64_t midspins, int32_t last_circle_floor);

// The summary once the output is in place.
std::string Written(std::string_view full_path);
std::string MidspinSummary(size_t midspin_tiles, int64_t moved_events, int64_t inserted_pairs);
std::string SpeedSummary(const std::vector<SpeedPass::CircleReport>& reported, int64_t circles, int64_t events);
// Floors inside the circles that held a BPM event before the run.
std::string EarlierBpm(int64_t floors);
// A dry run ends with this instead of the name of the file written.
inline constexpr char kDryRun[] = "시험 실행이라 파일을 쓰지 않았습니다.";

// A level whose path cannot be read, or that has no path at all.
std::string LevelProblem(const LevelError& error);
// Why a level read to its end is not whole (no actions array, or the file
// ends before the array or the level closes); empty when it is.
std::string LevelRefusal(const LevelFacts& facts);
// A level the midspin pass has already corrected.
std::string AlreadyCorrected(int32_t midspin_floor);

// The command line.
extern const char kUsage[];
std::string UnknownOption(std::string_view option);
std::string SecondLevelFile(std::string_view name);
std::string MissingOutput(std::string_view option);
std::string SecondOutput(std::string_view name);

}  // namespace tiletune::messages

#endif  // TILETUNE_APP_MESSAGES_H_
