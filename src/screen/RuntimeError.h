#pragma once

#include <exception>
#include <string>

namespace duomaze {

// Run-time error codes the game's services can meet.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kPermissionDenied = 70,
  // 71 and 72 complete the run-time library's file errors and keep their messages; no failure
  // of a file system today maps to them. Kept on purpose as part of the run-time surface.
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A service met an error it cannot handle. Only the program's entry catches it and runs the
// error path (reportRuntimeError); nothing in between recovers. The detail, in English, says
// what the German message cannot: which file, in which folder, and why. It goes to standard
// error only; the game's screen and its code know nothing of it.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(int code, std::string detail = {})
      : code_(code), detail_(std::move(detail)) {}
  [[nodiscard]] int code() const { return code_; }
  // Empty when the service that raised the error had nothing to add.
  [[nodiscard]] const std::string& detail() const { return detail_; }
  [[nodiscard]] const char* what() const noexcept override;

 private:
  int code_;
  std::string detail_;
};

// The German message of an error code, in code page 437.
[[nodiscard]] std::string errorMessage(int code);

// What the German message of an error code means, in a few English words ("file not found").
[[nodiscard]] std::string errorMeaning(int code);

// " in Zeile Keine Zeilennummer in Modul DUOMAZE  an Adresse ...": where the error happened,
// in the layout of the run-time library's messages.
[[nodiscard]] std::string errorLocationSuffix(int code);

}  // namespace duomaze
