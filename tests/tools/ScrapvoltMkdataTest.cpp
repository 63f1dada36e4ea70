// The demo-data writer run as a user runs it: its log names only faults,
// with whole file names in '/' separators.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

// Runs the demo-data writer into a folder below a fresh temporary one, then goes through its
// captured output line by line and counts three kinds of faulty line, all of which must come to
// zero.
TEST(ScrapvoltMkdata, ItsLogHasNoMisreportedClassesNoEmptyNamesAndSlashesOnly)
{
    TempDir out;
    const ProgramRun r =
        RunProgramOnce(BuildTreePath() + "tools/mkdata/scrapvolt-mkdata", {out.File("data")}, "", {}, 120000);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("demo data written to " + out.File("data")), std::string::npos) << r.output;
    int notBuilt = 0, emptyName = 0, badSeparator = 0;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        notBuilt += line.find("is not built yet") != std::string::npos;
        // An empty name shows as two separators with nothing between them, or as a line that opens
        // with one; rfind from position 0 matches just at the start of the line.
        emptyName += line.find(": : ") != std::string::npos || line.rfind(": ", 0) == 0;
        badSeparator += line.find('\\') != std::string::npos || line.find("//") != std::string::npos;
    }
    EXPECT_EQ(notBuilt, 0) << r.output;
    EXPECT_EQ(emptyName, 0) << r.output;
    EXPECT_EQ(badSeparator, 0) << r.output;
}
