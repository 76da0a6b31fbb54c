#include "app/command_line.h"

namespace tiletune {

const char kUsage[] =
    "사용법: tiletune [레벨파일]\n"
    "Usage: tiletune [LEVEL]\n"
    "\n"
    "레벨 파일을 한 줄씩 복사해 현재 폴더에 새 파일을 만듭니다.\n"
    "Copies a level line by line into a new file in the current directory.\n"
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
    "  -h, --help     이 도움말 / this help\n"
    "  --version      버전 / version\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  for (const std::string& arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "-h" || arg == "--help")) {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kHelp;
    } else if (!options_done && arg == "--version") {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kVersion;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return {CommandLine::Action::kUsageError, std::nullopt, "알 수 없는 옵션 / unknown option: " + arg};
    } else if (line.level_name) {
      return {CommandLine::Action::kUsageError, std::nullopt,
              "레벨 파일은 하나만 줄 수 있습니다 / only one level file: " + arg};
    } else {
      line.level_name = arg;
    }
  }
  return line;
}

}  // namespace tiletune
