#pragma once
// A command runner that answers from a table instead of starting anything,
// and a guard that installs run settings for one test and puts the previous
// ones back.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/run_settings.h"
#include "platform/command.h"
#include "platform/console.h"

namespace TestSupport {

class FakeCommandRunner : public Platform::CommandRunner {
 public:
  // The output of each command line; a command line not in the table fails
  // as an interpreter that cannot be started would.
  explicit FakeCommandRunner(std::map<std::u16string, std::u16string> outputs) : outputs_(std::move(outputs)) {}

  // Also writes "ran: " and each command line as a console line when it
  // runs, so that a test of a run that ends the process sees the calls.
  void EchoCalls() { echo_ = true; }

  std::u16string Run(std::u16string_view commandLine) override {
    calls_.emplace_back(commandLine);
    if (echo_) Platform::ConsoleWriteLine(u"ran: " + std::u16string(commandLine));
    const auto found = outputs_.find(std::u16string(commandLine));
    if (found == outputs_.end()) throw Platform::CommandError("no such command in the table");
    return found->second;
  }

  // The command lines run so far, in order.
  const std::vector<std::u16string>& Calls() const { return calls_; }

 private:
  std::map<std::u16string, std::u16string> outputs_;
  std::vector<std::u16string> calls_;
  bool echo_ = false;
};

class ScopedRunSettings {
 public:
  explicit ScopedRunSettings(Quorvik::RunSettings settings) : previous_(Quorvik::RunSettings::Current()) {
    Quorvik::RunSettings::Install(std::move(settings));
  }
  explicit ScopedRunSettings(std::shared_ptr<Platform::CommandRunner> commands)
      : ScopedRunSettings(WithCommands(std::move(commands))) {}
  ~ScopedRunSettings() { Quorvik::RunSettings::Install(std::move(previous_)); }
  ScopedRunSettings(const ScopedRunSettings&) = delete;
  ScopedRunSettings& operator=(const ScopedRunSettings&) = delete;

 private:
  static Quorvik::RunSettings WithCommands(std::shared_ptr<Platform::CommandRunner> commands) {
    Quorvik::RunSettings settings;
    settings.Commands = std::move(commands);
    return settings;
  }

  Quorvik::RunSettings previous_;
};

}  // namespace TestSupport
