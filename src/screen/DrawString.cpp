/*
 * Runs a draw string against the screen state: an interpreter takes command letters one at a time
 * from DrawStringReader and turns each into a pen move, a prefix flag, a colour, a scale or angle
 * setting, or a flood fill. Relative moves are scaled in quarter units and rotated by the stored
 * angle, then drawn as a line from the pen. Absolute M moves skip both steps. The B and N prefixes
 * are flags in the shared DrawStringState that the next lineTo uses and then clears. A bad command
 * throws partway through the string, so the commands before it stay drawn.
 */
#include "screen/DrawString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "screen/DrawStringReader.h"
#include "screen/Graphics.h"
#include "screen/Raster.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

// Bounds for the arguments of S, A and TA; checkedRange refuses any value outside them.
constexpr int kLargestScale = 255;
constexpr int kLargestQuarterTurns = 3;
constexpr int kLargestTurnDegrees = 360;

// Every refusal in the interpreter raises the same kIllegalFunctionCall error.
[[noreturn]] void refuse() {
  throw RuntimeError(kIllegalFunctionCall);
}

int checkedRange(int value, int lowest, int highest) {
  if (value < lowest || value > highest) {
    refuse();
  }
  return value;
}

// The pen is 16 bits wide; a move beyond that range leaves it at the edge of the range.
std::int16_t penCoordinate(int value) {
  // For example, 40000 becomes 32767 and -40000 becomes -32768.
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

struct Offset {
  int dx;
  int dy;
};

// The unit step of the eight direction letters, screen rows growing downwards.
std::optional<Offset> stepDirection(char command) {
  switch (command) {
    case 'U':
      return Offset{0, -1};
    case 'D':
      return Offset{0, 1};
    case 'L':
      return Offset{-1, 0};
    case 'R':
      return Offset{1, 0};
    case 'E':
      return Offset{1, -1};
    case 'F':
      return Offset{1, 1};
    case 'G':
      return Offset{-1, 1};
    case 'H':
      return Offset{-1, -1};
    default:
      return std::nullopt;
  }
}

class Interpreter {
 public:
  Interpreter(ScreenState& screen, std::string_view text) : screen_(screen), reader_(text) {}

  void run() {
    while (const std::optional<char> command = reader_.nextCommand()) {
      execute(*command);
    }
  }

 private:
  void execute(char command) {
    // The eight direction letters are tried before the switch, so the switch only sees the other
    // commands.
    if (const std::optional<Offset> unit = stepDirection(command)) {
      return stepMove(*unit);
    }
    switch (command) {
      case 'M':
        return moveTo();
      case 'B':
        // The flag stays set through commands that draw no line and is consumed by the next move.
        // It lives in the screen state, so a trailing B also applies to the first move of the next
        // string.
        state().noDrawPending = true;
        return;
      case 'N':
        state().keepPenPending = true;
        return;
      case 'C':
        screen_.drawStringColour = clampColourToMode(screen_, reader_.requiredNumber());
        return;
      case 'P':
        return paint();
      case 'S':
        state().scale = checkedRange(reader_.requiredNumber(), 1, kLargestScale);
        return;
      case 'A':
        // For example, A1 gives 90 degrees, while A4 is refused.
        return setRotation(90 * checkedRange(reader_.requiredNumber(), 0, kLargestQuarterTurns));
      case 'T':
        // The A must come straight after T, with only blanks between them; T followed by any other
        // letter is refused.
        reader_.expect('A');
        return setRotation(
            checkedRange(reader_.requiredNumber(), -kLargestTurnDegrees, kLargestTurnDegrees));
      default:
        refuse();  // X (substrings) and every letter without a meaning
    }
  }

  DrawStringState& state() { return screen_.drawString; }

  void setRotation(int degrees) { state().rotationDegrees = static_cast<float>(degrees); }

  void stepMove(Offset unit) {
    // A direction with no number moves one unit, so R alone is the same as R1.
    const int n = reader_.optionalNumber().value_or(1);
    moveBy({unit.dx * n, unit.dy * n});
  }

  void moveTo() {
    // The sign is only looked at here and is read later with the number. M+10,-5 moves by (10,-5)
    // through scale and rotation, while M10,5 draws straight to (10,5).
    const bool relative = reader_.signFollows();
    const int x = reader_.requiredNumber();
    reader_.expect(',');
    const int y = reader_.requiredNumber();
    if (relative) {
      moveBy({x, y});
    } else {
      lineTo(x, y);
    }
  }

  void paint() {
    const int fill = reader_.requiredNumber();
    reader_.expect(',');
    const int border = reader_.requiredNumber();
    floodFill(screen_, fill, border);
  }

  void moveBy(Offset offset) {
    const Offset turned = rotated(scaled(offset));
    lineTo(screen_.pen.x + turned.dx, screen_.pen.y + turned.dy);
  }

  // S never sets 0, since its range starts at 1; a scale of 0 leaves offsets as they are. For
  // example, at scale 6, dx 3 gives 18/4 = 4 and dx -3 gives -4.
  [[nodiscard]] Offset scaled(Offset offset) {
    const int scale = state().scale;
    if (scale == 0) {
      return offset;
    }
    // Integer division drops the fraction towards zero, in both directions alike.
    return {offset.dx * scale / 4, offset.dy * scale / 4};
  }

  // Counter-clockwise as seen on the screen, whose rows grow downwards.
  [[nodiscard]] Offset rotated(Offset offset) {
    const float degrees = state().rotationDegrees;
    // A zero angle skips the trigonometry, so unrotated steps stay exact integers.
    if (degrees == 0.0F) {
      return offset;
    }
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = offset.dx;
    const double dy = offset.dy;
    // At 90 degrees c is 0 and s is 1, so (1,0) becomes (0,-1): a step right turns into a step up
    // on the screen. Results are rounded to the nearest integer.
    return {static_cast<int>(std::nearbyint(dx * c + dy * s)),
            static_cast<int>(std::nearbyint(dy * c - dx * s))};
  }

  void lineTo(int x, int y) {
    DrawStringState& prefixes = state();
    // The line is drawn from the current pen unless B is pending, and the pen moves unless N is
    // pending. Both flags are cleared after every move, absolute or relative, so each prefix
    // applies to one move only.
    if (!prefixes.noDrawPending) {
      rasterLine(screen_.frame, screen_.pen.x, screen_.pen.y, x, y, screen_.drawStringColour);
      screen_.frame.markChanged();
    }
    if (!prefixes.keepPenPending) {
      screen_.pen = {penCoordinate(x), penCoordinate(y)};
    }
    prefixes.noDrawPending = false;
    prefixes.keepPenPending = false;
  }

  ScreenState& screen_;
  DrawStringReader reader_;
};

}  // namespace

void runDrawString(ScreenState& screen, std::string_view commands) {
  // Draw strings are refused in the startup text mode before any command is read.
  if (screen.mode == ScreenMode::StartupText) {
    refuse();
  }
  Interpreter(screen, commands).run();
}

}  // namespace duomaze
