/* Keeps libdpyshared.so loaded. */
int DM_InitFunction(int fd, void *screen);

int dpy_user_of_shared(void)
{
    return DM_InitFunction(-1, 0);
}
