#pragma once

#include <string>
#include <vector>

namespace duomaze {

// An error makes a level fail or leaves the game unwinnable; a warning marks a level that
// plays differently from what its text suggests.
enum class Severity { Error, Warning };

struct Finding {
  int line = 0;  // from 1; 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;
};

// Collects the findings of one file.
class FindingList {
 public:
  void error(int line, std::string message) {
    findings_.push_back({line, Severity::Error, std::move(message)});
  }
  void warning(int line, std::string message) {
    findings_.push_back({line, Severity::Warning, std::move(message)});
  }
  void add(int line, Severity severity, std::string message) {
    findings_.push_back({line, severity, std::move(message)});
  }
  [[nodiscard]] std::vector<Finding> take() { return std::move(findings_); }

 private:
  std::vector<Finding> findings_;
};

}  // namespace duomaze
