#include "app/texts.h"

namespace tiletune {

namespace {

// Korean first: it is what the tool has always said. The command line's
// Korean texts carry their English too, since they are read before anyone
// chose a language.
constexpr TextEntry kTable[] = {
    {Text::kUsage,
     "사용법: tiletune [옵션] [레벨파일]\n"
     "Usage: tiletune [OPTIONS] [LEVEL]\n"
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
     "작업을 옵션으로 고르면 아무것도 묻지 않습니다 / with the pass as an option nothing is asked:\n"
     "  tiletune --speed --circle 1-4@120 level.adofai\n"
     "\n"
     "  --midspin             1 (탭드시러) 작업 / the midspin pass\n"
     "  --speed               2 (법진귀찮) 작업, 마법진 없이 / the speed pass, no circles\n"
     "  --circle FROM-TO@BPM  마법진 하나 (여러 번 가능, --speed 포함)\n"
     "                        one magic circle (repeatable, implies --speed)\n"
     "  -o, --output FILE     FILE 에 씁니다; 폴더이면 그 안에 기본 이름으로 씁니다.\n"
     "                        write to FILE; a directory gets the pass's own file name inside it\n"
     "  -n, --dry-run         파일을 쓰지 않고 결과만 알려 줍니다 / run, but write no level\n"
     "  --changes FILE        바뀐 내용을 모두 CSV 로 씁니다 / list every change in FILE (CSV)\n"
     "  --lang en|ko          English / 한국어 (기본 / default: ko, 또는 / or TILETUNE_LANG)\n"
     "  -h, --help     이 도움말 / this help\n"
     "  --version      버전 / version\n",
     "Usage: tiletune [OPTIONS] [LEVEL]\n"
     "\n"
     "Copies a level into a new file (by default in the current directory).\n"
     "\n"
     "  1 (midspin)  Moves events onto midspin tiles and adds speed-multiplier pairs:\n"
     "               writes less_midspin_bug.adofai.\n"
     "  2 (speed)    Asks for magic circles and adds a BPM event wherever the travel\n"
     "               angle changes: writes get_speed.adofai.\n"
     "\n"
     "Given a LEVEL, the file-name question is skipped. Answers can be piped in, one per line:\n"
     "  printf '2\\n1\\n1\\n4\\n120\\n' | tiletune level.adofai\n"
     "With the pass as an option nothing is asked:\n"
     "  tiletune --speed --circle 1-4@120 level.adofai\n"
     "\n"
     "  --midspin             the midspin pass\n"
     "  --speed               the speed pass, no circles unless --circle is given\n"
     "  --circle FROM-TO@BPM  one magic circle (repeatable, in order; implies --speed)\n"
     "  -o, --output FILE     write to FILE; a directory gets the pass's own file name inside it\n"
     "  -n, --dry-run         run the pass and report, but write no level\n"
     "  --changes FILE        list every change in FILE (CSV)\n"
     "  --lang en|ko          the language of prompts and messages (default: ko, or TILETUNE_LANG)\n"
     "  -h, --help     this help\n"
     "  --version      version\n"},
    {Text::kUnknownOption, "알 수 없는 옵션 / unknown option: {1}", "unknown option: {1}"},
    {Text::kSecondLevelFile, "레벨 파일은 하나만 줄 수 있습니다 / only one level file: {1}",
     "only one level file: {1}"},
    {Text::kMissingOutput, "{1} 뒤에 출력 파일 이름이 없습니다 / {1} needs a file name", "{1} needs a file name"},
    {Text::kSecondOutput, "출력 파일은 하나만 줄 수 있습니다 / only one output: {1}", "only one output: {1}"},
    {Text::kMissingChanges, "{1} 뒤에 CSV 파일 이름이 없습니다 / {1} needs a file name", "{1} needs a file name"},
    {Text::kSecondChanges, "CSV 파일은 하나만 줄 수 있습니다 / only one list of changes: {1}",
     "only one list of changes: {1}"},
    {Text::kMissingCircle, "{1} 뒤에 마법진이 없습니다 / {1} needs FROM-TO@BPM", "{1} needs FROM-TO@BPM"},
    {Text::kMalformedCircle,
     "마법진은 시작타일-끝타일@BPM 으로 씁니다 (예: 1-8@150) / a circle is FROM-TO@BPM (e.g. 1-8@150): {1}",
     "a circle is FROM-TO@BPM (e.g. 1-8@150): {1}"},
    {Text::kMissingLanguage, "{1} 뒤에 언어가 없습니다 (en, ko) / {1} needs en or ko", "{1} needs en or ko"},
    {Text::kUnknownLanguage, "알 수 없는 언어 / unknown language: {1} (en, ko)", "unknown language: {1} (en, ko)"},
    {Text::kTwoPasses, "--midspin 과 --speed 는 함께 쓸 수 없습니다 / --midspin and --speed exclude each other",
     "--midspin and --speed exclude each other"},
    {Text::kCircleWithMidspin,
     "--circle 은 법진귀찮 작업에만 씁니다 / --circle is for the speed pass, not --midspin",
     "--circle is for the speed pass, not --midspin"},
    {Text::kPassWithoutLevel,
     "{1} 로 작업을 고르면 레벨 파일 이름도 주어야 합니다 / {1} needs a level file name",
     "{1} needs a level file name"},
    {Text::kSeeHelp, "tiletune --help", "tiletune --help"},
};

constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kTable); ++i) {
    if (static_cast<size_t>(kTable[i].id) != i) return false;
  }
  return std::size(kTable) == static_cast<size_t>(Text::kCount);
}
static_assert(InOrder(), "kTable holds every Text once, in the order of the enum");

}  // namespace

std::optional<Language> ParseLanguage(std::string_view name) {
  if (name == "ko") return Language::kKorean;
  if (name == "en") return Language::kEnglish;
  return std::nullopt;
}

std::span<const TextEntry> TextTable() { return kTable; }

std::string_view Texts::operator[](Text id) const {
  const TextEntry& entry = kTable[static_cast<size_t>(id)];
  return language_ == Language::kEnglish ? entry.english : entry.korean;
}

std::string Texts::Format(Text id, std::initializer_list<std::string_view> values) const {
  return FillPlaceholders((*this)[id], values);
}

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size() + 32);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      size_t n = static_cast<size_t>(pattern[i + 1] - '1');
      if (n < values.size()) {
        text += values.begin()[n];
        i += 2;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace tiletune
