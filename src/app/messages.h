// The tool's own texts, in one place so the dialogue reads as one voice.
#ifndef TILETUNE_APP_MESSAGES_H_
#define TILETUNE_APP_MESSAGES_H_

namespace tiletune::messages {

// Prompts and the closing message: the user's answer follows on the same
// line, so none of them ends with a line feed.
inline constexpr char kAskFileName[] = "파일이름 입력 확장명까지 : ";
inline constexpr char kAskPass[] = "1. 탭드시러 2. 법진귀찮 : ";
inline constexpr char kDone[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.";

// Messages on standard error.
inline constexpr char kNotANumber[] = "숫자를 입력하세요.";
inline constexpr char kAnswersEnded[] = "입력이 끝나서 작업을 중단합니다. 파일을 만들지 않았습니다.";
inline constexpr char kCannotOpen[] = "파일을 열 수 없습니다: ";
inline constexpr char kCannotRead[] = "파일을 읽을 수 없습니다: ";
inline constexpr char kCannotWrite[] = "파일을 쓸 수 없습니다: ";
inline constexpr char kInputIsOutput[] =
    "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: ";

}  // namespace tiletune::messages

#endif  // TILETUNE_APP_MESSAGES_H_
