/* A shared object without the display module's entry point. */
int dpy_not_a_display_module(void)
{
    return 1;
}
