// The text front end's Save keeps a font path longer than the readers'
// lines whole (Debian's, with its Type1, TrueType and OpenType folders).
#include "harness.h"

namespace texttest {
namespace {

class LongFontPath : public TextSession {};

TEST_F(LongFontPath, SaveKeepsItWhole) {
    const std::string head =
        "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/cyrillic,"
        "/usr/share/fonts/X11/100dpi/:unscaled,/usr/share/fonts/X11/75dpi/:unscaled,"
        "/usr/share/fonts/X11/Type1,";
    const std::string tail =
        ",/usr/share/fonts/truetype/dejavu,/usr/share/fonts/truetype/liberation,"
        "/usr/share/fonts/opentype/urw-base35,/usr/share/fonts/type1/urw-base35,"
        "/usr/share/fonts/truetype/noto,built-ins";
    const std::string list = head + "/usr/share/fonts/X11/100dpi,/usr/share/fonts/X11/75dpi" + tail;
    std::string config = read_file(Config());
    size_t at = config.find("FONTPATH = ");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, config.find('\n', at) - at, "FONTPATH = " + list);
    write_file(Config(), config);
    // The Larkspur board, its second mode, 17 inches, 1 MB; test, save.
    dpytest::Result r =
        Run({"--ignore-priv-check"}, "4\nlark\n2\n17 in\n1\nyes\nyes\nyes\nyes\n5\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string saved = read_file(Config());
    // A 17" monitor: the 75dpi folder before the 100dpi one, nothing lost.
    EXPECT_NE(saved.find("\nFONTPATH = " + head + "/usr/share/fonts/X11/75dpi,"
                         "/usr/share/fonts/X11/100dpi" + tail + "\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(read_file(Backup()), config);
    ExpectNoGeneratedFile(r.pid);
}

} // namespace
} // namespace texttest
