#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {

// "FILE [-o OUT]": the input file and, when given, the output file (else standard output).
struct InputOutput {
    std::string input;
    std::optional<std::string> output;
};
std::optional<InputOutput> ParseInputOutput(const std::vector<std::string>& args);

// Prints "Использование: plendra-cli <usage>" to standard error and returns the usage exit code.
int PrintUsage(std::string_view usage);

// The file's bytes, or std::nullopt after printing a message naming the file.
std::optional<std::string> ReadInput(const std::string& file);

// Writes bytes to the output file (atomically) or to standard output; false after printing a
// message naming the file.
bool WriteOutput(const std::optional<std::string>& file, std::string_view bytes);

}  // namespace plendra::cli
