/* A display module that another shared object depends on, so it stays
 * loaded after its own handle has been closed: closing that handle once
 * more then really fails. */
#include "dm_interface.h"

int DM_InitFunction(int fd, SIScreen *screen)
{
    (void)fd;
    (void)screen;
    return 0;
}
