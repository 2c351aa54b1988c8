/*
 * Runs an external program and blocks the caller until it ends or the limit passes. The text
 * overload builds a list of nought or one argument and hands it to the list overload, which starts
 * the program, waits and reports a failure through ToonMelding. False stands for three outcomes:
 * not started, timed out or a failed wait; true says nothing about the exit code.
 */
#include "lib/general/processes.h"

#include <algorithm>
#include <chrono>

#include "lib/general/message.h"
#include "platform/os/process.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// The program's own name, for the messages.
std::string programName(std::string_view program) {
    const size_t sep = program.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? program : program.substr(sep + 1));
}

std::string joined(const std::vector<std::string>& args) {
    std::string out;
    // For the messages only: no quoting, so an argument with spaces looks like several.
    for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
    return out;
}

}  // namespace

bool WaitForProcess(std::string_view cProgram, std::string_view cParameters, int32_t nSeconds) {
    std::vector<std::string> args;
    // The text stays one argument, spaces included; it is not split into words.
    if (!cParameters.empty()) args.emplace_back(cParameters);
    return WaitForProcess(cProgram, args, nSeconds);
}

bool WaitForProcess(std::string_view cProgram, const std::vector<std::string>& aArguments,
                    int32_t nSeconds) {
    ZORV_ROUTINE("WAITFORPROCESS");
    const std::string name = programName(cProgram);
    const std::string parameters = joined(aArguments);
    // The program goes first as given, with its folder; the short name serves just the messages.
    std::vector<std::string> argv{std::string(cProgram)};
    argv.insert(argv.end(), aArguments.begin(), aArguments.end());
    Process process;
    if (!process.start(argv)) {
        ZORV_LINE();
        ToonMelding("SU",
                    name + " Failed to Start" + std::string(CRLF) + "Parameters: " + parameters);
        return false;
    }
    // Half-second waits: the first, then one more for each half second of the limit.
    const long long halves = 2LL * std::max<int32_t>(nSeconds, 0) + 1;
    switch (process.waitFor(std::chrono::milliseconds(500) * halves)) {
        case Process::WaitResult::Ended:
            return true;
        case Process::WaitResult::TimedOut:
            ZORV_LINE();
            ToonMelding("SU", name + " taking too long - aborting" + std::string(CRLF) +
                                  "Was trying TO process " + parameters);
            return false;
        case Process::WaitResult::Failed:
            break;
    }
    ZORV_LINE();
    ToonMelding("SU", name + " Failed to Wait" + std::string(CRLF) + "Parameters: " + parameters);
    return false;
}

}  // namespace zorv
