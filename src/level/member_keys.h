// The values of a member's own keys: those of the event object itself, not
// of an object or array nested in it. The passes read a few of them (the
// event's type, its speed type, its multiplier) from a member's text.
#ifndef TILETUNE_LEVEL_MEMBER_KEYS_H_
#define TILETUNE_LEVEL_MEMBER_KEYS_H_

#include <optional>
#include <string_view>

namespace tiletune {

// The value of the first own key `key` of the object `member` (its text
// from its opening to its closing brace), as it is written: a string with
// its quotes, or a bare token. Nothing when the member has no such key.
std::optional<std::string_view> OwnValue(std::string_view member, std::string_view key);

// The text of a string value, without its quotes; escapes are left as
// written. Nothing when the key is missing or its value is not a string.
std::optional<std::string_view> OwnString(std::string_view member, std::string_view key);

// A number value, as the nearest double. Nothing when the key is missing
// or its value is not a JSON number.
std::optional<double> OwnNumber(std::string_view member, std::string_view key);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_MEMBER_KEYS_H_
