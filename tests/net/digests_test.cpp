/*
 * Checks SHA-256 against two well-known digests, and checks that TraceDigest both copies and
 * hashes whatever is written to its stream. It also checks how levelsDigest hashes a game folder.
 * levelsDigest follows the level chain from lvl01.dat through each file's next-level name, then
 * adds lost.pcx and victory.pcx. Each file adds an entry of its name, a NUL, its size in decimal,
 * a NUL and its bytes; an absent file adds its name, a NUL and "missing".
 */
#include <gtest/gtest.h>

#include <string>

#include "net/LevelsDigest.h"
#include "net/Sha256.h"
#include "net/TraceDigest.h"
#include "support/Levels.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::levelFile;
using testing_support::TempFolder;

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(TraceDigest, HashesAndCopiesWhatIsWritten) {
  std::ostringstream copy;
  TraceDigest digest(&copy);
  digest.stream() << "ab" << 'c' << std::flush;
  EXPECT_EQ(copy.str(), "abc");
  // The digest can be read mid-stream and keeps accumulating: after "def" it covers "abcdef".
  EXPECT_EQ(digest.hexDigest(), sha256Hex("abc"));
  digest.stream() << "def";
  EXPECT_EQ(digest.hexDigest(), sha256Hex("abcdef"));
}

// For example, entry("a", "xy") is "a", NUL, "2", NUL, "xy".
std::string entry(const std::string& name, const std::string& bytes) {
  return name + std::string(1, '\0') + std::to_string(bytes.size()) + std::string(1, '\0') + bytes;
}

std::string missing(const std::string& name) {
  return name + std::string(1, '\0') + "missing";
}

TEST(LevelsDigest, FollowsTheChainThenThePictures) {
  const TempFolder folder;
  const std::string first = levelFile("LVL02.DAT", {}, {});
  const std::string second = levelFile("", {}, {"fff"});
  folder.write("lvl01.dat", first);
  // The chain names it in capitals; it is found as the game finds it, in another case.
  folder.write("lvl02.dat", second);
  folder.write("other.dat", "not in the chain");
  folder.write("LOST.PCX", "lost");
  // The entry keeps the name as the chain wrote it, "LVL02.DAT". other.dat is outside the chain
  // and is not hashed. LOST.PCX is hashed under "lost.pcx", and the second level's empty next name
  // ends the chain.
  EXPECT_EQ(levelsDigest(folder.path()),
            sha256Hex(entry("lvl01.dat", first) + entry("LVL02.DAT", second) +
                      entry("lost.pcx", "lost") + missing("victory.pcx")));
}

TEST(LevelsDigest, ALoopOrAMissingLevelEndsTheChain) {
  const TempFolder loop;
  const std::string looping = levelFile("lvl01.dat", {}, {});
  loop.write("lvl01.dat", looping);
  // A level naming itself is hashed once, then the chain stops.
  EXPECT_EQ(levelsDigest(loop.path()),
            sha256Hex(entry("lvl01.dat", looping) + missing("lost.pcx") + missing("victory.pcx")));
  const TempFolder broken;
  const std::string first = levelFile("gone.dat", {}, {});
  broken.write("lvl01.dat", first);
  // A named level that is absent adds a "missing" entry, and the pictures still follow.
  EXPECT_EQ(levelsDigest(broken.path()), sha256Hex(entry("lvl01.dat", first) + missing("gone.dat") +
                                                   missing("lost.pcx") + missing("victory.pcx")));
}

TEST(LevelsDigest, ShippedGameDiffersFromAChangedCopy) {
  const std::string shipped = levelsDigest(DUOMAZE_GAME_DIR);
  EXPECT_EQ(shipped.size(), 64U);
  // The chain copy in the test data must hash differently from the shipped levels.
  EXPECT_NE(shipped, levelsDigest(DUOMAZE_TEST_DATA_DIR "/chain"));
}

}  // namespace
}  // namespace duomaze
