/*
 * Holds what the program says, in Korean and English, as one constant table indexed by Text, and
 * turns its entries into finished sentences. A lookup picks the column for the language of the
 * Texts object, and the places {1} to {9} in that pattern are then filled from a list of strings,
 * so each language can put the same values in its own order. The order of the table is checked
 * while compiling, which is what lets the lookup be a plain index. Beside this, it reads language
 * names and makes control characters in a text visible. The functions share no state but the
 * read-only table.
 */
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
     "  --restore-bpm         마법진이 끝난 뒤 원래 BPM으로 되돌립니다\n"
     "                        end each circle at the level's own BPM\n"
     "  --timeline FILE       타일마다의 BPM, 작업 전과 후를 CSV 로 씁니다\n"
     "                        write the BPM by floor, before and after the pass, to FILE (CSV)\n"
     "  --times FILE          타일마다의 각도, BPM, 시간(ms)과 도달 시각을 작업 전과 후 CSV 로 씁니다\n"
     "                        write every tile's angle, BPM, duration (ms) and time reached (s),\n"
     "                        before and after the pass, to FILE (CSV)\n"
     "  --lang en|ko          English / 한국어 (기본 / default: ko, 또는 / or TILETUNE_LANG)\n"
     "  -h, --help     이 도움말 / this help\n"
     "  --version      버전 / version\n"
     "  --             옵션의 끝: 그 뒤는 '-'로 시작해도 레벨 파일 이름입니다\n"
     "                 end of options: what follows is the level, even if it starts with -\n"
     "\n"
     "값을 받는 긴 옵션은 = 뒤에 값을 줄 수도 있습니다 / long options take their value after = too:\n"
     "  --circle=1-8@150 --changes=c.csv --output=out.adofai\n"
     "\n"
     "종료 상태 / exit status:\n"
     "  0  새 파일을 만들었습니다 / the new file is in place\n"
     "  1  작업이 실패했습니다. 파일을 만들지 않았습니다 / the run failed: no file was written\n"
     "  2  명령줄을 따를 수 없습니다 / the command line was refused\n",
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
     "  --restore-bpm         end each circle at the level's own BPM\n"
     "  --timeline FILE       write the BPM by floor, before and after the pass, to FILE (CSV)\n"
     "  --times FILE          write every tile's angle, BPM, duration (ms) and time reached (s),\n"
     "                        before and after the pass, to FILE (CSV)\n"
     "  --lang en|ko          the language of prompts and messages (default: ko, or TILETUNE_LANG)\n"
     "  -h, --help     this help\n"
     "  --version      version\n"
     "  --             end of options: what follows is the level, even if it starts with -\n"
     "\n"
     "Long options take their value after = too:\n"
     "  --circle=1-8@150 --changes=c.csv --output=out.adofai\n"
     "\n"
     "Exit status:\n"
     "  0  the new file is in place\n"
     "  1  the run failed: no file was written\n"
     "  2  the command line was refused\n"},
    {Text::kUnknownOption, "알 수 없는 옵션 / unknown option: {1}", "unknown option: {1}"},
    {Text::kSecondLevelFile, "레벨 파일은 하나만 줄 수 있습니다 / only one level file: {1}",
     "only one level file: {1}"},
    {Text::kMissingOutput, "{1} 뒤에 출력 파일 이름이 없습니다 / {1} needs a file name", "{1} needs a file name"},
    {Text::kOutputDash,
     "레벨을 표준 출력으로 쓸 수는 없습니다. \"-\"라는 이름의 파일이라면 ./{1} 처럼 주세요 / "
     "the level cannot be written to standard output; for a file named \"-\" give ./{1}",
     "the level cannot be written to standard output; for a file named \"-\" give ./{1}"},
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
    {Text::kMissingTimeline, "{1} 뒤에 CSV 파일 이름이 없습니다 / {1} needs a file name", "{1} needs a file name"},
    {Text::kSecondTimeline, "속도 CSV 파일은 하나만 줄 수 있습니다 / only one timeline: {1}",
     "only one timeline: {1}"},
    {Text::kRestoreWithMidspin,
     "--restore-bpm 은 법진귀찮 작업에만 씁니다 / --restore-bpm is for the speed pass, not --midspin",
     "--restore-bpm is for the speed pass, not --midspin"},

    {Text::kAskFileName, "파일이름 입력 확장명까지 : ", "Level file name, with its extension : "},
    {Text::kAskPass, "1. 탭드시러 2. 법진귀찮 : ", "1. midspin pass 2. speed pass : "},
    {Text::kAskCircleCount, "마법진의 개수는 : ", "How many magic circles : "},
    {Text::kAskCircleStart, "{1}번째 마법진의 시작타일은? : ", "Circle {1}, first tile? : "},
    {Text::kAskCircleEnd, "{1}번째 마법진의 끝타일은? : ", "Circle {1}, last tile? : "},
    {Text::kAskCircleBpm, "{1}번째 마법진의 브픔은? : ", "Circle {1}, BPM? : "},
    {Text::kDone, "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.",
     "The new file has been written. Press any key to end the program."},
    {Text::kAskRestoreBpm, "마법진이 끝난 뒤 원래 BPM으로 되돌릴까요? (1 = 예) : ",
     "Return to the level's own BPM after each circle? (1 = yes) : "},
    {Text::kDoneNoKey, "새파일이 생성되었습니다.", "The new file has been written."},

    {Text::kNotANumber, "숫자를 입력하세요.", "Please enter a number."},
    {Text::kBpmAboveZero, "BPM은 0보다 큰 수여야 합니다.", "The BPM must be a number above 0."},
    {Text::kBpmTooLarge, "BPM은 {1} 이하여야 합니다. 그보다 크면 BPM 이벤트의 값이 무한대가 됩니다.",
     "The BPM must be at most {1}; above it a BPM event's value would be infinite."},
    {Text::kNoCircleFloors, "이 레벨에는 마법진을 둘 수 있는 타일이 없습니다.",
     "This level has no tile a magic circle can use."},
    {Text::kCircleOutsidePath, "마법진은 1번부터 {1}번 타일 사이에 있어야 합니다.",
     "A magic circle must lie between tiles 1 and {1}."},
    {Text::kAnswersEnded, "입력이 끝나서 작업을 중단합니다. 파일을 만들지 않았습니다.",
     "The answers ended, so the run stops. No file was written."},
    {Text::kPressAnyKey, "아무 키나 누르면 종료합니다.", "Press any key to end."},
    {Text::kNotAWholeNumber, "정수를 입력하세요.", "Please enter a whole number."},
    {Text::kNumberOutOfRange, "범위를 벗어난 수입니다: {1}. -2147483648부터 2147483647까지의 정수를 입력하세요.",
     "The number {1} is out of range: please enter a whole number from -2147483648 to 2147483647."},
    {Text::kRefusedAnswer, "{1} (질문 \"{2}\"의 답 \"{3}\") 파일을 만들지 않았습니다.",
     "{1} (the answer \"{3}\" to \"{2}\") No file was written."},
    {Text::kBpmTooSmall,
     "{1}번째 마법진의 BPM은 {2} 이상이어야 합니다. 그보다 작으면 BPM 이벤트의 값이 0.000000으로 쓰입니다.",
     "The BPM of circle {1} must be at least {2}; below it one of its BPM events would be written as 0.000000."},
    {Text::kNoBpmFitsCircle,
     "{1}번째 마법진에 맞는 BPM이 없습니다. 거의 돌지 않는 타일이 있어서 {2} 이하의 어떤 BPM에서도 그 BPM "
     "이벤트의 값이 0.000000으로 쓰입니다.",
     "No BPM fits circle {1}: one of its tiles turns so little that its BPM event would be written as 0.000000 "
     "at any BPM up to {2}."},
    {Text::kAnswerTooLong, "답이 너무 깁니다. 8 KiB가 넘는 답은 받지 않습니다.",
     "The answer is too long: none longer than 8 KiB is taken."},

    {Text::kCannotOpen, "파일을 열 수 없습니다: {1} ({2})", "Cannot open the file {1} ({2})"},
    {Text::kCannotRead, "파일을 읽을 수 없습니다: {1} ({2})", "Cannot read the file {1} ({2})"},
    {Text::kCannotWrite, "파일을 쓸 수 없습니다: {1} ({2}). 파일을 만들지 않았습니다.",
     "Cannot write the file {1} ({2}). No file was written."},
    {Text::kInputIsOutput,
     "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: {1}. -o 로 다른 이름을 주세요 (예: -o fixed.adofai). "
     "파일을 만들지 않았습니다.",
     "The level is the output file itself and cannot be overwritten: {1}. Choose another name with -o "
     "(e.g. -o fixed.adofai). No file was written."},

    {Text::kOutputNotRegularFile,
     "출력 파일 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: {1}. "
     "아무것도 바꾸지 않았습니다.",
     "The output's name is taken by something that is not a regular file (a device, a FIFO, a socket or a "
     "folder), so nothing was written: {1}. Nothing was changed."},
    {Text::kChangesIsLevel, "바뀐 내용 목록을 레벨 파일에 쓸 수는 없습니다: {1}",
     "The list of changes cannot go into the level itself: {1}"},
    {Text::kChangesNotRegularFile,
     "바뀐 내용 목록 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: {1}. "
     "아무것도 바꾸지 않았습니다.",
     "The name of the list of changes is taken by something that is not a regular file (a device, a FIFO, a "
     "socket or a folder), so nothing was written: {1}. Nothing was changed."},
    {Text::kNoSuchFile, "그런 파일이나 폴더가 없습니다", "No such file or directory"},
    {Text::kPermissionDenied, "권한이 없습니다", "Permission denied"},
    {Text::kIsFolder, "폴더입니다", "Is a directory"},
    {Text::kTimelineNotRegularFile,
     "타일별 BPM 목록 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: {1}. "
     "아무것도 바꾸지 않았습니다.",
     "The name of the BPM by floor is taken by something that is not a regular file (a device, a FIFO, a "
     "socket or a folder), so nothing was written: {1}. Nothing was changed."},
    {Text::kNoChangeAllowed, "폴더나 파일이 append-only 또는 immutable 속성이라 바꾸거나 지울 수 없습니다",
     "the folder or the file is append-only or immutable: nothing there may be replaced or removed"},
    {Text::kOwnedByOther,
     "기존 파일이 다른 사용자의 것인데, 이 폴더에는 sticky 비트가 있어 파일의 주인만 바꾸거나 지울 수 있습니다",
     "the older file belongs to another user, and the folder has the sticky bit: only a file's owner may "
     "replace or remove it there"},
    {Text::kReadOnly, "기존 파일이 읽기 전용입니다: 그 속성을 풀어야 바꿀 수 있습니다",
     "the older file is read-only: clear that attribute to replace it"},
    {Text::kCouldNotRemove, "이번 실행에서 만든 파일을 지울 수 없었습니다: {1}. 직접 지워 주세요.",
     "Could not remove {1}, which this run made: please remove it yourself."},
    {Text::kNameHoldsNul, "파일 이름에는 NUL 바이트가 들어갈 수 없습니다",
     "a file name cannot hold a NUL byte"},
    {Text::kBpmWithExponent, "BPM은 지수 없이 숫자로 쓰세요: {1}", "Write the BPM in digits, without an exponent: {1}"},
    {Text::kBpmExponentTooLarge, "BPM은 지수 없이 숫자로 쓰세요. 이 수는 BPM으로 쓰기에 너무 큽니다.",
     "Write the BPM in digits, without an exponent; this one is too large for a BPM anyway."},
    {Text::kRefusedCircle, "{1} ({2}번째 마법진, --circle {3}) 파일을 만들지 않았습니다.",
     "{1} (circle {2}, --circle {3}) No file was written."},
    {Text::kTooManyBpmEvents,
     "마법진이 BPM 이벤트를 너무 많이 넣습니다: {1}번째 마법진까지 {2}개로, 이 레벨에 넣을 수 있는 {3}개(경로의 타일마다 "
     "{4}개, 적어도 {5}개)를 넘습니다. 겹치는 마법진은 서로의 이벤트를 덮어쓸 뿐입니다. 파일을 만들지 않았습니다.",
     "The magic circles would insert too many BPM events: {2} up to circle {1}, more than the {3} a run may insert "
     "in this level ({4} for each tile of its path, and at least {5}). Circles that overlap only override one "
     "another's events. No file was written."},

    {Text::kPathFacts, "타일 {1}개, 미드스핀 {2}개, 마법진 범위 1~{3}번",
     "Tiles: {1}, midspins: {2}, circles on tiles 1 to {3}"},
    {Text::kPathFactsNoCircle, "타일 {1}개, 미드스핀 {2}개, 마법진을 둘 수 있는 타일 없음",
     "Tiles: {1}, midspins: {2}, no tile a circle can use"},
    {Text::kLevelProblemAt, "레벨을 읽을 수 없습니다: {1}번째 줄: {2}. 파일을 만들지 않았습니다.",
     "Cannot read the level: line {1}: {2}. No file was written."},
    {Text::kPathNotString, "\"pathData\"의 값이 문자열이 아닙니다", "the value of \"pathData\" is not a string"},
    {Text::kAnglesNotList, "\"angleData\"의 값이 배열이 아닙니다", "the value of \"angleData\" is not a list"},
    {Text::kAngleNotNumber, "\"angleData\"에 숫자가 아닌 값이 있습니다", "\"angleData\" holds something other than a number"},
    {Text::kAngleMissingComma, "\"angleData\"의 숫자 사이에 쉼표가 없습니다",
     "\"angleData\" lacks a comma between two numbers"},
    {Text::kAngleStrayComma, "\"angleData\"에 숫자 없는 쉼표가 있습니다", "\"angleData\" has a comma without a number"},
    {Text::kAngleOutOfRange, "\"angleData\"의 숫자가 너무 큽니다", "a number in \"angleData\" is too large"},
    {Text::kPathUnterminated, "\"pathData\" 문자열이 끝나기 전에 파일이 끝납니다",
     "the file ends before the \"pathData\" string does"},
    {Text::kAnglesUnterminated, "\"angleData\" 배열이 끝나기 전에 파일이 끝납니다",
     "the file ends before the \"angleData\" list does"},
    {Text::kTooManyTiles, "경로의 타일이 너무 많아 층 번호를 매길 수 없습니다. 파일을 만들지 않았습니다.",
     "The path has too many tiles to number its floors. No file was written."},
    {Text::kNoPath,
     "레벨 파일이 아닙니다: \"actions\" 배열 앞에 경로(\"pathData\" 또는 \"angleData\")가 없습니다. "
     "파일을 만들지 않았습니다.",
     "Not a level file: no path (\"pathData\" or \"angleData\") before the \"actions\" array. "
     "No file was written."},
    {Text::kHeldTooLong,
     "레벨을 읽을 수 없습니다: \"actions\" 배열의 이벤트 하나가 64 MiB가 넘도록 닫히지 않습니다. "
     "파일을 만들지 않았습니다.",
     "Cannot read the level: an event of the \"actions\" array does not close within 64 MiB. "
     "No file was written."},
    {Text::kBlanksTooLong,
     "레벨을 읽을 수 없습니다: \"actions\" 배열의 이벤트 뒤의 공백이 64 MiB가 넘도록 이어집니다. "
     "파일을 만들지 않았습니다.",
     "Cannot read the level: the blanks after an event of the \"actions\" array go on for more than "
     "64 MiB. No file was written."},
    {Text::kNumberTooLong,
     "레벨을 읽을 수 없습니다: 4 KiB가 넘는 숫자가 있습니다. 파일을 만들지 않았습니다.",
     "Cannot read the level: it holds a number longer than 4 KiB. No file was written."},
    {Text::kNoObject,
     "레벨 파일이 아닙니다: 처음 64 KiB 안에 \"{\"로 시작하는 객체가 없거나, 그 앞에 NUL 바이트가 있습니다. "
     "파일을 만들지 않았습니다.",
     "Not a level file: no object (\"{\") begins within its first 64 KiB, or NUL bytes come before it. "
     "No file was written."},
    {Text::kPathTooFar,
     "레벨을 읽을 수 없습니다: 경로(\"pathData\" 또는 \"angleData\")가 처음 64 MiB 안에서 시작되지 않습니다. "
     "파이프로 받은 레벨은 64 MiB까지만 보관합니다. 레벨을 파일로 주세요. 파일을 만들지 않았습니다.",
     "Cannot read the level: its path (\"pathData\" or \"angleData\") does not begin within the first 64 MiB, "
     "which is as much of a level read from a pipe as is kept. Give the level as a file. No file was written."},
    {Text::kPathAfterActionsTooFar,
     "레벨을 읽을 수 없습니다: 경로(\"pathData\" 또는 \"angleData\")가 \"actions\" 배열 뒤, 처음 64 MiB "
     "너머에 있습니다. 파이프로 받은 레벨은 64 MiB까지만 보관합니다. 레벨을 파일로 주세요. 파일을 만들지 않았습니다.",
     "Cannot read the level: its path (\"pathData\" or \"angleData\") stands after the \"actions\" array, "
     "beyond the first 64 MiB, which is as much of a level read from a pipe as is kept. Give the level as a file. "
     "No file was written."},
    {Text::kOutOfMemory, "메모리가 부족해 작업을 마칠 수 없습니다. 파일을 만들지 않았습니다.",
     "Not enough memory to finish the run. No file was written."},
    {Text::kLevelNotWhole, "레벨을 읽을 수 없습니다: {1}. 파일을 만들지 않았습니다.",
     "Cannot read the level: {1}. No file was written."},
    {Text::kNoActions, "\"actions\" 배열이 없습니다", "there is no \"actions\" array"},
    {Text::kActionsUnclosed, "\"actions\" 배열이 닫히기 전에 파일이 끝납니다. 파일이 잘린 것 같습니다",
     "the file ends before the \"actions\" array closes. The file seems to be cut short"},
    {Text::kLevelUnclosed, "레벨의 마지막 \"}\" 전에 파일이 끝납니다. 파일이 잘린 것 같습니다",
     "the file ends before the level's last \"}\". The file seems to be cut short"},
    {Text::kAlreadyCorrected,
     "이미 미드스핀 보정을 한 레벨입니다: {1}번 미드스핀 타일에 속도 배율 20이, {2}번 타일에 0.05가 있습니다. "
     "파일을 만들지 않았습니다.",
     "The midspin pass has already run on this level: midspin tile {1} has a speed multiplier of 20, "
     "tile {2} one of 0.05. No file was written."},
    {Text::kEmptyFile, "레벨 파일이 아닙니다: 빈 파일입니다. 파일을 만들지 않았습니다.",
     "Not a level file: the file is empty. No file was written."},
    {Text::kNoTiles,
     "이 레벨로는 작업할 수 없습니다: 경로(\"pathData\" 또는 \"angleData\")에 타일이 하나도 없어서 옮길 이벤트도, "
     "마법진을 둘 타일도 없습니다. 파일을 만들지 않았습니다.",
     "Nothing to work on in this level: its path (\"pathData\" or \"angleData\") holds no tile, so there is no "
     "event to move and no tile for a magic circle. No file was written."},
    {Text::kChangedWhileRead, "레벨을 읽을 수 없습니다: 읽는 동안 파일이 바뀌었습니다. 파일을 만들지 않았습니다.",
     "Cannot read the level: the file changed while it was being read. No file was written."},

    {Text::kWritten, "만든 파일: {1}", "Written: {1}"},
    {Text::kDryRun, "시험 실행이라 파일을 쓰지 않았습니다.", "A dry run: no file was written."},
    {Text::kChangesWritten, "바뀐 내용 목록: {1}", "List of changes: {1}"},
    {Text::kChangesIsOutput, "바뀐 내용 목록을 출력 파일에 쓸 수는 없습니다: {1}",
     "The list of changes cannot go into the output file itself: {1}"},
    {Text::kMidspinSummary, "미드스핀 타일 {1}개: 이벤트 {2}개를 옮기고 속도 배율 쌍 {3}개를 넣었습니다.",
     "Midspin tiles: {1}; events moved: {2}; speed-multiplier pairs inserted: {3}."},
    {Text::kCircleReport, "{1}번째 마법진 ({2}~{3}번 타일): BPM 이벤트 {4}개",
     "Circle {1} (tiles {2} to {3}): BPM events: {4}"},
    {Text::kMoreCircles, "... 마법진 {1}개 더", "... and {1} more"},
    {Text::kSpeedSummary, "마법진 {1}개, BPM 이벤트를 모두 {2}개 넣었습니다.",
     "Magic circles: {1}; BPM events inserted in all: {2}."},
    {Text::kEarlierBpm, "마법진 안의 타일 {1}개에는 이미 BPM 이벤트가 있었습니다.",
     "Tiles inside the circles that already had a BPM event: {1}."},
    {Text::kTimelineWritten, "타일별 BPM: {1}", "BPM by floor: {1}"},
    {Text::kTimelineIsOutput, "타일별 BPM 목록을 레벨이나 출력 파일이나 바뀐 내용 목록에 쓸 수는 없습니다: {1}",
     "The BPM by floor cannot go into the level, the output or the list of changes: {1}"},
    {Text::kCircleAftermath, "{1}번째 마법진이 끝난 뒤 {2}번 타일부터 타일 {5}개가 BPM {3} 대신 {4}(으)로 연주됩니다.",
     "After circle {1}, from tile {2} on, {5} tiles run at {4} BPM where the level ran at {3}."},
    {Text::kRestoreHint, "--restore-bpm 을 주면 마법진마다 끝난 뒤 원래 BPM으로 되돌립니다.",
     "--restore-bpm ends each circle at the level's own BPM."},
    {Text::kRestoreSummary, "마법진이 끝난 뒤 원래 BPM으로 되돌리는 BPM 이벤트를 {1}개 넣었습니다.",
     "BPM events returning to the level's own BPM after the circles: {1}."},
    {Text::kUnrestored, "BPM을 알 수 없어 마법진 {1}개는 끝난 뒤 원래 BPM으로 되돌리지 못했습니다.",
     "Circles not returned to the level's BPM, as it is unknown there: {1}."},
    {Text::kNoStartBpm,
     "레벨 설정(\"settings\")에 쓸 수 있는 \"bpm\"이 없어 레벨의 첫 BPM 이벤트 전의 속도는 알 수 없습니다.",
     "The level's \"settings\" have no usable \"bpm\": its speed before its first BPM event is unknown."},
    {Text::kMidspinAftermath,
     "미드스핀 타일과 그 앞 타일 밖에서도 속도가 바뀌었습니다: {1}번 타일부터 타일 {4}개가 BPM {2} 대신 {3}(으)로 "
     "연주됩니다.",
     "The speed changed beyond the midspin tiles and the tiles before them: from tile {1} on, {4} tiles run at "
     "{3} BPM where the level ran at {2}."},
    {Text::kNoCircleGiven, "마법진을 주지 않아서 레벨은 바뀌지 않았습니다 (--circle 시작타일-끝타일@BPM).",
     "No magic circle was given, so the level is unchanged (--circle FROM-TO@BPM)."},
    {Text::kEmptyCircle, "{1}번째 마법진은 끝타일({3})이 시작타일({2})보다 작아서 비어 있습니다.",
     "Circle {1} is empty: its last tile ({3}) is below its first tile ({2})."},
    {Text::kCircleAftermathRatio,
     "{1}번째 마법진이 끝난 뒤 {2}번 타일부터 타일 {5}개가 원래의 {6}배 빠르기로 연주됩니다 (처음에는 BPM {3} 대신 {4}).",
     "After circle {1}, from tile {2} on, {5} tiles run {6} times as fast as before ({4} BPM where {3} at first)."},
    {Text::kCircleAftermathVaried,
     "{1}번째 마법진이 끝난 뒤 {2}번 타일부터 타일 {5}개가 원래와 다른 빠르기로 연주됩니다 (처음에는 BPM {3} 대신 "
     "{4}). 타일별 BPM은 --timeline 으로 볼 수 있습니다.",
     "After circle {1}, from tile {2} on, {5} tiles run at other speeds than the level ran at ({4} BPM where {3} "
     "at first); --timeline shows the BPM of every tile."},
    {Text::kMidspinAftermathRatio,
     "미드스핀 타일과 그 앞 타일 밖에서도 속도가 바뀌었습니다: {1}번 타일부터 타일 {4}개가 원래의 {5}배 빠르기로 "
     "연주됩니다 (처음에는 BPM {2} 대신 {3}).",
     "The speed changed beyond the midspin tiles and the tiles before them: from tile {1} on, {4} tiles run {5} "
     "times as fast as before ({3} BPM where {2} at first)."},
    {Text::kMidspinAftermathVaried,
     "미드스핀 타일과 그 앞 타일 밖에서도 속도가 바뀌었습니다: {1}번 타일부터 타일 {4}개가 원래와 다른 빠르기로 "
     "연주됩니다 (처음에는 BPM {2} 대신 {3}). 타일별 BPM은 --timeline 으로 볼 수 있습니다.",
     "The speed changed beyond the midspin tiles and the tiles before them: from tile {1} on, {4} tiles run at "
     "other speeds than the level ran at ({3} BPM where {2} at first); --timeline shows the BPM of every tile."},
    {Text::kMidspinKeptSpeed,
     "레벨의 타이밍은 그대로입니다. 보통 방식으로는 미드스핀 밖의 타일 {3}개의 속도가 바뀌므로 레벨의 속도를 지켰습니다: "
     "미드스핀 타일로 옮기지 않고 제자리에 둔 속도 이벤트 {1}개, 자기 BPM을 정해서 속도 배율 20을 넣지 않은 미드스핀 타일 "
     "{2}개.",
     "The level's timing is intact. The usual way would have changed the speed of {3} tiles beyond the midspins, so "
     "the pass kept it: speed events that stay on their tiles rather than moving onto a midspin tile: {1}; midspin "
     "tiles that set their own BPM and so get no multiplier of 20: {2}."},
    {Text::kMidspinNeedsFile,
     "이 레벨은 속도를 지키려면 처음부터 다시 읽어야 하는데, 파이프로 받은 입력은 다시 읽을 수 없습니다. 레벨을 "
     "파일로 주세요. 파일을 만들지 않았습니다.",
     "To keep its speed this level must be read again from its start, which piped input cannot be: give the "
     "level as a file. No file was written."},
    {Text::kCirclesOverlap,
     "{1}번째 마법진과 {2}번째 마법진이 {3}~{4}번 타일에서 겹칩니다: 그 타일들에서는 나중의 {2}번째 마법진의 BPM "
     "이벤트가 {1}번째 마법진의 것을 덮어씁니다.",
     "Circles {1} and {2} overlap on tiles {3} to {4}: there the BPM events of circle {2} stand last and override "
     "those of circle {1}."},
    {Text::kMoreOverlaps, "... 겹침 {1}개 더", "... and {1} more overlaps"},
    {Text::kTooSlowToRestore,
     "레벨의 BPM이 0.000001보다 작아서 BPM 이벤트로 정할 수 없으므로 마법진 {1}개는 끝난 뒤 원래 BPM으로 되돌리지 "
     "못했습니다.",
     "Circles not returned to the level's BPM, as it is below 0.000001 there, which no BPM event can set: {1}."},
    {Text::kRestoreNotForMidspin, "--restore-bpm 은 법진귀찮 작업에만 쓰므로 이 작업에는 쓰지 않습니다.",
     "--restore-bpm is for the speed pass: the midspin pass does not use it."},

    {Text::kSecondTimes, "시간 CSV 파일은 하나만 줄 수 있습니다 / only one list of times: {1}",
     "only one list of times: {1}"},
    {Text::kTimesWritten, "타일별 시간: {1}", "Time of every tile: {1}"},
    {Text::kTimesIsOutput, "타일별 시간 목록을 레벨이나 출력 파일이나 다른 목록에 쓸 수는 없습니다: {1}",
     "The time of every tile cannot go into the level, the output or another list: {1}"},
    {Text::kTimesNotRegularFile,
     "타일별 시간 목록 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: {1}. "
     "아무것도 바꾸지 않았습니다.",
     "The name of the time of every tile is taken by something that is not a regular file (a device, a FIFO, a "
     "socket or a folder), so nothing was written: {1}. Nothing was changed."},
    {Text::kOtherTimingTiles,
     "타일 {1}개에 속도 이벤트 말고도 시간을 바꾸는 이벤트({2})가 있습니다: 그 타일들의 시간은 알 수 없어 "
     "표시해 두었고, 그 뒤의 시간에는 그 이벤트들이 더하는 시간이 빠져 있습니다.",
     "Tiles holding events other than speed events that change their time ({2}): {1}. Their durations are "
     "unknown and marked, and the times after them leave out what those events add."},
};

// Checks while compiling that the entry at index i has the id of value i, and that there are
// kCount entries. Texts::operator[] depends on both, as it indexes the table without a search.
// With the entries for 3 and 4 swapped, the count still matches, but this returns false at i = 3.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kTable); ++i) {
    // An id entered twice fails here too, since it cannot equal two different indexes.
    if (static_cast<size_t>(kTable[i].id) != i) return false;
  }
  // The loop alone would accept a table that ends early, as the entries it has are all in place.
  // With 10 ids and entries for 0 to 8, the loop passes and 9 == 10 fails here.
  return std::size(kTable) == static_cast<size_t>(Text::kCount);
}
// A new text needs its entry at the very place its enumerator has in the enum, whatever group it
// would suit better. An entry missing, added or misplaced stops the build instead of showing the
// wrong sentence at run time.
static_assert(InOrder(), "kTable holds every Text once, in the order of the enum");

}  // namespace

// Takes the two codes exactly as written: "EN" or "en_US" gives nullopt, which lets a caller tell
// an unknown name from a choice. ParseLanguageVariable also ends here, so the codes are listed
// once for both.
std::optional<Language> ParseLanguage(std::string_view name) {
  if (name == "ko") return Language::kKorean;
  if (name == "en") return Language::kEnglish;
  return std::nullopt;
}

// Cuts a locale name down to its first two letters, in lower case, and leaves the decision to
// ParseLanguage. "en_US.UTF-8" becomes "en" and "KO" becomes "ko"; "fr_FR" has the right shape but
// its "fr" is refused there.
std::optional<Language> ParseLanguageVariable(std::string_view name) {
  // A locale ("en_US.UTF-8", "ko-KR", "en@euro") names its language first.
  if (name.size() < 2 || (name.size() > 2 && std::string_view("_-.@").find(name[2]) == std::string_view::npos)) {
    // Reached by a name shorter than a code, such as "C", or one whose third character shows that
    // the code does not end after two: "eng" is not taken for "en", nor "korean" for "ko". In the
    // condition, the size is tested before name[2] is read, so a name of just two characters is
    // not read past its end.
    return std::nullopt;
  }
  // Changes A to Z alone and does not depend on the C locale, as std::tolower does. 'K' is 10
  // after 'A' and becomes the letter 10 after 'a', 'k'; any other byte passes unchanged.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The final '\0' is needed: ParseLanguage takes a string_view, and one made from a char array
  // finds its length by searching for the NUL.
  const char code[] = {lower(name[0]), lower(name[1]), '\0'};
  return ParseLanguage(code);
}

// A view of static data, valid for the whole run, in the order of the enum; a caller can index it
// by id just as Texts does.
std::span<const TextEntry> TextTable() { return kTable; }

// There is no case for an id that is not found, as InOrder has shown that every value below kCount
// has its entry. kCount itself is no text: as an index it would be one past the end. The view
// returned refers to static data, so it outlives the Texts object it was asked from.
std::string_view Texts::operator[](Text id) const {
  const TextEntry& entry = kTable[static_cast<size_t>(id)];
  // Whatever is not English gets the Korean column, so a language added to the enum would show
  // Korean until it has a branch here.
  return language_ == Language::kEnglish ? entry.english : entry.korean;
}

// The values are numbered in the order given, not the order in which a sentence uses them.
// kRefusedAnswer takes the reason, the question and the answer: the Korean pattern places them as
// 1, 2, 3 and the English one as 1, 3, 2. The views need to last only for the call, since the
// result is a string of its own.
std::string Texts::Format(Text id, std::initializer_list<std::string_view> values) const {
  return FillPlaceholders((*this)[id], values);
}

namespace {

// Goes through the pattern once, copying bytes and putting in a value wherever it meets a brace,
// one digit from 1 to 9 and a closing brace. What has been put in is not scanned again, so a file
// name that itself holds "{2}" stays as it is. It is a template because the two callers hold
// different types, an initializer_list of views and a span of strings; it needs only size() and
// begin() of them.
template <typename Values>
std::string Fill(std::string_view pattern, const Values& values) {
  std::string text;
  // The 32 is spare room for the values and no limit: a longer result makes the string grow.
  text.reserve(pattern.size() + 32);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // The length is tested before the two bytes after the brace are read, so a '{' at the very end
    // is copied as plain text. A place has one digit: "{0}" and "{10}" do not match and stay as
    // written, which limits a text to nine values. Korean text cannot be mistaken for a place,
    // because every byte of a multibyte UTF-8 character is 0x80 or above.
    if (c == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      // Places count from 1 and values from 0: for "{3}", '3' - '1' is 2, the third value.
      size_t n = static_cast<size_t>(pattern[i + 1] - '1');
      // A place without a value stays visible in the result. With two values, "{3}" gives n = 2
      // and 2 < 2 fails, so the '{' is copied below, and the digit and '}' follow in the next two
      // turns. The reverse, a value without a place, is simply left out; wordings that need
      // different values can therefore share one list, as those of the aftermath lines do.
      if (n < values.size()) {
        // An initializer_list has no operator[], but its begin() is a pointer and a span's is a
        // random-access iterator, so begin()[n] works for both.
        text += values.begin()[n];
        // Skips the digit and the closing brace, and the loop's own ++i then moves on. For a place
        // at i = 5, i becomes 7 and the next turn reads index 8.
        i += 2;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace

// For values named in the call itself, as Texts::Format passes on. They may view temporary
// strings, which live until the full expression with the call ends.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
  return Fill(pattern, values);
}

// For a list put together at run time, such as the values of a ReportLine. A vector cannot become
// an initializer_list, so RenderLine needs this overload.
std::string FillPlaceholders(std::string_view pattern, std::span<const std::string> values) {
  return Fill(pattern, values);
}

// Writes control characters as \x and two hex digits a byte, so that a file name holding them
// cannot break a message over lines or steer the terminal. It covers the ASCII controls and the C1
// controls, U+0080 to U+009F, in their UTF-8 form; everything else, Korean included, is kept. A
// line feed between "one" and "two" gives "one\x0atwo". The result is for reading, not for opening
// a file: a backslash is not escaped, so the bytes cannot be worked out again for certain.
std::string WithVisibleControls(std::string_view text) {
  // The parameter is unsigned because plain char may be signed: 0xEA, which begins many Korean
  // syllables, would then be negative, pass c < 0x20 and be escaped.
  auto is_control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  // Tells whether a C1 control begins at byte i. UTF-8 writes these as 0xC2 and then 0x80 to 0x9F,
  // so both bytes count: 0xC2 0x85 is U+0085, a control, while 0xC2 0xA0 is the no-break space and
  // is kept. The size test stops a 0xC2 that ends the text from reading beyond it. A byte such as
  // 0x85 alone is not matched, since it is also an ordinary part of other characters.
  auto is_c1 = [&](size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
  };
  bool plain = true;
  // Stops at the first control found, as plain is part of the condition. An empty text never
  // enters the loop and counts as plain.
  for (size_t i = 0; i < text.size() && plain; ++i) plain = !is_control(static_cast<unsigned char>(text[i])) && !is_c1(i);
  if (plain) return std::string(text);
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  // An escaped byte takes four characters instead of one. The 16 extra cover five of them, 15
  // characters more, before the string may have to grow.
  shown.reserve(text.size() + 16);
  // The high half of the byte comes first: 0x1B splits into 1 and 11 and is written as \x1b. Two
  // digits are written even for a small byte, so 0x0A is \x0a and it is clear where the escape
  // ends.
  auto escape = [&](unsigned char c) { shown.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]); };
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Both bytes of the pair are escaped, so 0xC2 0x85 is shown as \xc2\x85. Without this branch
    // the pair would go out raw, as is_control matches nothing above 0x7F.
    if (is_c1(i)) {
      escape(c);
      // The ++i takes the second byte, which is_c1 has found to exist, and keeps the next turn
      // from copying it again.
      escape(static_cast<unsigned char>(text[++i]));
    } else if (is_control(c)) {
      escape(c);
    } else {
      // Appends the byte as it came, so a UTF-8 character of several bytes is put together again
      // over as many turns.
      shown += text[i];
    }
  }
  // The result holds no character that the two tests match, so passing it through once more would
  // return it unchanged.
  return shown;
}

}  // namespace tiletune
