/*
 * Finds one of a member's own keys and reads its value as raw text, a string or a number. The
 * typed lookups go through OwnValue, so a missing key and a value of the wrong kind both give
 * nullopt.
 */
#include "level/member_keys.h"

#include "level/json_text.h"
#include "platform/number_text.h"

namespace tiletune {

std::optional<std::string_view> OwnValue(std::string_view member, std::string_view key) {
  std::optional<std::string_view> found;
  ForEachOwnKey(member, [&](std::string_view own_key, std::string_view value) {
    if (own_key != key) return true;
    // An object or array is no value a pass reads.
    if (value != "{" && value != "[") found = value;
    // The first match settles it: if that is an object or array, `found` stays empty and a later
    // duplicate is not considered.
    return false;
  });
  return found;
}

std::optional<std::string_view> OwnString(std::string_view member, std::string_view key) {
  std::optional<std::string_view> value = OwnValue(member, key);
  return value ? StringValue(*value) : std::nullopt;
}

std::optional<double> OwnNumber(std::string_view member, std::string_view key) {
  std::optional<std::string_view> value = OwnValue(member, key);
  return value ? NumberValue(*value) : std::nullopt;
}

std::optional<double> NumberValue(std::string_view value) {
  if (!IsJsonNumber(value)) return std::nullopt;
  return ParseDouble(value);
}

}  // namespace tiletune
