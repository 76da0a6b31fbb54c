#include "app/messages.h"

namespace tiletune::messages {

namespace {

std::string CircleQuestion(int32_t number, const char* what) {
  return std::to_string(number) + "번째 마법진의 " + what + "? : ";
}

// A name or token in quotes, unless it already stands in quotes.
std::string Quoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text);
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string AskCircleStart(int32_t number) { return CircleQuestion(number, "시작타일은"); }
std::string AskCircleEnd(int32_t number) { return CircleQuestion(number, "끝타일은"); }
std::string AskCircleBpm(int32_t number) { return CircleQuestion(number, "브픔은"); }

std::string CannotOpen(std::string_view name, std::string_view reason) {
  return "파일을 열 수 없습니다: " + Quoted(name) + " (" + std::string(reason) + ")";
}
std::string CannotRead(std::string_view name, std::string_view reason) {
  return "파일을 읽을 수 없습니다: " + Quoted(name) + " (" + std::string(reason) + ")";
}
std::string CannotWrite(std::string_view name, std::string_view reason) {
  return "파일을 쓸 수 없습니다: " + Quoted(name) + " (" + std::string(reason) +
         "). 파일을 만들지 않았습니다.";
}
std::string FileProblem(const FileError& error) {
  switch (error.action()) {
    case FileError::Action::kOpen:
      return CannotOpen(error.name(), error.reason());
    case FileError::Action::kRead:
      return CannotRead(error.name(), error.reason());
    case FileError::Action::kNotRegularFile:
      return OutputNotRegularFile(error.name());
    case FileError::Action::kWrite:
      break;
  }
  return CannotWrite(error.name(), error.reason());
}

std::string InputIsOutput(std::string_view name) {
  return "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: " + Quoted(name);
}

std::string PathFacts(int64_t tiles, int64_t midspins, int32_t last_circle_floor) {
  std::string text = "타일 " + std::to_string(tiles) + "개, 미드스핀 " + std::to_string(midspins) + "개, ";
  if (last_circle_floor < 1) return text + "마법진을 둘 수 있는 타일 없음";
  return text + "마법진 범위 1~" + std::to_string(last_circle_floor) + "번";
}

std::string EarlierBpm(int64_t floors) {
  return "마법진 안의 타일 " + std::to_string(floors) + "개에는 이미 BPM 이벤트가 있었습니다.";
}

std::string OutputNotRegularFile(std::string_view name) {
  return "출력 파일 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: \"" +
         std::string(name) + "\". 아무것도 바꾸지 않았습니다.";
}

std::string Written(std::string_view full_path) { return "만든 파일: " + std::string(full_path); }

std::string MidspinSummary(size_t midspin_tiles, int64_t moved_events, int64_t inserted_pairs) {
  return "미드스핀 타일 " + std::to_string(midspin_tiles) + "개: 이벤트 " + std::to_string(moved_events) +
         "개를 옮기고 속도 배율 쌍 " + std::to_string(inserted_pairs) + "개를 넣었습니다.";
}

std::string SpeedSummary(const std::vector<SpeedPass::CircleReport>& reported, int64_t circles, int64_t events) {
  std::string text;
  int32_t number = 0;
  for (const auto& report : reported) {
    ++number;
    text += std::to_string(number) + "번째 마법진 (" + std::to_string(report.circle.start_tile) + "~" +
            std::to_string(report.circle.end_tile) + "번 타일): BPM 이벤트 " + std::to_string(report.events) +
            "개\n";
  }
  if (circles > static_cast<int64_t>(reported.size())) {
    text += "... 마법진 " + std::to_string(circles - static_cast<int64_t>(reported.size())) + "개 더\n";
  }
  return text + "마법진 " + std::to_string(circles) + "개, BPM 이벤트를 모두 " + std::to_string(events) +
         "개 넣었습니다.";
}

std::string CircleOutsidePath(int32_t last_floor) {
  return "마법진은 1번부터 " + std::to_string(last_floor) + "번 타일 사이에 있어야 합니다.";
}

std::string LevelProblem(const LevelError& error) {
  std::string what;
  switch (error.problem()) {
    case tiletune::LevelProblem::kPathNotString:
      what = "\"pathData\"의 값이 문자열이 아닙니다";
      break;
    case tiletune::LevelProblem::kAnglesNotList:
      what = "\"angleData\"의 값이 배열이 아닙니다";
      break;
    case tiletune::LevelProblem::kAngleNotNumber:
      what = "\"angleData\"에 숫자가 아닌 값이 있습니다";
      break;
    case tiletune::LevelProblem::kAngleMissingComma:
      what = "\"angleData\"의 숫자 사이에 쉼표가 없습니다";
      break;
    case tiletune::LevelProblem::kAngleStrayComma:
      what = "\"angleData\"에 숫자 없는 쉼표가 있습니다";
      break;
    case tiletune::LevelProblem::kAngleOutOfRange:
      what = "\"angleData\"의 숫자가 너무 큽니다";
      break;
    case tiletune::LevelProblem::kPathUnterminated:
      what = "\"pathData\" 문자열이 끝나기 전에 파일이 끝납니다";
      break;
    case tiletune::LevelProblem::kAnglesUnterminated:
      what = "\"angleData\" 배열이 끝나기 전에 파일이 끝납니다";
      break;
    case tiletune::LevelProblem::kTooManyTiles:
      return "경로의 타일이 너무 많아 층 번호를 매길 수 없습니다. 파일을 만들지 않았습니다.";
    case tiletune::LevelProblem::kNoPath:
      return "레벨 파일이 아닙니다: \"actions\" 배열 앞에 경로(\"pathData\" 또는 \"angleData\")가 없습니다. "
             "파일을 만들지 않았습니다.";
    case tiletune::LevelProblem::kHeldTooLong:
      return "레벨을 읽을 수 없습니다: \"actions\" 배열의 이벤트 하나가 64 MiB가 넘도록 닫히지 않습니다. "
             "파일을 만들지 않았습니다.";
    case tiletune::LevelProblem::kNone:
      break;
  }
  if (!error.token().empty()) what += " (" + Quoted(error.token()) + ")";
  return "레벨을 읽을 수 없습니다: " + std::to_string(error.line()) + "번째 줄: " + what +
         ". 파일을 만들지 않았습니다.";
}

std::string LevelRefusal(const LevelFacts& facts) {
  const char* what = nullptr;
  if (!facts.actions_found) {
    what = "\"actions\" 배열이 없습니다";
  } else if (!facts.actions_closed) {
    what = "\"actions\" 배열이 닫히기 전에 파일이 끝납니다. 파일이 잘린 것 같습니다";
  } else if (!facts.object_closed) {
    what = "레벨의 마지막 \"}\" 전에 파일이 끝납니다. 파일이 잘린 것 같습니다";
  } else {
    return "";
  }
  return "레벨을 읽을 수 없습니다: " + std::string(what) + ". 파일을 만들지 않았습니다.";
}

std::string AlreadyCorrected(int32_t midspin_floor) {
  return "이미 미드스핀 보정을 한 레벨입니다: " + std::to_string(midspin_floor) + "번 미드스핀 타일에 속도 배율 20이, " +
         std::to_string(int64_t{midspin_floor} - 1) + "번 타일에 0.05가 있습니다. 파일을 만들지 않았습니다.";
}

std::string UnknownOption(std::string_view option) {
  return "알 수 없는 옵션 / unknown option: " + std::string(option);
}

std::string SecondLevelFile(std::string_view name) {
  return "레벨 파일은 하나만 줄 수 있습니다 / only one level file: " + std::string(name);
}

std::string MissingOutput(std::string_view option) {
  return std::string(option) + " 뒤에 출력 파일 이름이 없습니다 / " + std::string(option) + " needs a file name";
}

std::string SecondOutput(std::string_view name) {
  return "출력 파일은 하나만 줄 수 있습니다 / only one output: " + std::string(name);
}

const char kUsage[] =
    "사용법: tiletune [-o 출력파일] [레벨파일]\n"
    "Usage: tiletune [-o OUTPUT] [LEVEL]\n"
    "\n"
    "레벨 파일을 복사해 새 파일을 만듭니다 (기본: 현재 폴더).\n"
    "Copies a level into a new file (by default in the current directory).\n"
    "\n"
    "  1 (탭드시러)  미드스핀 앞 타일의 이벤트를 미드스핀 타일로 옮기고 속도 배율 쌍을 넣어\n"
    "                less_midspin_bug.adofai 를 만듭니다.\n"
    "                Moves events onto midspin tiles and adds speed-multiplier pairs:\n"
    "                writes less_midspin_bug.adofai.\n"
    "  2 (법진귀찮)  마법진의 시작 타일, 끝 타일, BPM을 묻고 각도가 바뀌는 타일마다 BPM 이벤트를 넣어\n"
    "                get_speed.adofai 를 만듭니다.\n"
    "                Asks for magic circles and adds a BPM event wherever the travel\n"
    "                angle changes: writes get_speed.adofai.\n"
    "\n"
    "레벨 파일을 주면 파일 이름을 묻지 않습니다. 답은 한 줄에 하나씩 파이프로 넣을 수 있습니다.\n"
    "Given a LEVEL, the file-name question is skipped. Answers can be piped in, one per line:\n"
    "  printf '2\\n1\\n1\\n4\\n120\\n' | tiletune level.adofai\n"
    "\n"
    "  -o, --output FILE  FILE 에 씁니다; 폴더이면 그 안에 기본 이름으로 씁니다.\n"
    "                     write to FILE; a directory gets the pass's own file name inside it\n"
    "  -h, --help     이 도움말 / this help\n"
    "  --version      버전 / version\n";

}  // namespace tiletune::messages
