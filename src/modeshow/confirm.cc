// The user's confirmation of a test: the question on the test screen and
// the answer from the test terminal's keyboard.
#include <stdio.h>
#include <string.h>
#include <termios.h>

#include "bitmap.h"
#include "console/console.h"
#include "mode_test.h"
#include "timing.h"

namespace {

const char kQuestion[] = "PRESS Y TO KEEP THIS MODE";

bool is_yes(int key) { return key == 'y' || key == 'Y' || key == '\r' || key == '\n'; }

} // namespace

void display_question(void)
{
    if (pflags->bitmap_caps == 0 || !HWroutines->draw_bitmap)
        return;
    // Two letters to a bitmap, a blank before and after the text.
    char text[sizeof kQuestion + 3];
    snprintf(text, sizeof text, " %s %s", kQuestion, (sizeof kQuestion + 1) % 2 ? " " : "");
    const int pairs = static_cast<int>(strlen(text)) / 2;
    const int W = screenWidth, H = screenHeight;
    const int tw = 32 * pairs, x0 = W / 2 - tw / 2, top = H / 2 + 40;

    set_fg(blackPixel);
    fill_rect(x0, top, x0 + tw, top + 40);
    set_fg(whitePixel);
    static unsigned char bits[128];
    for (int i = 0; i < pairs; ++i) {
        prompt::pair(text[2 * i], text[2 * i + 1], bits);
        SIBitmap b = bmap;
        b.bptr = bits;
        ModuleCall c;
        HWroutines->draw_bitmap(&b, 0, 0, x0 + 32 * i, top + 4, 32, 32, 0, 1);
    }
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
