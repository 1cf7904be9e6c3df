// The real Ketrin started headless: any command line skips the logo and is
// remembered at exit, also one made only of the options that the toolkit takes
// for itself and removes from the arguments ("-reverse", "-style fusion").
#include "tests/common/ProgramRun.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, AnyArgumentsSkipTheLogoEvenWhenTheToolkitTakesThemAll) {
    struct Case {
        QStringList args;
        const char* stored;  // NotPlayLogoAviFlag written at exit
    };
    const Case cases[] = {
        {{}, "False"},
        {{"x"}, "True"},
        {{"-reverse"}, "True"},
        {{"-style", "fusion"}, "True"},
        {{"-platform", "offscreen"}, "True"},
        {{"-reverse", "x"}, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        fixture::ProgramRun program;
        ASSERT_NE(program.Run("key:Escape", c.args), -1) << "the program ends by Esc once idle";
        EXPECT_EQ(program.StoredSetting("NotPlayLogoAviFlag").toStdString(), c.stored);
    }
}

}  // namespace
