/*
 * Turns run-time error codes into the text of an error report: a German message in code page 437,
 * a short English gloss, and a location suffix. Both switch tables list the same fourteen codes,
 * and any other code falls to the default text, so a code added to one table needs the other too.
 * RuntimeError's own what() ignores the code and the detail and gives one fixed text.
 */
#include "screen/RuntimeError.h"

#include <cstdio>

namespace duomaze {

// The same text for every error; the code and the detail are read through code() and detail()
// instead.
const char* RuntimeError::what() const noexcept {
  return "duomaze run-time error";
}

std::string errorMessage(int code) {
  // Code page 437 bytes: 0x84 is a-umlaut, 0x94 o-umlaut, 0x81 u-umlaut, 0x9A U-umlaut.
  switch (code) {
    case 5:
      return "Unzul\x84"
             "ssiger Funktionsaufruf";
    case 6:
      // The literal is split after the escape, since the hex digits at the start of "berlauf"
      // would otherwise be read into it.
      return "\x9A"
             "berlauf";
    case 52:
      return "Falscher Dateiname oder Dateinummer";
    case 53:
      return "Datei nicht gefunden";
    case 55:
      return "Datei bereits ge\x94"
             "ffnet";
    case 57:
      return "Ger\x84"
             "te-E/A-Fehler";
    case 62:
      return "Eingabe nach Dateiende";
    case 63:
      return "Falsche Datensatznummer";
    case 64:
      return "Unzul\x84"
             "ssiger Dateiname";
    case 70:
      return "Zugriff nicht gestattet";
    case 71:
      return "Diskette nicht bereit";
    case 72:
      return "Datentr\x84"
             "gerfehler";
    case 75:
      return "Pfad-/Datei-Zugriffsfehler";
    case 76:
      return "Pfad nicht gefunden";
    default:
      return "Unbekannter Fehler";
  }
}

std::string errorMeaning(int code) {
  switch (code) {
    case 5:
      return "illegal function call";
    case 6:
      return "overflow";
    case 52:
      return "bad file name or file number";
    case 53:
      return "file not found";
    case 55:
      return "file already open";
    case 57:
      return "device input/output error";
    case 62:
      return "input past end of file";
    case 63:
      return "bad record number";
    case 64:
      return "bad file name";
    case 70:
      return "permission denied";
    case 71:
      return "disk not ready";
    case 72:
      return "disk media error";
    case 75:
      return "path/file access error";
    case 76:
      return "path not found";
    default:
      return "unknown error";
  }
}

std::string errorLocationSuffix(int code) {
  // The module name is padded to 8 characters; the address names the failing service by its
  // error code, so that equal errors give equal messages from run to run.
  constexpr const char* kModuleName = "DUOMAZE ";
  // The buffer holds the nine characters of XXXX:XXXX and its terminator; the code is masked to 16
  // bits so it never needs more than four digits. Code 53 gives 1A2B:0035.
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", 0x1A2Bu,
                static_cast<unsigned>(code) & 0xFFFFu);
  // The parts join with two blanks after the padded module name before "an Adresse".
  return std::string(" in ") + "Zeile " + "Keine Zeilennummer in " + "Modul " + kModuleName +
         " an Adresse " + address;
}

}  // namespace duomaze
