// What a member of the actions array says of the level's speed: whether
// it is a "SetSpeed" event that counts, the number it sets the BPM to or
// multiplies it by, and its own "speedType" as far as reading it told.
// Read beside the member's other keys, for the timeline and the passes.
#ifndef TILETUNE_LEVEL_SPEED_EVENT_H_
#define TILETUNE_LEVEL_SPEED_EVENT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "level/find_pair.h"
#include "level/json_text.h"
#include "level/level_pass.h"
#include "level/member_keys.h"

namespace tiletune {

// What reading a member told of its own "speedType", for a pass that needs
// it too and would otherwise read the member again: whether it is "Bpm", or
// kUnread when the member was passed over unread.
enum class SpeedTypeRead : uint8_t { kUnread, kBpm, kOther };

namespace speed_event_internal {

// Just past `, "key":` and the blanks around them, when the member's next
// own key at `pos` is `key`; npos otherwise.
template <size_t N>
inline size_t ValueOfKeyAt(std::string_view member, size_t pos, const char (&key)[N]) {
  constexpr size_t kKeySize = N - 1;
  const char* const data = member.data();
  const size_t size = member.size();
  size_t at = SkipBlanks(member, pos);
  if (at >= size || data[at] != ',') return std::string_view::npos;
  at = SkipBlanks(member, at + 1);
  if (size - at < kKeySize + 2 || data[at] != '"' || std::memcmp(data + at + 1, key, kKeySize) != 0 ||
      data[at + 1 + kKeySize] != '"') {
    return std::string_view::npos;
  }
  at = SkipBlanks(member, at + kKeySize + 2);
  if (at >= size || data[at] != ':') return std::string_view::npos;
  at = SkipBlanks(member, at + 1);
  return at < size ? at : std::string_view::npos;
}

// The own key `key` right at `pos`, after a comma: its value (a string
// without escapes, with its quotes, or a bare token) and just past it.
struct NextValue {
  std::string_view value;
  size_t end;
};
template <size_t N>
inline std::optional<NextValue> KeyAt(std::string_view member, size_t pos, const char (&key)[N]) {
  const size_t at = ValueOfKeyAt(member, pos, key);
  if (at == std::string_view::npos) return std::nullopt;
  const char* const data = member.data();
  const size_t size = member.size();
  size_t end = at;
  if (data[at] == '"') {
    do {
      ++end;
    } while (end < size && data[end] != '"' && data[end] != '\\');
    if (end >= size || data[end] != '"') return std::nullopt;
    ++end;
  } else {
    end = TokenEnd(member, at);
    if (end == at) return std::nullopt;  // an object or an array
  }
  return NextValue{member.substr(at, end - at), end};
}

// What the text right after a member's floor says of its type: nearly
// every event is written { "floor": N, "eventType": "...", ... }, and a
// look there settles most members without reading them through.
enum class TypeAhead { kSetSpeed, kOther, kUnknown };

inline TypeAhead TypeAfterFloor(const ActionMember& member, size_t* after_type) {
  constexpr std::string_view kSetSpeed = "\"SetSpeed\"";
  // Only then is the key after the floor the member's second own key.
  if (!member.floor_first) return TypeAhead::kUnknown;
  std::string_view text = member.text;
  // The type itself is only compared, never read through: most members
  // are not speed events. The key as levels space it is one compare; any
  // other spacing is read by ValueOfKeyAt, which reads this alike.
  constexpr std::string_view kUsualKey = ", \"eventType\": \"";
  size_t at = member.after_floor + kUsualKey.size() - 1;
  if (text.size() - member.after_floor <= kUsualKey.size() ||
      std::memcmp(text.data() + member.after_floor, kUsualKey.data(), kUsualKey.size()) != 0) {
    at = ValueOfKeyAt(text, member.after_floor, "eventType");
    if (at == std::string_view::npos || text[at] != '"') return TypeAhead::kUnknown;
  }
  if (text.substr(at, kSetSpeed.size()) != kSetSpeed) return TypeAhead::kOther;
  *after_type = at + kSetSpeed.size();
  return TypeAhead::kSetSpeed;
}

// A speed event written the usual way, its speed type and number right
// after its type: { "floor": N, "eventType": "SetSpeed", "speedType":
// "Bpm", "beatsPerMinute": X or "Multiplier", ("beatsPerMinute": X,)
// "bpmMultiplier": Y. Its number, whether it multiplies, and where the
// keys read end; nothing when it is written otherwise.
struct UsualSpeedEvent {
  std::string_view number;
  bool multiplies;
  size_t end;
};
// The speed type and the BPM right after the type as levels space them.
inline constexpr std::string_view kUsualBpm = ", \"speedType\": \"Bpm\", \"beatsPerMinute\": ";

// Just past the BPM of a "Bpm" event written so, a bare token at
// `after_type + kUsualBpm.size()`; npos for any other text.
inline size_t UsualBpmEnd(std::string_view member, size_t after_type) {
  if (member.size() - after_type <= kUsualBpm.size() ||
      std::memcmp(member.data() + after_type, kUsualBpm.data(), kUsualBpm.size()) != 0) {
    return std::string_view::npos;
  }
  const size_t at = after_type + kUsualBpm.size();
  const size_t end = TokenEnd(member, at);
  return end > at ? end : std::string_view::npos;
}

inline std::optional<UsualSpeedEvent> UsualSpeed(std::string_view member, size_t after_type) {
  // A BPM as levels space it is one compare; any other spacing, and a
  // number that is not a bare token, is read by the KeyAt steps below.
  if (const size_t end = UsualBpmEnd(member, after_type); end != std::string_view::npos) {
    const size_t at = after_type + kUsualBpm.size();
    return UsualSpeedEvent{member.substr(at, end - at), false, end};
  }
  std::optional<NextValue> type = KeyAt(member, after_type, "speedType");
  if (!type) return std::nullopt;
  if (type->value == "\"Bpm\"") {
    std::optional<NextValue> bpm = KeyAt(member, type->end, "beatsPerMinute");
    if (!bpm) return std::nullopt;
    return UsualSpeedEvent{bpm->value, false, bpm->end};
  }
  if (type->value != "\"Multiplier\"") return std::nullopt;
  std::optional<NextValue> bpm = KeyAt(member, type->end, "beatsPerMinute");
  std::optional<NextValue> multiplier = KeyAt(member, bpm ? bpm->end : type->end, "bpmMultiplier");
  if (!multiplier) return std::nullopt;
  return UsualSpeedEvent{multiplier->value, true, multiplier->end};
}

}  // namespace speed_event_internal

struct SpeedEventText {
  // The number as written, when the member is a "SetSpeed" event that is
  // not disabled, of speed type "Bpm" (or none) or "Multiplier"; it may
  // still be no JSON number. Empty otherwise.
  std::string_view number;
  bool multiplies = false;  // "Multiplier": the BPM in force is multiplied by it
  SpeedTypeRead speed_type = SpeedTypeRead::kUnread;
};

namespace speed_event_internal {

// The walk over the member's own keys, for a member the usual reading does
// not fit. Apart from ReadSpeedEvent, whose usual reading it would
// otherwise weigh down with its frame: the speed pass without circles on
// the 9 MB letter level ran 48.2M instructions with it apart and 49.5M with
// it inline (callgrind).
[[gnu::noinline]] inline SpeedEventText SpeedEventByKeys(const ActionMember& member, TypeAhead ahead,
                                                         size_t after_type) {
  const bool may_be_disabled = member.text.find("false") != std::string_view::npos;
  // A key's first own value is the one that counts.
  std::optional<std::string_view> event_type, type, active, bpm, multiplier;
  // Where the look ahead found the type, the walk goes on after it.
  if (ahead == TypeAhead::kSetSpeed) event_type = "\"SetSpeed\"";
  ForEachOwnKey(member.text, [&](std::string_view key, std::string_view value) {
    std::optional<std::string_view>* slot = key == "eventType"        ? &event_type
                                            : key == "speedType"      ? &type
                                            : key == "active"         ? &active
                                            : key == "beatsPerMinute" ? &bpm
                                            : key == "bpmMultiplier"  ? &multiplier
                                                                      : nullptr;
    if (slot != nullptr && !*slot) *slot = value;
    if (may_be_disabled || !event_type) return true;
    // Enough is known once the speed type and its number are.
    bool multiplies = type && StringValue(*type) == "Multiplier";
    return !(type && (multiplies ? multiplier : bpm));
  }, after_type);
  // The walk stops early only once it has the speed type; the keys it
  // started after are the floor and the event type.
  SpeedTypeRead speed_type = SpeedTypeRead::kOther;
  if (type && StringValue(*type) == "Bpm") speed_type = SpeedTypeRead::kBpm;
  if (!event_type || StringValue(*event_type) != "SetSpeed" || active == "false") return {{}, false, speed_type};
  if (!type || StringValue(*type) == "Bpm") return {bpm.value_or(""), false, speed_type};
  if (StringValue(*type) == "Multiplier") return {multiplier.value_or(""), true, speed_type};
  return {{}, false, speed_type};
}

}  // namespace speed_event_internal

// The text of a speed event's own "bpmMultiplier" where levels write it:
// the number UsualSpeed reads for a "Multiplier" event, the key right
// after it for a "Bpm" one. Nothing when the member is written otherwise
// (or is no speed event), for the caller to read its own keys.
inline std::optional<std::string_view> UsualMultiplierText(const ActionMember& member) {
  using namespace speed_event_internal;
  size_t after_type = 0;
  if (TypeAfterFloor(member, &after_type) != TypeAhead::kSetSpeed) return std::nullopt;
  std::optional<UsualSpeedEvent> usual = UsualSpeed(member.text, after_type);
  if (!usual) return std::nullopt;
  if (usual->multiplies) return usual->number;
  constexpr std::string_view kUsualKey = ", \"bpmMultiplier\": ";
  const std::string_view text = member.text;
  if (text.size() - usual->end <= kUsualKey.size() ||
      std::memcmp(text.data() + usual->end, kUsualKey.data(), kUsualKey.size()) != 0) {
    return std::nullopt;
  }
  const size_t at = usual->end + kUsualKey.size();
  const size_t end = TokenEnd(text, at);
  if (end == at) return std::nullopt;
  return text.substr(at, end - at);
}

// Whether the keys of `member` from `from` on may disable it: only an own
// "active" of false does, and neither stands in them without a 'v' and a
// "false". The rest of a speed event as levels write it holds no 'v', and
// one search for it spares the search for a "false", whose "ls" stops at
// the 's' of every "angleOffset" on the way: the midspin pass on the 9 MB
// letter level ran 43.88M instructions with that search alone, 43.33M so
// (callgrind).
inline bool MayBeDisabled(std::string_view member, size_t from) {
  if (from >= member.size() || std::memchr(member.data() + from, 'v', member.size() - from) == nullptr) return false;
  return HoldsFalse(member, from);
}

// Inline: it reads every member, and as a call of its own it cost the
// speed pass 2% more instructions (callgrind, the 9 MB letter level).
//
// A member with a floor, read where a speed event is nearly always written
// ({ "floor": N, "eventType": "SetSpeed", "speedType": ..., and its
// number), else in one walk over its own keys that stops once it has what
// it needs; a member whose type is read as another right after its floor
// is not read on.
inline SpeedEventText ReadSpeedEvent(const ActionMember& member) {
  using namespace speed_event_internal;
  if (!member.floor) return {};
  size_t after_type = 0;
  TypeAhead ahead = TypeAfterFloor(member, &after_type);
  if (ahead == TypeAhead::kOther) return {};
  if (ahead == TypeAhead::kUnknown && member.text.find("SetSpeed") == std::string_view::npos) {
    return {};
  }
  // Only a "false" can disable it, and none stands in the keys the usual
  // reading takes.
  if (ahead == TypeAhead::kSetSpeed) {
    // A BPM as levels write it, read right here rather than through
    // UsualSpeed's call and the optional it hands back: the midspin pass
    // on the 9 MB letter level ran 44.55M instructions so and 44.39M
    // this way, the speed pass without circles 43.82M and 43.52M
    // (callgrind).
    const size_t end = UsualBpmEnd(member.text, after_type);
    if (end != std::string_view::npos && !MayBeDisabled(member.text, end)) {
      const size_t at = after_type + kUsualBpm.size();
      return {member.text.substr(at, end - at), false, SpeedTypeRead::kBpm};
    }
  }
  std::optional<UsualSpeedEvent> usual;
  if (ahead == TypeAhead::kSetSpeed) usual = UsualSpeed(member.text, after_type);
  if (!usual || MayBeDisabled(member.text, usual->end)) {
    return SpeedEventByKeys(member, ahead, after_type);
  }
  return {usual->number, usual->multiplies, usual->multiplies ? SpeedTypeRead::kOther : SpeedTypeRead::kBpm};
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_SPEED_EVENT_H_
