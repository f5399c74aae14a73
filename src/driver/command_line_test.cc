/*
 * Covers joining, splitting, the entry limit and switch lookup, mostly by parsing literal lines
 * and comparing the resulting words.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::driver {
namespace {

// Copies the entries into standard strings so that whole lists can be compared at once.
std::vector<std::string> words(const CommandLine& cl) {
  std::vector<std::string> out;
  for (const auto& a : cl.arguments) out.emplace_back(a);
  return out;
}

TEST(CommandLine, SplitsAtSpacesOnly) {
  CommandLine cl = parseCommandLine("/bin/tc", "  one\ttwo   \"three four\"  ");
  // The tab stays inside its word, and the quotation marks neither group words nor disappear.
  EXPECT_EQ(words(cl), (std::vector<std::string>{"/bin/tc", "one\ttwo", "\"three", "four\""}));
  EXPECT_EQ(words(parseCommandLine("p", "")), std::vector<std::string>{"p"});
  EXPECT_EQ(words(parseCommandLine("p", "    ")), std::vector<std::string>{"p"});
}

TEST(CommandLine, APosixProcessesWordsAreJoinedBySingleSpaces) {
  // The first argument holds a space that joining does not protect, and the empty one leaves two
  // spaces before x.
  const char* const argv[] = {"/bin/tc", "//INFO //BUILD", "", "x"};
  EXPECT_EQ(commandLineOf(4, argv), "//INFO //BUILD  x");
  EXPECT_EQ(commandLineOf(1, argv), "");
}

TEST(CommandLine, HoldsAtMostTwentyEntries) {
  std::string line;
  for (int i = 1; i <= 30; ++i) line += "w" + std::to_string(i) + " ";
  CommandLine cl = parseCommandLine("p", line);
  ASSERT_EQ(cl.arguments.size(), kMaxArguments);
  // Thirty words are offered; with the path as entry 0, the last one kept is w19.
  EXPECT_EQ(std::string(cl.arguments.back()), "w19");
}

TEST(CommandLine, SwitchesAreNotPassedToProcedures) {
  CommandLine cl = parseCommandLine("p", "a //INFO b //stderr:5 //BUILDER");
  auto args = cl.procedureArguments();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].asText(), "a");
  EXPECT_EQ(args[1].asText(), "b");
  EXPECT_TRUE(cl.hasSwitch("INFO"));
  EXPECT_TRUE(cl.hasSwitch("build"));  // the text after "//" begins with the name
  // The lower-case switch matches, and its colon is dropped from the value.
  EXPECT_EQ(cl.switchValue("STDERR").value(), "5");
  EXPECT_FALSE(cl.hasSwitch("DEBUG"));
}

TEST(CommandLine, SwitchValueFollowsTheNameDirectlyOrAfterAColon) {
  EXPECT_EQ(parseCommandLine("p", "//STDERR2").switchValue("STDERR").value(), "2");
  EXPECT_EQ(parseCommandLine("p", "//STDERR:0").switchValue("STDERR").value(), "0");
  // A switch without a value gives an empty text, which differs from the nullopt of an absent
  // switch.
  EXPECT_EQ(parseCommandLine("p", "//STDERR").switchValue("STDERR").value(), "");
}

}  // namespace
}  // namespace qn::driver
