// The user's confirmation of a test: whether to ask, how long to wait.
#include "modeshow.h"

int modeshow_confirm = 0;
int modeshow_confirm_seconds = 15;
int modeshow_confirmed = 0;
