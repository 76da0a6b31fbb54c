#include "app/command_line.h"

#include <functional>

#include "app/answers.h"

namespace tiletune {

namespace {

using Action = CommandLine::Action;
using Pass = RunOptions::Pass;

// Reads the arguments one by one. The first mistake is kept but reading
// goes on, so that a --lang after it still chooses the language the
// mistake is told in.
class CommandLineParser {
 public:
  CommandLineParser(const std::vector<std::string>& args, Language language) : args_(args) {
    line_.run.language = language;
  }

  CommandLine Parse() {
    for (next_ = 0; next_ < args_.size();) ReadArgument(args_[next_++]);
    // What a double-click (nothing) or a drag (the level alone) gives.
    line_.run.wait_for_key = !option_given_;
    if (!error_ && (line_.run.pass || !line_.run.circles.empty()) && !line_.run.level_name) {
      // Nothing is asked once the pass is chosen, so the level cannot be
      // asked for either.
      std::string option = pass_option_;
      Fail([option](const Texts& texts) { return texts.Format(Text::kPassWithoutLevel, {option}); });
    }
    // The midspin pass ends no circle: the option would do nothing at all.
    if (line_.run.restore_bpm && line_.run.pass == Pass::kMidspin) {
      Fail([](const Texts& texts) { return std::string(texts[Text::kRestoreWithMidspin]); });
    }
    if (error_) {
      Texts texts(line_.run.language);
      CommandLine wrong;
      wrong.action = Action::kUsageError;
      wrong.run.language = line_.run.language;
      wrong.error = error_(texts);
      return wrong;
    }
    return std::move(line_);
  }

 private:
  using Message = std::function<std::string(const Texts&)>;

  void ReadArgument(const std::string& arg) {
    bool option = !options_done_ && arg.size() > 1 && arg[0] == '-';
    option_given_ = option_given_ || option;
    if (!option) {
      if (line_.run.level_name) {
        FailWith(Text::kSecondLevelFile, arg);
      } else {
        line_.run.level_name = arg;
      }
      return;
    }
    std::optional<std::string> value;
    if (arg == "--") {
      options_done_ = true;
    } else if (arg == "-h" || arg == "--help") {
      if (line_.action == Action::kRun) line_.action = Action::kHelp;
    } else if (arg == "--version") {
      if (line_.action == Action::kRun) line_.action = Action::kVersion;
    } else if (arg == "-n" || arg == "--dry-run") {
      line_.run.dry_run = true;
    } else if (arg == "--midspin") {
      ChoosePass(Pass::kMidspin, arg);
    } else if (arg == "--speed") {
      ChoosePass(Pass::kSpeed, arg);
    } else if (TakeValue(arg, {"-o", "--output"}, Text::kMissingOutput, value)) {
      // "-" reads as standard output elsewhere; here it would be a file
      // named "-", which is not what anyone who writes it means.
      if (value && *value == "-") FailWith(Text::kOutputDash, *value);
      if (value) SetOnce(line_.run.output_path, *value, Text::kSecondOutput);
    } else if (TakeValue(arg, {"--changes"}, Text::kMissingChanges, value)) {
      if (value) SetOnce(line_.run.changes_path, *value, Text::kSecondChanges);
    } else if (arg == "--restore-bpm") {
      line_.run.restore_bpm = true;
    } else if (TakeValue(arg, {"--timeline"}, Text::kMissingTimeline, value)) {
      if (value) SetOnce(line_.run.timeline_path, *value, Text::kSecondTimeline);
    } else if (TakeValue(arg, {"--times"}, Text::kMissingTimeline, value)) {
      if (value) SetOnce(line_.run.times_path, *value, Text::kSecondTimes);
    } else if (TakeValue(arg, {"--circle"}, Text::kMissingCircle, value)) {
      if (value) AddCircle(*value);
    } else if (TakeValue(arg, {"--lang"}, Text::kMissingLanguage, value)) {
      if (!value) return;
      if (std::optional<Language> language = ParseLanguage(*value)) {
        line_.run.language = *language;
      } else {
        FailWith(Text::kUnknownLanguage, *value);
      }
    } else {
      FailWith(Text::kUnknownOption, arg);
    }
  }

  // True when `arg` is one of `names`; its value, in the next argument or
  // after "=" (long names only), goes to `value`. A missing or empty value
  // is a mistake named by `missing`, and leaves `value` empty.
  bool TakeValue(const std::string& arg, std::initializer_list<std::string_view> names, Text missing,
                 std::optional<std::string>& value) {
    for (std::string_view name : names) {
      if (name.starts_with("--") && arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
      } else if (arg == name) {
        if (next_ < args_.size()) value = args_[next_++];
      } else {
        continue;
      }
      if (!value || value->empty()) {
        value.reset();
        FailWith(missing, name);
      }
      return true;
    }
    return false;
  }

  void SetOnce(std::optional<std::string>& slot, const std::string& value, Text second) {
    if (slot) {
      FailWith(second, value);
    } else {
      slot = value;
    }
  }

  void ChoosePass(Pass pass, const std::string& option) {
    // Circles chose the speed pass without --speed: the circles are what
    // --midspin cannot take.
    if (pass == Pass::kMidspin && !line_.run.circles.empty()) {
      Fail([](const Texts& texts) { return std::string(texts[Text::kCircleWithMidspin]); });
      return;
    }
    if (line_.run.pass && *line_.run.pass != pass) {
      Fail([](const Texts& texts) { return std::string(texts[Text::kTwoPasses]); });
      return;
    }
    line_.run.pass = pass;
    if (pass_option_.empty()) pass_option_ = option;
  }

  void AddCircle(const std::string& value) {
    std::optional<Circle> circle = ParseCircleOption(value);
    if (!circle) {
      FailWith(Text::kMalformedCircle, value);
      return;
    }
    if (line_.run.pass == Pass::kMidspin) {
      Fail([](const Texts& texts) { return std::string(texts[Text::kCircleWithMidspin]); });
      return;
    }
    line_.run.pass = Pass::kSpeed;
    if (pass_option_.empty()) pass_option_ = "--circle";
    line_.run.circles.push_back(*circle);
    line_.run.circle_texts.push_back(WithVisibleControls(value));
  }

  void FailWith(Text text, std::string_view subject) {
    std::string kept = WithVisibleControls(subject);
    Fail([text, kept](const Texts& texts) { return texts.Format(text, {kept}); });
  }
  void Fail(Message message) {
    if (!error_) error_ = std::move(message);
  }

  const std::vector<std::string>& args_;
  size_t next_ = 0;
  CommandLine line_;
  bool options_done_ = false;
  bool option_given_ = false;
  std::string pass_option_;     // the option that first chose the pass
  Message error_;               // the first mistake, told once the language is known
};

}  // namespace

std::optional<Circle> ParseCircleOption(std::string_view text) {
  size_t at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view floors = text.substr(0, at);
  // The dash between the floors; one at the very start is FROM's sign.
  size_t dash = floors.find('-', 1);
  if (floors.empty() || dash == std::string_view::npos) return std::nullopt;
  std::optional<int32_t> from = ParseNumber(floors.substr(0, dash));
  std::optional<int32_t> to = ParseNumber(floors.substr(dash + 1));
  std::optional<double> bpm = ParseBpm(text.substr(at + 1));
  if (!from || !to || !bpm) return std::nullopt;
  return Circle{*from, *to, *bpm};
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, Language language) {
  return CommandLineParser(args, language).Parse();
}

}  // namespace tiletune
