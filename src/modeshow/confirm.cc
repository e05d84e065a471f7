// The user's confirmation of a test: the question on the test screen and
// the answer from the test terminal's keyboard.
#include <ctype.h>
#include <string.h>
#include <termios.h>

#include "bitmap.h"
#include "console/console.h"
#include "mode_test.h"
#include "timing.h"

namespace {

const char kQuestion[] = "PRESS Y TO KEEP THIS MODE";

char upper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }

bool is_yes(int key) { return key == 'y' || key == 'Y' || key == '\r' || key == '\n'; }

} // namespace

void draw_letter_line(const char *letters, int top, int row_height, int glyph_top)
{
    if (pflags->bitmap_caps == 0 || !HWroutines->draw_bitmap)
        return;
    // Two letters to a bitmap, a blank before and after, an even count.
    char text[40];
    size_t len = strlen(letters) < 32 ? strlen(letters) : 32;
    text[0] = ' ';
    memcpy(text + 1, letters, len);
    text[len + 1] = ' ';
    text[len + 2] = ' ';
    text[len + 3] = 0;
    const int pairs = static_cast<int>(len + 2 + 1) / 2;
    const int tw = 32 * pairs, x0 = screenWidth / 2 - tw / 2;

    set_fg(blackPixel);
    fill_rect(x0, top, x0 + tw, top + 40);
    set_fg(whitePixel);
    static unsigned char bits[128];
    for (int i = 0; i < pairs; ++i) {
        prompt::pair(upper(text[2 * i]), upper(text[2 * i + 1]), bits, row_height, glyph_top);
        SIBitmap b = bmap;
        b.bptr = bits;
        ModuleCall c;
        HWroutines->draw_bitmap(&b, 0, 0, x0 + 32 * i, top + 4, 32, 32, 0, 1);
    }
}

void display_question(void)
{
    draw_letter_line(kQuestion, screenHeight / 2 + 40, 2, prompt::kTop);
}

int wait_for_confirmation(int seconds)
{
    dpy::Console &c = dpy::current_console();
    // Keys one by one, unseen: the terminal leaves canonical mode and echo
    // for the question and gets its settings back after it.
    struct termios saved, raw;
    bool have_saved = c.get_attr(condev, &saved) == 0;
    if (have_saved) {
        raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        c.set_attr_drain(condev, &raw);
    }
    c.flush_input(condev); // what was typed before the question is no answer

    bool yes = false, readable = true;
    const long deadline = dpy::monotonic_ms() + 1000L * seconds;
    for (long left; !yes && (left = deadline - dpy::monotonic_ms()) > 0;) {
        int key = readable ? c.read_key(condev, static_cast<int>(left)) : -1;
        if (key == -2) {
            // No keyboard to read: the time runs out unanswered.
            readable = false;
            dpy::sleep_through_ms(left);
        }
        yes = is_yes(key);
    }
    if (have_saved)
        c.set_attr_drain(condev, &saved);
    return yes ? 1 : 0;
}
