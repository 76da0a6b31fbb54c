#include "speed/speed_pass.h"

#include <string>

#include "scan/floor_field.h"
#include "speed/rotation_map.h"

namespace tiletune {

namespace {

std::string CircleQuestion(int32_t number, const char* what) {
  return std::to_string(number) + "번째 마법진의 " + what + "? : ";
}

}  // namespace

void SpeedPass::OnClosingLine(const LineScanner& scanner, LineWriter& out) {
  const std::string& path = scanner.path();
  if (!map_built_) {
    // The leading 1 marks where the path starts, not a reversal.
    is_clockwork = BuildRotationMap(std::vector<int32_t>(rot.begin() + 1, rot.end()), path.size());
    map_built_ = true;
  }
  int32_t circle_count = dialogue_.AskNumber("마법진의 개수는 : ");
  speeds_.ResetCounters();
  // Counted from 0 so that the last of 2147483647 circles does not step the
  // counter past the 32-bit range.
  for (int32_t c = 0; c < circle_count; ++c) {
    Circle circle = AskCircle(c + 1, path);
    speeds_.WriteEvents(circle, path, is_clockwork, out);
  }
}

Circle SpeedPass::AskCircle(int32_t number, std::string_view path) {
  for (;;) {
    Circle circle;
    circle.start_tile = dialogue_.AskNumber(CircleQuestion(number, "시작타일은"));
    circle.end_tile = dialogue_.AskNumber(CircleQuestion(number, "끝타일은"));
    circle.bpm = dialogue_.AskNumber(CircleQuestion(number, "브픔은"));
    if (CircleFitsPath(circle, path)) return circle;
    int32_t last = LastCircleFloor(path);
    if (last < 1) {
      dialogue_.Tell("이 레벨에는 마법진을 둘 수 있는 타일이 없습니다.");
    } else {
      dialogue_.Tell("마법진은 1번부터 " + std::to_string(last) + "번 타일 사이에 있어야 합니다.");
    }
  }
}

}  // namespace tiletune
