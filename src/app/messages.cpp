#include "app/messages.h"

namespace tiletune::messages {

namespace {

std::string CircleQuestion(int32_t number, const char* what) {
  return std::to_string(number) + "번째 마법진의 " + what + "? : ";
}

}  // namespace

std::string AskCircleStart(int32_t number) { return CircleQuestion(number, "시작타일은"); }
std::string AskCircleEnd(int32_t number) { return CircleQuestion(number, "끝타일은"); }
std::string AskCircleBpm(int32_t number) { return CircleQuestion(number, "브픔은"); }

std::string CannotOpen(std::string_view name, std::string_view reason) {
  return "파일을 열 수 없습니다: \"" + std::string(name) + "\" (" + std::string(reason) + ")";
}
std::string CannotRead(std::string_view name, std::string_view reason) {
  return "파일을 읽을 수 없습니다: \"" + std::string(name) + "\" (" + std::string(reason) + ")";
}
std::string CannotWrite(std::string_view name, std::string_view reason) {
  return "파일을 쓸 수 없습니다: \"" + std::string(name) + "\" (" + std::string(reason) +
         "). 파일을 만들지 않았습니다.";
}
std::string FileProblem(const FileError& error) {
  switch (error.action()) {
    case FileError::Action::kOpen:
      return CannotOpen(error.name(), error.reason());
    case FileError::Action::kRead:
      return CannotRead(error.name(), error.reason());
    case FileError::Action::kWrite:
      break;
  }
  return CannotWrite(error.name(), error.reason());
}

std::string InputIsOutput(std::string_view name) {
  return "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: \"" + std::string(name) + "\"";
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
  }
  if (!error.token().empty()) what += " (\"" + error.token() + "\")";
  return "레벨을 읽을 수 없습니다: " + std::to_string(error.line()) + "번째 줄: " + what +
         ". 파일을 만들지 않았습니다.";
}

std::string LevelWarnings(const LevelFacts& facts) {
  std::string text;
  auto add = [&text](const char* line) {
    if (!text.empty()) text += '\n';
    text += line;
  };
  if (facts.path_after_actions) {
    add("경고: 경로(\"pathData\" 또는 \"angleData\")가 \"actions\" 뒤에 있어서 쓰지 않았습니다.");
  } else if (!facts.path_found) {
    add("경고: 경로(\"pathData\" 또는 \"angleData\")를 찾지 못했습니다.");
  }
  if (!facts.actions_found) {
    add("경고: \"actions\" 배열을 찾지 못해서 아무것도 넣지 않고 그대로 복사했습니다.");
  } else if (!facts.actions_closed) {
    add("경고: \"actions\" 배열이 닫히지 않아서 아무것도 넣지 않았습니다.");
  } else if (!facts.path_found) {
    add("경로가 없어서 타일에 맞춘 이벤트는 넣지 않았습니다.");
  }
  return text;
}

}  // namespace tiletune::messages
